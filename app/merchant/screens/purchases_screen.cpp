/*
 * Shows a shop's purchase orders as a table under three figure cards, or an empty page when there
 * are none, and carries out the actions of a row. Clicks in the actions cell and keyboard
 * shortcuts meet in runAction, which turns a row number into a position in the order list.
 * Receiving and deleting change the shared lists in place and end in changed(), which redraws and
 * then asks for a save; the order editor gets a callback that does the same two steps. Sharing
 * runs in coroutines, which take what they need from the list before they wait.
 */
#include "merchant/screens/purchases_screen.h"
#include "core/record_lists.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "kit/desktop_layout.h"
#include "merchant/purchase_list_model.h"
#include "merchant/purchase_order.h"
#include "kit/row_roles.h"
#include "core/platform/share_sheet.h"
#include "core/app_state.h"
#include "merchant/merchant_lists.h"
#include "kit/desktop_kpi_cards.h"
#include "merchant/screens/purchase_order_editor_screen.h"
#include "merchant/invoice_export_service.h"
#include "merchant/purchase_export_service.h"
#include "core/date_time.h"
#include "core/detached.h"
#include "kit/glyph_icon.h"
#include "core/number_text.h"
#include "kit/snack.h"
#include "kit/confirm_delete_dialog.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "merchant/screens/purchase_row_delegate.h"
#include "kit/record_table_view.h"
#include "kit/plain_label.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace ledgio {

namespace {


}  // namespace

// The list is built on the first call and kept for the life of the program, so the reference
// handed out stays valid. The save callback made in the constructor passes it to saveKeys, so a
// further list that an order starts to change has to be named here as well.
const QStringList& PurchasesScreen::saveWords()
{
    static const QStringList words = {QStringLiteral("purchases"), QStringLiteral("inventory"),
                                      QStringLiteral("suppliers")};
    return words;
}

// The three record lists are held by reference, not copied: an edit here is at once an edit of the
// shared lists, which therefore have to outlive the screen. Language and currency are read once,
// so the labels built here keep the language the screen was opened with.
PurchasesScreen::PurchasesScreen(AppState& state, MerchantLists& lists, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_purchases(lists.purchases),
      m_suppliers(lists.suppliers),
      m_inventory(lists.inventory),
      m_onSave([lists = QPointer<MerchantLists>(&lists)] {
          // openOrderEditor hands a copy of this callback to the editor page, so it can run late.
          // If the lists are gone by then, the QPointer is null and the save is skipped.
          // detached() lets the caller go on without waiting for the writes.
          if (lists)
              detached(lists->saveKeys(saveWords()));
      }),
      m_language(state.language()),
      m_currency(state.currency())
{
    setObjectName(QStringLiteral("purchasesScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    m_model = new PurchaseListModel(m_purchases, m_language, m_currency, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title =
            new PageTitleBar(LedgioLocalizations::t(m_language, QStringLiteral("purchases")), {}, QString(), this);
    m_add = title->addAddButton(LedgioLocalizations::t(m_language, QStringLiteral("create_order")),
                                QStringLiteral("addPurchaseButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { openOrderEditor(); });
    column->addWidget(title);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(16, 0, 16, 12);
    content->setSpacing(10);
    auto* cardsHolder = new QVBoxLayout();
    content->addLayout(cardsHolder);
    // The cards need a layout to go into, so they are made here and not in the initialiser list.
    // refresh() uses m_cards without a check and relies on this line having run.
    m_cards.emplace(cardsHolder, this);

    m_body = new QStackedWidget(this);
    m_view = new QTableView(m_body);
    m_view->setObjectName(QStringLiteral("purchaseRows"));
    RecordTableView::arrange(m_view, m_model, PurchaseListModel::ActionsColumn, 170, 56);
    QHash<QString, QString> tips;
    // Each key serves twice: it names the translated text, and it is the action key that the
    // delegate sends back and runAction compares. A key changed here has to change there too.
    for (const char* key : {"edit", "add_to_inventory", "share", "delete"})
        tips.insert(QString::fromLatin1(key), LedgioLocalizations::t(m_language, key));
    auto* delegate = new PurchaseRowDelegate(tips, m_view);
    m_view->setItemDelegate(delegate);
    // A date is never cut short.
    m_view->horizontalHeader()->setSectionResizeMode(PurchaseListModel::DateColumn, QHeaderView::Fixed);
    // The width is measured in the view's own font on a sample of 16 characters, the length of a
    // date with hours and minutes, with 32 pixels added as room around it.
    m_view->horizontalHeader()->resizeSection(
        PurchaseListModel::DateColumn, m_view->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 32);
    m_view->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("purchases")));
    // The row of the index is used directly as a position in m_purchases. This holds as long as
    // the model lists the orders in the order of that list, with no sorting or filtering in
    // between.
    connect(delegate, &PurchaseRowDelegate::actionRequested, this,
            [this](const QModelIndex& index, const QString& key) { runAction(key, index.row()); });
    // The same actions from the keyboard, on the current row.
    const std::pair<const char*, QKeySequence> keyed[] = {{"edit", QKeySequence(Qt::Key_F2)},
                                                          {"add_to_inventory", QKeySequence(Qt::CTRL | Qt::Key_R)},
                                                          {"share", QKeySequence(Qt::CTRL | Qt::Key_S)},
                                                          {"delete", QKeySequence(QKeySequence::Delete)}};
    for (const auto& [key, shortcut] : keyed) {
        // The lambda keeps its own copy of the key, because the shortcut fires long after this
        // loop and its variables are gone.
        const QString name = QString::fromLatin1(key);
        RecordTableView::addRowAction(m_view, LedgioLocalizations::t(m_language, key), shortcut,
                                      [this, name](int row) { runAction(name, row); });
    }
    m_body->addWidget(m_view);

    m_empty = new QWidget(m_body);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch();
    auto* bag = new QLabel(m_empty);
    bag->setPixmap(GlyphIcon::make(QStringLiteral("🛍"), LedgioTheme::colour(ColourRole::FieldBorder)).pixmap(64, 64));
    bag->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(bag);
    m_emptyText = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("no_purchases")), m_empty,
                             QStringLiteral("emptyHint"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: grey;"));
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch();
    m_body->addWidget(m_empty);
    content->addWidget(m_body, 1);
    column->addLayout(content, 1);
    setTabOrder(m_add, m_view);
    // The first fill comes last, since it needs the model, the cards and both pages of the stack
    // to exist.
    refresh();
}

QString PurchasesScreen::emptyText() const
{
    // The label keeps its text even while the table is in front, so the current page decides: with
    // at least one order the answer is an empty string.
    return m_body->currentWidget() == m_empty ? m_emptyText->text() : QString();
}

// Call this after any change to the orders: the table, the choice of page and the cards are all
// taken anew from m_purchases, and nothing is saved.
void PurchasesScreen::refresh()
{
    m_model->reload();
    m_body->setCurrentWidget(m_purchases.empty() ? m_empty : static_cast<QWidget*>(m_view));
    // The third card counts the whole list, pending and received orders together, while the first
    // two are sums of money worked out by PurchaseOrder.
    const QList<DesktopKpi> kpis = {
        {LedgioLocalizations::t(m_language, QStringLiteral("total_pending_purchases")), shownMoney(PurchaseOrder::pendingTotal(m_purchases), m_currency),
         GlyphIcon::make(QStringLiteral("⌛"), LedgioTheme::colour(ColourRole::WarningText)), ColourRole::WarningText, {}},
        {LedgioLocalizations::t(m_language, QStringLiteral("total_received_purchases")), shownMoney(PurchaseOrder::receivedTotal(m_purchases), m_currency),
         GlyphIcon::make(QStringLiteral("✓"), LedgioTheme::colour(ColourRole::SuccessText)), ColourRole::SuccessText, {}},
        {LedgioLocalizations::t(m_language, QStringLiteral("purchases")), QString::number(m_purchases.size()), GlyphIcon::make(QStringLiteral("🛒"), LedgioTheme::colour(ColourRole::AccentDeep)), ColourRole::AccentDeep, {}},
    };
    m_cards->show(kpis);
}

// The common end of a receipt and a deletion. The screen is redrawn first and does not wait for
// the save, so the user sees the new state even while the writes still run.
void PurchasesScreen::changed()
{
    refresh();
    if (m_onSave)
        m_onSave();
}

void PurchasesScreen::err(const QString& message)
{
    showAppSnack(this, SnackBar::coloured(message, SnackBar::kFailure));
}

void PurchasesScreen::runAction(const QString& key, int row)
{
    // A row can come from the keyboard as well as from a click, so both ends are checked. With
    // three orders the rows 0 to 2 pass, while -1 and 3 do nothing.
    if (row < 0 || row >= static_cast<int>(m_purchases.size()))
        return;
    // Converted after the check above, because -1 as an unsigned number would turn into a huge
    // position.
    const auto position = static_cast<std::size_t>(row);
    if (key == QLatin1String("edit"))
        openOrderEditor(position);
    else if (key == QLatin1String("add_to_inventory"))
        addToInventory(position);
    else if (key == QLatin1String("share"))
        detached(showShareOptions(position));
    else if (key == QLatin1String("delete"))
        confirmDelete(position);
}

// Without a position the editor starts a new order; with one it edits the order at that place in
// m_purchases. The method returns as soon as the page is pushed, and the outcome arrives through
// the callback.
void PurchasesScreen::openOrderEditor(std::optional<std::size_t> editIndex)
{
    QPointer<PurchasesScreen> self(this);
    // The callback owns a copy of the save function instead of reaching it through the screen. If
    // the screen is gone when the editor saves, the redraw is skipped but the lists are still
    // asked to save.
    std::function<void()> onSave = m_onSave;
    auto* page = new PurchaseOrderEditorScreen(m_state, m_inventory, m_suppliers, m_purchases, editIndex, [self, onSave] {
        if (self)
            self->refresh();
        if (onSave)
            onSave();
    });
    detached(Navigator::of(this)->push(page));
}

void PurchasesScreen::addToInventory(std::size_t position)
{
    // An order already received is turned away here, so a second click or shortcut on the same row
    // does not add its stock twice.
    if (position >= m_purchases.size() || PurchaseOrder::isReceived(m_purchases[position]))
        return;
    // A line whose product was renamed or removed stops the whole receipt:
    // the order stays pending and nothing moves until the lines are fixed.
    const QStringList missing = PurchaseOrder::missingProducts(m_purchases[position], m_inventory);
    if (!missing.isEmpty()) {
        QStringList names;
        // A line with a blank name is shown as a dash so that it still counts in the message.
        // Lines named "Tea" and "" give "Tea, —". Each real name is isolated, so that its own
        // writing direction does not disturb the list around it.
        for (const QString& name : missing)
            names << (name.trimmed().isEmpty() ? QStringLiteral("—") : isolatedText(name.trimmed()));
        const QString joined = names.join(m_language == QLatin1String("ar") ? QStringLiteral("، ") : QStringLiteral(", "));
        showAppSnack(this, SnackBar::coloured(LedgioLocalizations::fill(
                                                      LedgioLocalizations::t(
                                                              m_language, QStringLiteral("purchase_products_missing")),
                                                      {{QStringLiteral("{names}"), joined}}),
                                              SnackBar::kWarning));
        return;
    }
    // This one call is given the order, the products and the suppliers to change. If it returns
    // false the method stops before changed(), so nothing is redrawn or saved.
    if (!PurchaseOrder::receive(m_purchases[position], m_inventory, m_suppliers,
                                LedgioLocalizations::t(m_language, QStringLiteral("purchases")), Clock::now()))
        return;
    // Said once the stock is in the store.
    auto writes = std::make_shared<ListSaveWatch>();
    // The watch above exists before this call asks for the save, and is then handed to the message
    // that waits for the writes.
    changed();
    detached(showAppSnackWhenSaved(
            this,
            SnackBar::coloured(LedgioLocalizations::t(m_language, QStringLiteral("purchase_added_to_inventory")),
                               SnackBar::kSuccess),
            writes));
}

void PurchasesScreen::confirmDelete(std::size_t position)
{
    if (position >= m_purchases.size())
        return;
    // The answer comes later, when the screen may have been closed. The dialog is given the list
    // and the position to remove from; the callback then redraws and saves through changed().
    QPointer<PurchasesScreen> self(this);
    auto* dialog = ConfirmDeleteDialog::askToRemove(this, m_language, m_purchases, static_cast<int>(position), [self] {
        if (self)
            self->changed();
    });
    dialog->setObjectName(QStringLiteral("deletePurchaseDialog"));
    dialog->setWindowTitle(LedgioLocalizations::t(m_language, QStringLiteral("delete_purchase")));
    dialog->setText(LedgioLocalizations::t(m_language, QStringLiteral("delete_purchase")));
    dialog->setInformativeText(LedgioLocalizations::t(m_language, QStringLiteral("delete_purchase_confirm")));
}

QCoro::Task<> PurchasesScreen::showShareOptions(std::size_t position)
{
    if (position >= m_purchases.size())
        co_return;
    QPointer<PurchasesScreen> self(this);
    // A copy, not a reference: while the sheet is open the list can change, and the record is
    // needed afterwards to find the same order again.
    const Record asked = m_purchases[position];
    const QString phone = PurchaseOrder::supplierPhone(m_suppliers, asked);
    const QString title = LedgioLocalizations::t(m_language, QStringLiteral("share_purchase"));
    const QString whatsapp = LedgioLocalizations::t(m_language, QStringLiteral("share_via_whatsapp"));
    const QString pdf = LedgioLocalizations::t(m_language, QStringLiteral("share_as_pdf"));
    const QString share = LedgioLocalizations::t(m_language, QStringLiteral("share"));
    const auto choice = co_await showAdaptiveSheet<QString>(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("sharePurchaseSheet"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 12, 20, 20);
        auto* heading = plainLabel(title, content);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        column->addWidget(heading);
        // The name given to an entry is both the button's object name and the answer the sheet
        // closes with, so it has to match the comparisons made after the wait.
        auto entry = [&](const char* name, const QString& glyph, const QString& text, const QString& under) {
            auto* button = new QPushButton(GlyphIcon::make(glyph), under.isEmpty() ? text : text + QLatin1Char('\n') + under,
                                           content);
            button->setObjectName(QLatin1String(name));
            // The accessible name leaves out the second line, so a reader hears the action without
            // the phone number.
            button->setAccessibleName(text);
            button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px; }"));
            const QString key = QLatin1String(name);
            QObject::connect(button, &QPushButton::clicked, content,
                             [content, key] { Navigator::closeRoute(content, QVariant(key)); });
            column->addWidget(button);
        };
        entry("shareWhatsApp", QStringLiteral("💬"), whatsapp, phone);
        entry("sharePdf", QStringLiteral("📄"), pdf, QString());
        entry("shareText", QStringLiteral("⤴"), share, QString());
        return content;
    });
    // A sheet closed without a choice gives an empty result. The screen is tested first, because
    // the next step reads its list.
    if (!self || !choice)
        co_return;
    // The old position may now belong to another order. If the order was at 2 and the one at 0 was
    // deleted meanwhile, it now stands at 1. When it is no longer found, nothing is shared.
    const std::optional<std::size_t> found = findAgain(self->m_purchases, asked, position);
    if (!found)
        co_return;
    position = *found;
    if (*choice == QLatin1String("shareWhatsApp"))
        co_await self->shareViaWhatsApp(position);
    else if (*choice == QLatin1String("sharePdf"))
        co_await self->shareAsPdf(position);
    else if (*choice == QLatin1String("shareText"))
        co_await self->shareAsText(position);
}

QCoro::Task<> PurchasesScreen::shareViaWhatsApp(std::size_t position)
{
    if (position >= m_purchases.size())
        co_return;
    // A reference is enough here, as the body has no wait in which the list could change under it.
    const Record& order = m_purchases[position];
    const QString phone = PurchaseOrder::supplierPhone(m_suppliers, order);
    const QString text = PurchaseExportService::buildText(order, m_state.currency(), m_state.language());
    // A supplier without a phone number is passed as no number at all, not as an empty one. A
    // false result is told to the user as a missing app.
    const bool opened = InvoiceExportService::shareWhatsApp(phone.isEmpty() ? std::nullopt : std::optional<QString>(phone), text);
    if (!opened)
        err(LedgioLocalizations::t(m_language, QStringLiteral("app_not_installed")));
}

QCoro::Task<> PurchasesScreen::shareAsPdf(std::size_t position)
{
    if (position >= m_purchases.size())
        co_return;
    QPointer<PurchasesScreen> self(this);
    // The order is copied because both the building and the sharing of the PDF wait. The file name
    // is taken from this copy after the first wait, when the list may already look different.
    const Record order = m_purchases[position];
    const QString subject = LedgioLocalizations::t(m_language, QStringLiteral("purchase_order"));
    const QByteArray bytes = co_await PurchaseExportService::buildPdf(order, m_state.currency(), m_state.language());
    const ServiceOutcome<QString> saved =
            co_await InvoiceExportService::saveAndShare(bytes, PurchaseExportService::pdfName(order), subject);
    // After the waits the screen is reached through the QPointer alone, and a failure is dropped
    // when there is no screen left to show it on.
    if (self && !saved.ok())
        self->err(InvoiceExportService::notSavedText(self->m_language, saved));
}

QCoro::Task<> PurchasesScreen::shareAsText(std::size_t position)
{
    if (position >= m_purchases.size())
        co_return;
    // The text is complete before the wait starts, and nothing of the screen is used after it.
    const QString text = PurchaseExportService::buildText(m_purchases[position], m_state.currency(), m_state.language());
    co_await ShareSheet::get().shareText(text);
}

}  // namespace ledgio
