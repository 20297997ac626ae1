/*
 * Shows the saved sales in a table and runs the row actions on them: edit, mark as paid, save as
 * PDF, print and move to trash. Buttons, shortcuts and the context menu all turn a view row into a
 * position in m_lists.sales through the model, then call the same methods. Changes made here go
 * through changed(), which reloads the table and starts a save. The slower actions are coroutines
 * that can outlive the screen or see the list change while they wait, so they copy the sale or
 * look it up again.
 */
#include "merchant/screens/invoices_screen.h"

#include "core/record_lists.h"
#include "kit/plain_label.h"
#include "l10n/app_localizations.h"
#include "merchant/invoice_list_model.h"
#include "merchant/saved_invoices.h"
#include "core/app_state.h"
#include "merchant/screens/sales_screen.h"
#include "merchant/invoice_export_service.h"
#include "merchant/merchant_lists.h"
#include "core/detached.h"
#include "kit/snack.h"
#include "kit/app_dialog.h"
#include "merchant/screens/invoice_row_delegate.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/record_table_view.h"
#include "merchant/screens/shop_letterhead.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace ledgio {

namespace {

// The same 200 pixels that the delegate's sizeHint() works out for five buttons. The sections are
// fixed, so the view uses these two numbers and not the hints; a larger button needs a change here
// as well.
constexpr int kActionsWidth = 200;
constexpr int kRowHeight = 72;

QString backText(const QString& language)
{
    return LedgioLocalizations::t(language, QStringLiteral("nav.back"));
}

// The editor page's back button: the editor asks first when its cart holds
// lines.
QCoro::Task<> leaveEditor(QPointer<SalesScreen> editor, QPointer<QWidget> page)
{
    // Both pointers are guarded because the page, and the editor inside it, can be destroyed
    // before this starts or while the question is open.
    if (!editor)
        co_return;
    const bool leave = co_await editor->confirmLeave();
    if (leave && page)
        Navigator::closeRoute(page);
}


}  // namespace

// Builds the widgets once; refresh() at the end fills them and picks the visible page. The list
// and state are held by reference and must outlive the screen.
InvoicesScreen::InvoicesScreen(AppState& state, MerchantLists& lists, QString language,
                               QString currency, QWidget* parent)
    : QWidget(parent), m_state(state), m_lists(lists), m_language(std::move(language)),
      m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("InvoicesScreen"));
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // canSeeAudit() reads m_state, which the initialiser list has already set by this point.
    m_model = new InvoiceListModel(m_lists.sales, m_language, m_currency, canSeeAudit(), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new PageTitleBar(LedgioLocalizations::t(m_language, QStringLiteral("saved_invoices")), {},
                                       QString(), this));

    // Page 0 is the empty message and page 1 the list. refresh() selects the list by its index, so
    // the order of the addWidget() calls matters.
    m_body = new QStackedWidget(this);
    m_empty = plainLabel(LedgioLocalizations::t(m_language, QStringLiteral("no_invoices")), m_body,
                         QStringLiteral("noInvoices"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_body->addWidget(m_empty);

    auto* list = new QWidget(m_body);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(16, 0, 16, 12);
    listColumn->setSpacing(10);
    // An empty place above the table that refresh() fills with a new letterhead, or leaves empty.
    m_headerSlot = new QVBoxLayout;
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    listColumn->addLayout(m_headerSlot);

    m_view = new QTableView(list);
    m_view->setObjectName(QStringLiteral("invoiceRows"));
    m_view->setModel(m_model);
    // The order must match InvoiceRowDelegate::Action, as the tooltips are looked up by enum
    // value.
    m_delegate = new InvoiceRowDelegate({LedgioLocalizations::t(m_language, QStringLiteral("edit_invoice")),
                                         LedgioLocalizations::t(m_language, QStringLiteral("mark_paid")),
                                         LedgioLocalizations::t(m_language, QStringLiteral("save_pdf")),
                                         LedgioLocalizations::t(m_language, QStringLiteral("print_invoice")),
                                         LedgioLocalizations::t(m_language, QStringLiteral("delete"))},
                                        m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stops in-place editors from opening. Mouse events still reach the delegate's editorEvent(),
    // which the buttons depend on.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // layoutColumns() makes the columns fill the viewport, so sideways scrolling is not needed at
    // normal widths.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setMouseTracking(true);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionsClickable(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("saved_invoices")));
    listColumn->addWidget(m_view, 1);
    m_body->addWidget(list);
    column->addWidget(m_body, 1);

    connect(m_delegate, &InvoiceRowDelegate::actionTriggered, this,
            [this](const QModelIndex& index, InvoiceRowDelegate::Action action) {
                // A view row is not a list position, so it is translated at the moment of the
                // click. A negative result means the row has no sale behind it, and the click is
                // dropped.
                const int position = m_model->positionOf(index.row());
                if (position < 0)
                    return;
                const auto at = static_cast<std::size_t>(position);
                switch (action) {
                case InvoiceRowDelegate::Action::Edit:
                    // The coroutines are started without waiting, since a slot cannot co_await;
                    // markAsPaid() finishes at once and is called directly.
                    detached(editInvoice(at));
                    break;
                case InvoiceRowDelegate::Action::MarkPaid:
                    markAsPaid(at);
                    break;
                case InvoiceRowDelegate::Action::SavePdf:
                    detached(savePdf(at));
                    break;
                case InvoiceRowDelegate::Action::Print:
                    detached(printInvoice(at));
                    break;
                case InvoiceRowDelegate::Action::Delete:
                    detached(deleteInvoice(at));
                    break;
                }
            });

    // The row buttons from the keyboard and the context menu, on the
    // selected row; the menu opens over a row only, with what that row offers.
    struct KeyAction
    {
        const char* key;
        QKeySequence shortcut;
        // Takes a position in m_lists.sales, already translated from the row by the loop below.
        std::function<void(int)> run;
    };
    // mark_paid has an empty shortcut, so it is reached from the row's menu or button.
    const QList<KeyAction> actions = {
        {"edit_invoice", QKeySequence(Qt::Key_F2), [this](int at) { detached(editInvoice(std::size_t(at))); }},
        {"mark_paid", QKeySequence(), [this](int at) { markAsPaid(std::size_t(at)); }},
        {"save_pdf", QKeySequence(QKeySequence::Save), [this](int at) { detached(savePdf(std::size_t(at))); }},
        {"print_invoice", QKeySequence(QKeySequence::Print), [this](int at) { detached(printInvoice(std::size_t(at))); }},
        {"delete", QKeySequence(QKeySequence::Delete), [this](int at) { detached(deleteInvoice(std::size_t(at))); }},
    };
    for (const KeyAction& entry : actions) {
        // run is copied into the lambda because the actions list is local and is gone once the
        // constructor returns.
        QAction* action = RecordTableView::addRowAction(
                m_view, LedgioLocalizations::t(m_language, entry.key), entry.shortcut,
                [this, run = entry.run](int row) {
                    const int position = m_model->positionOf(row);
                    if (position >= 0)
                        run(position);
                });
        // Return and Enter open the selected invoice for editing too.
        if (qstrcmp(entry.key, "edit_invoice") == 0)
            action->setShortcuts({entry.shortcut, QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        // Kept so that updateActions() can switch this one off by the row's status.
        if (qstrcmp(entry.key, "mark_paid") == 0)
            m_markPaid = action;
    }
    // The selection model exists only after setModel(), so this must come later. A model reset
    // clears the current row without emitting currentRowChanged, hence the second connection;
    // without it the actions would stay enabled with no row selected.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateActions(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateActions(); });
    refresh();
}

bool InvoicesScreen::canSeeAudit() const
{
    return m_state.role() == UserRole::Owner;
}

// Enables the actions when there is a current row, then narrows "mark as paid" by the model's
// role. The order matters: the loop covers that action too and would undo the narrower rule if it
// ran last.
void InvoicesScreen::updateActions()
{
    const QModelIndex current = m_view->currentIndex();
    for (QAction* action : m_view->actions())
        action->setEnabled(current.isValid());
    if (m_markPaid)
        m_markPaid->setEnabled(current.isValid() && current.data(InvoiceListModel::CanMarkPaidRole).toBool());
}

// Reloads the model, then rebuilds the letterhead and chooses the page. It can be called
// repeatedly, as the old letterhead is removed first.
void InvoicesScreen::refresh()
{
    m_model->reload();
    if (m_header) {
        // removeWidget() neither hides nor deletes the widget. It is hidden at once because
        // deleteLater() waits for the event loop, and the old one would otherwise show beside its
        // successor. The pointer is cleared so that the early return below leaves none dangling.
        m_headerSlot->removeWidget(m_header);
        m_header->hide();
        m_header->deleteLater();
        m_header = nullptr;
    }
    if (m_model->rowCount() == 0) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    if (ShopLetterhead::hasContent(m_lists.shop)) {
        // Created without a parent; adding it to the slot's layout gives it to the list page,
        // which then owns it.
        m_header = new ShopLetterhead(m_lists.shop, m_language == QLatin1String("ar"));
        m_headerSlot->addWidget(m_header);
    }
    m_body->setCurrentIndex(1);
    layoutColumns();
}

void InvoicesScreen::layoutColumns()
{
    // Relative widths 3, 2, 2, 2, 2 beside the actions' fixed column.
    QHeaderView* header = m_view->horizontalHeader();
    // Example: a viewport of 1000 leaves 800, so a unit is 72. The four plain columns get 144 each
    // and the invoice column 800 - 576 = 224, which takes the rounding remainder, and with the 200
    // for actions the total is exactly 1000. Below 200 the free width is 0 and the actions column
    // alone keeps its size.
    const int free = std::max(0, m_view->viewport()->width() - kActionsWidth);
    const int unit = free / 11;
    // Indexed by column number, so a new column before the actions needs an entry here, and the 11
    // and the 8 change with it. The invoice column's own 3 counts in the 11 but is not read from
    // the array.
    const int weights[] = {3, 2, 2, 2, 2};
    for (int column = 0; column < InvoiceListModel::ActionsColumn; ++column) {
        const int width = column == InvoiceListModel::InvoiceColumn ? free - 8 * unit : weights[column] * unit;
        header->resizeSection(column, width);
    }
    header->resizeSection(InvoiceListModel::ActionsColumn, kActionsWidth);
}

// Reloads each time the screen is shown, which picks up sales changed elsewhere while it was
// hidden.
void InvoicesScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void InvoicesScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutColumns();
}

// To be called after the record has been altered in memory. The table is updated first and does
// not wait for the save, which runs on its own.
void InvoicesScreen::changed()
{
    refresh();
    detached(m_lists.saveKeys(SalesCart::saveWords()));
}

void InvoicesScreen::snack(const QString& text, QRgb color)
{
    showAppSnack(this, SnackBar::coloured(text, color));
}

void InvoicesScreen::markAsPaid(std::size_t position)
{
    // Offered only on a sale not paid yet (the keyboard reaches any row).
    if (position >= m_lists.sales.size() || SavedInvoices::statusOf(m_lists.sales[position]) == "paid")
        return;
    SavedInvoices::markAsPaid(m_lists.sales[position]);
    changed();
}

QCoro::Task<> InvoicesScreen::printInvoice(std::size_t position)
{
    if (position >= m_lists.sales.size())
        co_return;
    // A copy, not a reference: the list can change or reallocate while the PDF is being built, and
    // the document name is taken from the same sale afterwards.
    const Record sale = m_lists.sales[position];
    const QString language = m_language;
    const QByteArray pdf = co_await InvoiceExportService::buildPdf(m_currency, sale, language, m_lists.shop);
    QPointer<InvoicesScreen> self(this);
    const PrintOutcome printed = co_await InvoiceExportService::printPdf(pdf, InvoiceExportService::documentName(sale, language));
    if (self)
        tellPrintOutcome(this, language, printed);
}

// Builds the PDF from a copy of the sale, stores it and reports the result. The name is worked out
// before the first wait, from that same copy.
QCoro::Task<> InvoicesScreen::savePdf(std::size_t position)
{
    if (position >= m_lists.sales.size())
        co_return;
    QPointer<InvoicesScreen> self(this);
    const Record sale = m_lists.sales[position];
    const QString language = m_language;
    const QString name = SavedInvoices::pdfName(sale);
    const QByteArray pdf = co_await InvoiceExportService::buildPdf(m_currency, sale, language, m_lists.shop);
    const ServiceOutcome<QString> saved = co_await InvoiceExportService::saveAndShare(pdf, name, name);
    // The file work is finished by now; a closed or hidden screen just gets no message.
    if (!self || !self->isVisible())
        co_return;
    if (!saved.ok())
        self->snack(InvoiceExportService::notSavedText(language, saved), SnackBar::kFailure);
    else
        self->snack(LedgioLocalizations::t(self->m_language, QStringLiteral("pdf_saved")), SnackBar::kSuccess);
}

QCoro::Task<> InvoicesScreen::deleteInvoice(std::size_t position)
{
    if (position >= m_lists.sales.size())
        co_return;
    // What was asked about, to find it again by its id after the question:
    // the list may have changed in the meantime.
    const Record asked = m_lists.sales[position];
    QPointer<InvoicesScreen> self(this);
    const bool yes =
            co_await AppDialog::confirm(this, LedgioLocalizations::t(m_language, QStringLiteral("confirm_delete")),
                                        SavedInvoices::deleteQuestion(asked, m_language),
                                        LedgioLocalizations::t(m_language, QStringLiteral("cancel")),
                                        LedgioLocalizations::t(m_language, QStringLiteral("delete")));
    if (!self || !yes)
        co_return;
    // Looked up after the answer, with the old position passed along. An empty result means the
    // sale is no longer found, and nothing is changed.
    RecordList& sales = m_lists.sales;
    const std::optional<std::size_t> at = findAgain(sales, asked, position);
    if (!at)
        co_return;
    // Alters the record in its place in the list, together with the name of who did it, so this
    // must come before changed() reloads and saves.
    SavedInvoices::moveToTrash(sales[*at], toStd(MerchantLists::auditActorName(m_state, m_language)));
    // Said once the sale is in the trash in the store.
    auto writes = std::make_shared<ListSaveWatch>();
    changed();
    detached(showAppSnackWhenSaved(
            this, SnackBar::coloured(LedgioLocalizations::t(m_language, QStringLiteral("moved_to_trash")), SnackBar::kTrash),
            writes));
}

// Opens a full page holding a title bar and a SalesScreen for this position, and waits on the
// navigator. The range check comes first because the editor is given the position, not the sale.
QCoro::Task<> InvoicesScreen::editInvoice(std::size_t position)
{
    if (position >= m_lists.sales.size())
        co_return;
    QPointer<InvoicesScreen> self(this);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("editInvoicePage"));
    // The page has no parent yet, so it cannot inherit the direction and is given this screen's.
    page->setLayoutDirection(layoutDirection());
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* editor = new SalesScreen(m_state, m_lists, position, page);
    // The back button can be pressed while the editor is going away, so the callback holds a
    // guarded pointer. leaveEditor() then returns without doing anything if the editor is gone.
    QPointer<SalesScreen> guard(editor);
    auto* title = new PageTitleBar(
            LedgioLocalizations::t(m_language, QStringLiteral("edit_invoice")),
            [guard, page] { detached(leaveEditor(guard, QPointer<QWidget>(page))); }, backText(m_language), page);
    column->addWidget(title);
    column->addWidget(editor, 1);
    co_await Navigator::of(this)->push(page);
    // The editor may have changed the sale, so the table is reloaded. A hidden screen is skipped,
    // as showEvent() reloads it when it is shown again.
    if (self && self->isVisible())
        self->refresh();
}

}  // namespace ledgio
