/*
 * The sales editor: products are searched or scanned into a cart, whose lines are then changed,
 * paid for and saved as an invoice. SalesCart holds the data and the rules. This screen passes
 * input to it and redraws from its queryChanged, changed and savingChanged signals. Rows and
 * dialogs remember a line by its product name, because positions can shift while something is
 * open. Saving goes from saveInvoice through the payment dialog to savePayment, and for a new sale
 * on to a dialog with print and export that also reports the writes. Coroutines test a QPointer to
 * the screen after a wait before they use it.
 */
#include "merchant/screens/sales_screen.h"
#include "core/detached.h"
#include "kit/keyboard_habits.h"
#include "kit/block_meter.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "kit/select_all_on_focus.h"
#include "kit/desktop_layout.h"
#include "merchant/inventory_item.h"
#include "merchant/product_results_model.h"
#include "merchant/shop_info.h"
#include "core/platform/file_selector.h"
#include "core/platform/folders.h"
#include "core/app_state.h"
#include "kit/desktop_vertical_toolbar.h"
#include "merchant/screens/line_editor_kit.h"
#include "merchant/screens/payment_dialog.h"
#include "merchant/screens/shop_branding_sheet.h"
#include "merchant/invoice_export_service.h"
#include "merchant/merchant_lists.h"
#include "kit/pdf_document_writer.h"
#include "kit/choice_chips.h"
#include "kit/glyph_icon.h"
#include "core/file_io.h"
#include "core/image_store.h"
#include "core/number_text.h"
#include "kit/snack.h"
#include "kit/barcode_scanner_page.h"
#include "kit/barcode_wedge_listener.h"
#include "kit/navigator.h"
#include "merchant/screens/shop_letterhead.h"
#include "kit/unsaved_input.h"
#include "kit/field_problem.h"
#include "kit/number_fields.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ledgio {

// What the post-save dialog says of a sale's writes: that they are running,
// then that the sale is saved (only once the store has taken it) or that it
// was not.
struct SaleWriteStatus
{
    // A status begins as Saving and is moved on once by savePayment, when the result of the writes
    // is known.
    enum class State { Saving, Saved, Failed };

    explicit SaleWriteStatus(QString language) : language(std::move(language)) {}

    // The state is stored even when there is no label to show it. A dialog made later calls show()
    // itself and finds the right state.
    void set(State next)
    {
        state = next;
        show();
    }

    // This works with both, one or none of the labels present. It is called when the dialog is
    // built and again when the state changes, in whichever order the two happen.
    void show() const
    {
        if (text) {
            const char* key = state == State::Saving  ? "sales.saving"
                              : state == State::Saved ? "invoice_saved"
                                                      : "sales.not_saved";
            text->setText(LedgioLocalizations::t(language, QString::fromLatin1(key)));
            // An empty sheet takes the danger colour off again for the states that are no failure.
            LedgioTheme::setSheet(text, state == State::Failed ? QStringLiteral("color: @dangerText;") : QString());
            if (state == State::Saved)
                BlockMeter::markWhenPainted(text, QStringLiteral("saved shown"));
        }
        if (icon) {
            const QIcon glyph = state == State::Saving  ? GlyphIcon::make(QStringLiteral("⏳"))
                                : state == State::Saved ? GlyphIcon::make(QStringLiteral("✔"), LedgioTheme::colour(ColourRole::SuccessText))
                                                        : GlyphIcon::make(QStringLiteral("✖"), LedgioTheme::colour(ColourRole::DangerText));
            icon->setPixmap(glyph.pixmap(28, 28));
        }
    }

    QString language;
    State state = State::Saving;
    // The labels belong to the dialog, which the user may close while the writes still run. The
    // QPointers then become null and show() skips them.
    QPointer<QLabel> icon;
    QPointer<QLabel> text;
};

namespace {


// The counter of invoice numbers is damaged: the sale cannot be numbered.
QString serialFailedText(const QString& language)
{
    return LedgioLocalizations::t(language, QStringLiteral("sales.serial_failed"));
}

// Text of the user's for a label: in right-to-left screens it reads right
// to left and keeps its numbers and Latin words in their own order; its own
// bidi controls are dropped and the whole is isolated.
QString readable(const QString& text, bool rightToLeft)
{
    // In a left-to-right screen isolation alone is enough.
    if (!rightToLeft)
        return isolatedText(text);
    // The text's own controls are removed before the runs are isolated. The other way round, the
    // marks that hold the Latin words and numbers together would be removed with them.
    const QString runs = PdfDocumentWriter::isolateLtrRuns(withoutBidiControls(text));
    // U+200F tells the label to read from right to left, even if the text begins with a Latin
    // word. U+2068 and U+2069 then enclose the text so that it does not affect what stands beside
    // it.
    return QChar(0x200F) + (QChar(0x2068) + runs + QChar(0x2069));
}

using Kit = LineEditorKit;

// The parameters are taken by value because the coroutine goes on after the click that started it
// has returned. The record and the shop stay as they were then, and the widget is held weakly.
QCoro::Task<> printInvoice(QPointer<QWidget> context, QString currency, Record record, QString language, Record shop)
{
    const QByteArray pdf = co_await InvoiceExportService::buildPdf(currency, record, language, shop);
    const PrintOutcome printed = co_await InvoiceExportService::printPdf(pdf, InvoiceExportService::documentName(record, language));
    tellPrintOutcome(context, language, printed);
}

QCoro::Task<> exportInvoice(QPointer<QWidget> sheet, QString currency, Record record, QString language, Record shop,
                            QString name)
{
    const QByteArray pdf = co_await InvoiceExportService::buildPdf(currency, record, language, shop);
    // The name is passed twice, as the name of the file and as the subject of the share.
    const ServiceOutcome<QString> saved = co_await InvoiceExportService::saveAndShare(pdf, name, name);
    // The sheet may have been closed while the PDF was made. A failure is then not shown, as there
    // is no widget left to carry the message.
    if (!saved.ok() && sheet)
        showAppSnack(sheet, SnackBar::coloured(InvoiceExportService::notSavedText(language, saved), SnackBar::kFailure));
}

}  // namespace

// With an edit index the cart is opened on an existing sale, without one it starts a new sale.
// Language and currency are read once here, so the labels keep the language the editor was opened
// with.
SalesScreen::SalesScreen(AppState& state, MerchantLists& lists, std::optional<std::size_t> editIndex,
                         QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_lists(&lists),
      m_language(state.language()),
      m_currency(state.currency())
{
    setObjectName(QStringLiteral("salesScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    // The cart comes before all widgets, because buildToolbar() and refreshCart() ask it for its
    // lines while the screen is still being built.
    m_cart = new SalesCart(lists, editIndex, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QWidget;
    QPointer<SalesScreen> self(this);
    // The listener wraps the whole frame, so a code from a hand scanner is taken wherever in the
    // editor the focus is. It ends in addScannedCode, like a code read by the scanner page.
    m_wedge = new BarcodeWedgeListener(frame, [self](const QString& code) {
        if (self)
            self->addScannedCode(code);
    }, this);
    outer->addWidget(m_wedge);
    m_frameLayout = new QHBoxLayout(frame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);

    auto* body = new QWidget(frame);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* title = boldPlainLabel(LedgioLocalizations::t(m_language, QStringLiteral("sales")), body);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    title->setFont(titleFont);
    column->addWidget(title);

    m_search = Kit::searchField(LedgioLocalizations::t(m_language, QStringLiteral("search_product")), m_language, body);
    column->addWidget(m_search);

    m_resultsModel = new ProductResultsModel(lists.inventory, this);
    m_results = Kit::resultsList(m_resultsModel, LedgioLocalizations::t(m_language, QStringLiteral("search_product")),
                                 260, body);
    column->addWidget(m_results);

    // refreshCart() chooses the page by number, so the order of adding counts: the empty page has
    // to be 0 and the filled cart 1.
    m_cartStack = new QStackedWidget(body);
    // Empty cart: a receipt and the hint.
    m_cartStack->addWidget(Kit::emptyPage(QStringLiteral("🧾"),
                                          LedgioLocalizations::t(m_language, QStringLiteral("search_product")),
                                          QString(), m_cartStack));

    // The cart: shop header, headings, rows, total bar.
    auto* filled = new QWidget(m_cartStack);
    auto* filledColumn = new QVBoxLayout(filled);
    filledColumn->setContentsMargins(0, 0, 0, 0);
    // An empty slot keeps the place above the headings. rebuildShopHeader() puts the shop's box in
    // it or leaves it empty.
    m_shopHeaderSlot = new QVBoxLayout;
    filledColumn->addLayout(m_shopHeaderSlot);
    filledColumn->addWidget(Kit::headings({{LedgioLocalizations::t(m_language, QStringLiteral("product")), 3},
                                           {LedgioLocalizations::t(m_language, QStringLiteral("sell_price")), 1},
                                           {LedgioLocalizations::t(m_language, QStringLiteral("quantity")), 2},
                                           {LedgioLocalizations::t(m_language, QStringLiteral("total")), 1}},
                                          false, 32, filled));
    // This call also sets m_rowsLayout, which rebuildRows() needs, so it has to come before the
    // first refreshCart().
    filledColumn->addWidget(
            Kit::rowsArea(m_rowsLayout, LedgioLocalizations::t(m_language, QStringLiteral("sales.cart_lines")), filled), 1);
    m_totalLabel = boldPlainLabel(QString(), filled);
    m_totalLabel->setObjectName(QStringLiteral("totalBar"));
    LedgioTheme::setSheet(m_totalLabel, QStringLiteral("background: @primary; color: white; padding: 10px; border-radius: 8px;"));
    filledColumn->addWidget(m_totalLabel);
    m_cartStack->addWidget(filled);
    column->addWidget(m_cartStack, 1);

    m_frameLayout->addWidget(body, 1);
    // The toolbar is inserted in front of the body in the frame's layout, so that layout must
    // exist by now.
    buildToolbar();

    // Typing travels in a circle: the text goes to the cart as a query, the cart emits
    // queryChanged, and refreshResults() shows what was found. That method blocks the field's
    // signals when it writes back, which ends the circle.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_cart->setQuery(text); });
    connect(m_cart, &SalesCart::queryChanged, this, &SalesScreen::refreshResults);
    connect(m_cart, &SalesCart::changed, this, &SalesScreen::refreshCart);
    connect(m_cart, &SalesCart::savingChanged, this, &SalesScreen::refreshSaveAction);
    Kit::onProductChosen(m_results, this, [this](std::size_t product) { detached(showAddToInvoiceSheet(product)); });
    KeyboardHabits::leadToResults(m_search, m_results);
    // A cart with lines is lost when the editor closes: its popup or page
    // asks first. A saved edit has nothing left to lose.
    UnsavedInput::watch(this, [this] { return !m_cart->isEmpty() && !(m_cart->isEdit() && m_cart->saved()); },
                        {LedgioLocalizations::t(m_language, QStringLiteral("confirm_back")),
                         LedgioLocalizations::t(m_language, QStringLiteral("invoice_lost")),
                         LedgioLocalizations::t(m_language, QStringLiteral("cancel")),
                         LedgioLocalizations::t(m_language, QStringLiteral("delete"))});
    // The first fill shows the lines of a sale opened for editing, or the empty page for a new
    // one. It also builds the toolbar again if the cart already has lines.
    refreshCart();
}

// The cart is a child of this widget, and children are deleted after this body has run, so it can
// still be used here.
SalesScreen::~SalesScreen()
{
    // An edit left without a save gives its units back and writes the lists.
    if (m_cart)
        m_cart->close();
}

// The toolbar is made anew and not changed in place. With an empty cart it has two actions, scan
// and settings; with lines it also has save and clear, four in all. refreshCart() tells the two
// forms apart by that number, so another action that is shown in both has to be counted there too.
void SalesScreen::buildToolbar()
{
    QPointer<SalesScreen> self(this);
    QList<DesktopToolAction> actions;
    actions.append({GlyphIcon::make(QStringLiteral("⌁")),
                    [self] {
                        if (self)
                            detached(self->scanForSale());
                    },
                    LedgioLocalizations::t(m_language, QStringLiteral("scan_barcode")), std::nullopt});
    if (!m_cart->isEmpty()) {
        // The actions hold the screen through a QPointer, as they may be called when it is no
        // longer there.
        actions.append(Kit::saveAction(LedgioLocalizations::t(m_language, QStringLiteral("save")), [self] {
            if (self)
                detached(self->saveInvoice());
        }));
        actions.append(Kit::clearAction(LedgioLocalizations::t(m_language, QStringLiteral("delete")), [self] {
            if (self)
                self->m_cart->clear();
        }));
    }
    actions.append({GlyphIcon::make(QStringLiteral("⚙")),
                    [self] {
                        if (self)
                            detached(self->showShopSettings());
                    },
                    LedgioLocalizations::t(m_language, QStringLiteral("settings")), std::nullopt});
    auto* toolbar = new DesktopVerticalToolbar(actions);
    if (m_toolbar) {
        m_frameLayout->replaceWidget(m_toolbar, toolbar);
        // Out of sight at once: until it is deleted, a reader would hear
        // its buttons beside the new ones.
        m_toolbar->hide();
        // Deleted later and not at once, because this rebuild can start from a click on one of the
        // old toolbar's own buttons: clearing the cart changes it, and refreshCart() then comes
        // here. The button has to live until its click has returned.
        m_toolbar->deleteLater();
    } else {
        m_frameLayout->insertWidget(0, toolbar);
    }
    m_toolbar = toolbar;
    // The new save button starts enabled by default, so the state of a running save has to be
    // applied to it.
    refreshSaveAction();
}

void SalesScreen::refreshSaveAction()
{
    // While a sale is being saved, its writes included, the tool bar's save
    // stays disabled: a second sale waits for the first.
    if (!m_toolbar)
        return;
    for (auto* button : m_toolbar->findChildren<QToolButton*>()) {
        // The save button is known by its translated accessible name, which has to stay the same
        // text that buildToolbar() gives to the save action.
        if (button->accessibleName() == LedgioLocalizations::t(m_language, QStringLiteral("save")))
            button->setEnabled(!m_cart->saving());
    }
}

void SalesScreen::refreshResults()
{
    // The field is written only when it differs from the cart's query, for example after the cart
    // itself has cleared it. Writing the same text again would move the cursor while the user
    // types.
    if (m_search->text() != m_cart->query()) {
        const QSignalBlocker blocker(m_search);
        m_search->setText(m_cart->query());
    }
    m_resultsModel->setResults(m_cart->results(), m_currency, m_language);
    // With nothing found the list gives its space back to the cart.
    m_results->setVisible(!m_cart->results().empty());
}

// Turns a remembered product name into the line's present position. If the line at 0 is removed,
// the one that was at 1 is found at 0; a line that is gone gives nothing, and callers then do
// nothing. The first line of that name wins.
std::optional<std::size_t> SalesScreen::positionOf(const std::string& name) const
{
    const auto& lines = m_cart->lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (textOf(lines[i], "name") == name)
            return i;
    }
    return std::nullopt;
}

void SalesScreen::refreshCart()
{
    const auto& lines = m_cart->lines();
    // The rows are kept when the cart has the same names in the same order. A change of price or
    // quantity then leaves the widgets, and with them the focus and the input being typed in,
    // where they are.
    bool same = std::size_t(m_rows.size()) == lines.size();
    for (std::size_t i = 0; same && i < lines.size(); ++i)
        same = m_rows[qsizetype(i)].name == textOf(lines[i], "name");
    if (!same)
        rebuildRows();
    // From here on there is one row for each line in the same order, either found so above or just
    // rebuilt, so one index serves both.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Row& row = m_rows[qsizetype(i)];
        const Record& line = lines[i];
        row.price->setText(shownAmount(numberOf(line, "price")));
        row.total->setText(shownAmount(numberOf(line, "total")));
        const QString qty = QString::number(wholeNumberOf(line, "qty"));
        // A quantity that already reads right is left alone, because setText would move the cursor
        // and drop the selection. A changed one gets the cursor at its end.
        if (row.qty->text() != qty) {
            row.qty->setText(qty);
            row.qty->setCursorPosition(int(qty.size()));
        }
    }
    const QString money = shownMoney(m_cart->total(), m_currency);
    // In a right-to-left screen the amount is isolated, so that its sign, digits and currency keep
    // their order after the translated word.
    m_totalLabel->setText(LedgioLocalizations::t(m_language, QStringLiteral("total")) + QStringLiteral(": ")
                          + (m_state.isRTL() ? isolatedLtr(money) : money));
    m_cartStack->setCurrentIndex(lines.empty() ? 0 : 1);
    rebuildShopHeader();
    // More than two buttons means that save and clear are there: the toolbar has two without them
    // and four with them.
    const bool hadSave = m_toolbar && m_toolbar->findChildren<QToolButton*>().size() > 2;
    // Equal values mean that the toolbar does not fit the cart. Four buttons and no lines give
    // true and true, two buttons and three lines give false and false; both are rebuilt. Four
    // buttons with three lines give true and false, and the toolbar stays.
    if (hadSave == lines.empty())
        buildToolbar();
}

// Makes one row of widgets for each cart line. Prices, totals and quantities are left blank here,
// as refreshCart() fills them right after the call.
void SalesScreen::rebuildRows()
{
    for (Row& row : m_rows) {
        // A row can be the origin of its own rebuild, through its remove button for instance. It
        // is therefore hidden at once and deleted when control is back in the event loop.
        row.widget->hide();
        row.widget->deleteLater();
    }
    m_rows.clear();
    auto* host = m_rowsLayout->parentWidget();
    for (const Record& line : m_cart->lines()) {
        Row row;
        row.name = textOf(line, "name");
        row.widget = new QWidget(host);
        auto* layout = new QHBoxLayout(row.widget);
        layout->setContentsMargins(8, 2, 8, 2);
        layout->addWidget(plainLabel(readable(toQString(row.name), m_state.isRTL()), row.widget), 3);
        auto* priceButton = new QPushButton(row.widget);
        priceButton->setObjectName(QStringLiteral("linePriceButton"));
        priceButton->setFlat(true);
        // The price reads as a figure one can change: brand-coloured text on
        // a light outline, not a filled button that hides it.
        LedgioTheme::setSheet(priceButton, QStringLiteral("QPushButton#linePriceButton { background: transparent; color: @primaryDeep;"
                                                  " border: 1px solid @rule; border-radius: 8px; padding: 4px 6px; }"
                                                  "QPushButton#linePriceButton:focus { border: 2px solid @primary; }"));
        priceButton->setToolTip(LedgioLocalizations::t(m_language, QStringLiteral("edit")));
        priceButton->setAccessibleName(LedgioLocalizations::t(m_language, QStringLiteral("sell_price")));
        auto* priceText = plainLabel(QString(), priceButton);
        priceText->setObjectName(QStringLiteral("linePrice"));
        priceText->setAlignment(Qt::AlignCenter);
        // The label lies on top of the button, so it lets the mouse through; without this a click
        // on the figure would not reach the button.
        priceText->setAttribute(Qt::WA_TransparentForMouseEvents);
        LedgioTheme::setSheet(priceText, QStringLiteral("color: @primaryDeep; background: transparent;"));
        auto* priceLayout = new QHBoxLayout(priceButton);
        priceLayout->setContentsMargins(6, 2, 6, 2);
        priceLayout->addWidget(priceText);
        row.price = priceText;
        layout->addWidget(priceButton, 1);
        const QString qtyLabel = LedgioLocalizations::t(m_language, QStringLiteral("quantity"));
        const auto stepper = Kit::stepper(
            [&](QWidget* cell) {
                auto* field = new QLineEdit(cell);
                field->setAccessibleName(qtyLabel);
                SelectAllOnFocus::install(field);
                return field;
            },
            64, false, toQString(row.name), m_language, row.widget);
        // The field is kept in the row, because refreshCart() writes the quantity of the cart back
        // into it.
        row.qty = stepper.field;
        auto* minus = stepper.minus;
        auto* plus = stepper.plus;
        layout->addWidget(stepper.cell, 2);
        row.total = plainLabel(QString(), row.widget);
        row.total->setObjectName(QStringLiteral("lineTotal"));
        layout->addWidget(row.total, 1);
        auto* remove = Kit::iconButton(
            QStringLiteral("🗑"),
            LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QStringLiteral("delete_named")),
                                      {{QStringLiteral("{name}"), toQString(row.name)}}),
            LedgioTheme::colour(ColourRole::Danger), row.widget);
        layout->addWidget(remove);

        // The handlers below keep the name and not the position, since lines before this one may
        // be removed while the row lives on. Each looks the position up at the moment of the
        // click.
        const std::string name = row.name;
        QPointer<SalesScreen> self(this);
        connect(priceButton, &QPushButton::clicked, this, [this, name] {
            if (const auto at = positionOf(name))
                detached(editPrice(*at));
        });
        connect(minus, &QToolButton::clicked, this, [this, name] {
            // The step starts from the quantity in the cart, not from the text in the field: with
            // 3 in the cart, minus asks for 2 and plus for 4. What the cart refuses or cuts is
            // told by reportLineChange().
            if (const auto at = positionOf(name))
                reportLineChange(name, m_cart->applyQty(*at, wholeNumberOf(m_cart->lines()[*at], "qty") - 1));
        });
        connect(plus, &QToolButton::clicked, this, [this, name] {
            if (const auto at = positionOf(name))
                reportLineChange(name, m_cart->applyQty(*at, wholeNumberOf(m_cart->lines()[*at], "qty") + 1));
        });
        QLineEdit* qty = row.qty;
        // Applying the text can rebuild the rows and with them this very field, which is still
        // emitting its signal. The text is therefore read now, while the field is sure to exist,
        // and applied on the next turn of the event loop.
        connect(qty, &QLineEdit::editingFinished, this, [this, name, qty] {
            const QString text = qty->text();
            QTimer::singleShot(0, this, [this, name, text] { applyQtyText(name, text); });
        });
        connect(remove, &QToolButton::clicked, this, [this, name] {
            if (const auto at = positionOf(name))
                detached(confirmRemoveItem(*at));
        });
        // The layout ends with an item that has to stay last, so each row goes in just before it
        // and the rows keep the order of the cart.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row.widget);
        m_rows.append(row);
    }
}

void SalesScreen::applyQtyText(const std::string& name, const QString& text)
{
    // Between leaving the field and this call the line may have been removed. Its text then has no
    // target and is dropped.
    const auto at = positionOf(name);
    if (!at)
        return;
    const auto change = m_cart->applyQtyText(*at, text);
    if (!change)
        refreshCart();  // the line's quantity comes back into the input
    reportLineChange(name, change);
}

// There are three outcomes: a refused change shows its reason, a change cut down to the stock
// opens the warning with the quantity that is available, and a change taken as asked stays silent.
void SalesScreen::reportLineChange(const std::string& name, const SalesCart::LineChange& change)
{
    if (!change)
        showRefusal(change.problem);
    else if (change.cut)
        detached(showStockWarning(toQString(name), *change.cut));
}

void SalesScreen::showRefusal(NumberProblem problem)
{
    showAppSnack(this, SnackBar::coloured(numberProblemText(problem, m_language), SnackBar::kFailure));
}

// The header is built again at each refresh of the cart, so new shop details show up without a
// signal of their own. It appears only over a cart with lines.
void SalesScreen::rebuildShopHeader()
{
    if (m_shopHeader) {
        m_shopHeader->hide();
        m_shopHeader->deleteLater();
        // Cleared by hand because the method can return below without a new header. A pointer left
        // behind would lead the next call to the old box.
        m_shopHeader = nullptr;
    }
    if (!m_lists || m_cart->isEmpty())
        return;
    const Record& shop = m_lists->shop;
    const QString logo = ShopInfo::trimmed(shop, "logo");
    const QString name = ShopInfo::trimmed(shop, "name");
    const QString phone = ShopInfo::trimmed(shop, "phone");
    const QString address = ShopInfo::trimmed(shop, "address");
    const QString whatsapp = ShopInfo::trimmed(shop, "whatsapp");
    // A shop with nothing filled in gets no box at all, rather than an empty outline.
    if (logo.isEmpty() && name.isEmpty() && phone.isEmpty() && address.isEmpty() && whatsapp.isEmpty())
        return;
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("shopHeader"));
    LedgioTheme::setSheet(box, QStringLiteral("QFrame#shopHeader { border: 1px solid @rule; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(box);
    // A logo can be set and still not be one that can be shown. The box then has its text without
    // a gap for the picture.
    if (ShopLetterhead::logoShown(logo)) {
        auto* picture = new QLabel(box);
        picture->setPixmap(ShopLetterhead::roundedPicture(logo, 44, 8));
        picture->setFixedSize(44, 44);
        row->addWidget(picture);
    }
    auto* column = new QVBoxLayout;
    const bool rtl = m_state.isRTL();
    if (!name.isEmpty())
        column->addWidget(boldPlainLabel(readable(name, rtl), box));
    if (!address.isEmpty()) {
        auto* line = plainLabel(address, box);
        line->setMaximumWidth(600);
        // The address is cut to 600 pixels in the label's own font, which is why the label is made
        // first. The direction marks are put on after the cut; before it, the closing one could be
        // cut away and the isolation left open.
        line->setText(readable(line->fontMetrics().elidedText(address, Qt::ElideRight, 600), rtl));
        column->addWidget(line);
    }
    if (!phone.isEmpty())
        column->addWidget(plainLabel(readable(phone, rtl), box));
    if (!whatsapp.isEmpty())
        column->addWidget(plainLabel(readable(QStringLiteral("WhatsApp: ") + whatsapp, rtl), box));
    row->addLayout(column, 1);
    m_shopHeader = box;
    m_shopHeaderSlot->addWidget(box);
}

// --- adding -----------------------------------------------------------------

QCoro::Task<> SalesScreen::showStockWarning(QString name, std::int64_t available)
{
    // All texts are prepared before the wait, and the sheet copies them, so it does not depend on
    // the screen while it is open.
    const QString text = LedgioLocalizations::fill(
            LedgioLocalizations::t(m_language, QStringLiteral("not_enough_stock")),
            {{QStringLiteral("{name}"), isolatedText(name)}, {QStringLiteral("{qty}"), QString::number(available)}});
    const QString closeText = LedgioLocalizations::t(m_language, QStringLiteral("save"));
    co_await showAdaptiveSheet(this, [text, closeText](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("stockWarning"));
        content->setAutoFillBackground(true);
        LedgioTheme::setSheet(content, QStringLiteral("QWidget#stockWarning { background: @danger; } QLabel { color: white; }"));
        auto* column = new QVBoxLayout(content);
        auto* icon = new QLabel(content);
        icon->setPixmap(GlyphIcon::make(QStringLiteral("⚠"), Qt::white).pixmap(48, 48));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto* message = boldPlainLabel(text, content);
        message->setObjectName(QStringLiteral("stockWarningText"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        column->addWidget(message);
        auto* button = new QPushButton(closeText, content);
        QObject::connect(button, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
        column->addWidget(button);
        button->setFocus();
        return content;
    });
}

// Offers one product for the cart, with its price tiers, a free price and a quantity. The sheet
// stays open until the cart has taken the line or the user closes it, so refused input can be
// corrected.
QCoro::Task<> SalesScreen::showAddToInvoiceSheet(std::size_t productIndex)
{
    QPointer<SalesScreen> self(this);
    const auto check = m_cart->checkSheet(productIndex);
    if (!m_lists || productIndex >= m_lists->inventory.size())
        co_return;
    // A copy, because the inventory can change while the sheet is open. The index is still what is
    // passed to the cart when the user adds.
    const Record product = m_lists->inventory[productIndex];
    const QString name = toQString(textOf(product, "name"));
    // The cart decides beforehand whether the sheet makes sense. If it does not, a warning is
    // shown when the cart gives a quantity for it, and otherwise nothing happens.
    if (!check.open) {
        if (check.warning)
            co_await showStockWarning(name, *check.warning);
        co_return;
    }
    const auto tiers = SalesCart::tiersOf(product);
    struct SheetState
    {
        int tier = 0;
        double chosen = 0;
        bool typed = false;
    };
    // The state is shared because the handlers of the sheet each hold their own copy of the
    // pointer and have to see the same price.
    auto sheetState = std::make_shared<SheetState>();
    sheetState->chosen = tiers.price[0];
    const QString currency = m_currency;
    const QString remainingText = LedgioLocalizations::t(m_language, QStringLiteral("remaining")) + QStringLiteral(": ")
                                  + QString::number(check.stock);
    const QString priceLabel = LedgioLocalizations::t(m_language, QStringLiteral("sell_price")) + QStringLiteral(":  ");
    const QString quantityLabel = LedgioLocalizations::t(m_language, QStringLiteral("quantity"));
    const QString addText = LedgioLocalizations::t(m_language, QStringLiteral("add"));
    const QString language = m_language;
    const QString shownName = readable(name, m_state.isRTL());

    co_await showAdaptiveSheet(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("addToInvoiceSheet"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 12, 20, 20);
        column->addWidget(boldPlainLabel(shownName, content));
        column->addWidget(plainLabel(remainingText, content));
        auto* priceRow = new QHBoxLayout;
        priceRow->addWidget(plainLabel(priceLabel, content));
        // The field shows two decimals while the chosen price keeps its full value. A tier of
        // 2.345 is shown rounded, but adding it untouched still passes 2.345; that is why the
        // state records whether the price was typed.
        auto* priceInput = new QLineEdit(formatAmount(tiers.price[0], 2), content);
        priceInput->setObjectName(QStringLiteral("priceInput"));
        priceInput->setAccessibleName(priceLabel.trimmed());
        SelectAllOnFocus::install(priceInput);
        auto* suffix = plainLabel(currency, content);
        auto* qtyInput = new QLineEdit(QStringLiteral("1"), content);
        qtyInput->setObjectName(QStringLiteral("quantityInput"));
        qtyInput->setAccessibleName(quantityLabel);
        SelectAllOnFocus::install(qtyInput);
        auto focusQuantity = [qtyInput] {
            // The focus moves on the next turn of the event loop, after the click or the opening
            // that asked for it has finished with its own focus handling.
            QTimer::singleShot(0, qtyInput, [qtyInput] {
                qtyInput->setFocus();
                qtyInput->selectAll();
            });
        };
        auto* tierGroup = ChoiceChips::group(content);
        QList<QWidget*> reading;
        for (int tier = 0; tier < 3; ++tier) {
            // A tier that is not shown gets no button, but the others keep their numbers: with the
            // second one left out, the buttons read 1 and 3.
            if (!tiers.shown[std::size_t(tier)])
                continue;
            auto* button = ChoiceChips::make(QString::number(tier + 1), LedgioTheme::colour(ColourRole::Primary), tierGroup, content);
            button->setObjectName(QStringLiteral("tier%1").arg(tier + 1));
            button->setChecked(tier == 0);
            button->setAccessibleName(priceLabel.trimmed() + QLatin1Char(' ') + QString::number(tier + 1));
            priceRow->addWidget(button);
            reading << button;
            QObject::connect(button, &QAbstractButton::clicked, content, [=] {
                sheetState->tier = tier;
                sheetState->chosen = tiers.price[std::size_t(tier)];
                // Picking a tier withdraws a typed price, so that the exact tier price counts
                // again and not the rounded text in the field.
                sheetState->typed = false;
                const QSignalBlocker blocker(priceInput);
                priceInput->setText(formatAmount(sheetState->chosen, 2));
                focusQuantity();
            });
        }
        priceRow->addLayout(FieldProblem::wrap(priceInput), 1);
        priceRow->addWidget(suffix, 0, Qt::AlignTop);
        column->addLayout(priceRow);
        column->addWidget(plainLabel(quantityLabel, content));
        column->addLayout(FieldProblem::wrap(qtyInput));
        auto* refusal = plainLabel(QString(), content);
        refusal->setObjectName(QStringLiteral("addSheetError"));
        LedgioTheme::setSheet(refusal, QStringLiteral("color: @dangerText;"));
        refusal->setWordWrap(true);
        refusal->hide();
        column->addWidget(refusal);
        // textEdited comes from the user's typing and not from setText, so filling the field from
        // a tier does not count as typed. A text that is no number, or a negative one, leaves the
        // last chosen price as it was.
        QObject::connect(priceInput, &QLineEdit::textEdited, content, [=](const QString& text) {
            sheetState->typed = true;
            if (const auto value = readTypedNumber(text).value; value && *value >= 0)
                sheetState->chosen = *value;
        });
        auto* add = new QPushButton(GlyphIcon::make(QStringLiteral("🛒")), addText, content);
        add->setObjectName(QStringLiteral("addButton"));
        column->addWidget(add);
        // A refused price or quantity, or a line that would pass the limit,
        // says why under its field as it is typed, and Add waits.
        auto* numbers = new NumberFields(language, content);
        numbers->watch(priceInput, NumberField::NonNegative, NumberFields::Blank::Refused);
        numbers->watchCount(qtyInput, NumberField::NonNegative, NumberFields::Blank::Refused);
        numbers->watchMade(qtyInput, [=] {
            // While the quantity or the price cannot be read there is no total to judge. None is
            // returned then, as the checks on the two fields themselves already give the reason.
            const auto qty = readTypedWholeNumber(qtyInput->text(), NumberField::NonNegative).value;
            const auto price = readTypedNumber(priceInput->text(), NumberField::NonNegative).value;
            if (!self || !qty || !price)
                return NumberProblem::None;
            return self->m_cart->sheetTotalProblem(productIndex, *qty, sheetState->typed ? *price : sheetState->chosen);
        });
        numbers->guard(add);
        QObject::connect(add, &QPushButton::clicked, content, [=] {
            if (!self)
                return;
            // The typed text goes to the cart as it stands, so that the cart can judge it. Without
            // typing there is no text, and the chosen price applies.
            const auto typedText = sheetState->typed ? std::optional<QString>(priceInput->text()) : std::nullopt;
            const auto outcome = self->m_cart->addFromSheet(productIndex, qtyInput->text(), sheetState->chosen, typedText);
            // Input that is no usable number stays, with its reason, to be put right.
            refusal->setText(numberProblemText(outcome.problem, language));
            refusal->setVisible(outcome.problem != NumberProblem::None);
            // Too little stock leaves this sheet open under the warning, and the user can lower
            // the quantity and add again.
            if (outcome.warning) {
                detached(self->showStockWarning(name, *outcome.warning));
                return;
            }
            if (outcome.added)
                Navigator::closeRoute(content);
        });
        // Enter in the quantity field works as the Add button does. click() on a disabled button
        // has no effect, so refused input is not sent this way either.
        QObject::connect(qtyInput, &QLineEdit::returnPressed, add, &QPushButton::click);
        // Tab goes as the sheet reads: the price's tiers and field, the
        // quantity under them, then Add.
        reading << priceInput << qtyInput << add;
        // Tab order is set in pairs: first to second, second to third, and so on to the Add
        // button.
        for (qsizetype i = 1; i < reading.size(); ++i)
            QWidget::setTabOrder(reading.at(i - 1), reading.at(i));
        focusQuantity();
        return content;
    });
    // Back to the search, so that the next product can be typed at once.
    if (self)
        self->m_search->setFocus();
}

void SalesScreen::addScannedCode(const QString& code)
{
    // The cart looks the code up and adds the product itself; what is left here is to tell the
    // user when that did not work. A product that was added gets no message.
    const auto outcome = m_cart->addScannedCode(code);
    switch (outcome.kind) {
    case SalesCart::ScanOutcome::NotFound:
        showAppSnack(this,
                     SnackBar::coloured(LedgioLocalizations::fill(
                                                LedgioLocalizations::t(m_language, QStringLiteral("product_not_found")),
                                                {{QStringLiteral("{code}"), code}}),
                                        SnackBar::kFailure));
        break;
    case SalesCart::ScanOutcome::NotEnough:
        detached(showStockWarning(outcome.productName, outcome.available));
        break;
    case SalesCart::ScanOutcome::TooLarge:
        showRefusal(NumberProblem::TooLarge);
        break;
    case SalesCart::ScanOutcome::Added:
        break;
    }
}

QCoro::Task<> SalesScreen::scanForSale()
{
    QPointer<SalesScreen> self(this);
    const auto code = co_await BarcodeScannerPage::open(this, m_language);
    // A scanner page closed without a result gives no code. The screen is tested first, as it may
    // have been closed in the meantime.
    if (self && code && !code->isEmpty())
        self->addScannedCode(*code);
}

// --- lines ------------------------------------------------------------------

QCoro::Task<> SalesScreen::editPrice(std::size_t position)
{
    if (position >= m_cart->lines().size())
        co_return;
    QPointer<SalesScreen> self(this);
    // The name is kept across the wait, because the position given can belong to another line when
    // the dialog closes.
    const std::string name = textOf(m_cart->lines()[position], "name");
    // Up to 15 significant digits are shown, so a price of 12.345 is offered as 12.345 and saving
    // it untouched does not round it to two decimals.
    const QString current = QString::number(numberOf(m_cart->lines()[position], "price"), 'g', 15);
    const QString title = LedgioLocalizations::t(m_language, QStringLiteral("edit"));
    const QString cancel = LedgioLocalizations::t(m_language, QStringLiteral("cancel"));
    const QString save = LedgioLocalizations::t(m_language, QStringLiteral("save"));
    const auto result = co_await showAdaptiveSheet<QString>(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("priceDialog"));
        auto* column = new QVBoxLayout(content);
        column->addWidget(boldPlainLabel(title, content));
        auto* input = new QLineEdit(current, content);
        input->setObjectName(QStringLiteral("priceInput"));
        input->setAccessibleName(title);
        SelectAllOnFocus::install(input);
        column->addWidget(input);
        auto* buttons = new QHBoxLayout;
        auto* cancelButton = new QPushButton(cancel, content);
        auto* saveButton = new QPushButton(save, content);
        saveButton->setObjectName(QStringLiteral("saveButton"));
        buttons->addWidget(cancelButton);
        buttons->addWidget(saveButton);
        column->addLayout(buttons);
        QObject::connect(cancelButton, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
        // Save closes the dialog with the text as typed, and the cart checks it afterwards. Cancel
        // closes it without a value, which leaves the result empty and the price as it was.
        QObject::connect(saveButton, &QPushButton::clicked, content,
                         [content, input] { Navigator::closeRoute(content, QVariant(input->text())); });
        QTimer::singleShot(0, input, [input] {
            input->setFocus();
            input->selectAll();
        });
        return content;
    });
    if (!self || !result)
        co_return;
    // If the line was removed while the dialog was open, the new price is dropped. A price the
    // cart refuses is told after the dialog has gone.
    if (const auto at = self->positionOf(name)) {
        const auto change = self->m_cart->setLinePrice(*at, *result);
        if (!change)
            self->showRefusal(change.problem);
    }
}

QCoro::Task<> SalesScreen::confirmRemoveItem(std::size_t position)
{
    if (position >= m_cart->lines().size())
        co_return;
    QPointer<SalesScreen> self(this);
    // As with a price change, the line is remembered by name and looked up again after the
    // question, so that the answer does not remove a neighbour that has moved into its place.
    const std::string name = textOf(m_cart->lines()[position], "name");
    const bool remove = co_await Kit::askToRemoveLine(
            this, toQString(name), LedgioLocalizations::t(m_language, QStringLiteral("delete")),
            LedgioLocalizations::t(m_language, QStringLiteral("cancel")), QStringLiteral("removeDialog"), QString());
    if (!self || !remove)
        co_return;
    if (const auto at = self->positionOf(name))
        self->m_cart->removeLine(*at);
}

QCoro::Task<bool> SalesScreen::confirmLeave()
{
    // The same question that closing the editor asks, with the rule and the texts given to
    // UnsavedInput in the constructor. The result is true when the editor may close.
    co_return co_await UnsavedInput::mayClose(this);
}

// --- saving -----------------------------------------------------------------

QCoro::Task<> SalesScreen::saveInvoice()
{
    // Three cases do nothing: an empty cart, a save still running, and a payment dialog already
    // open. The last flag is needed because the cart is not yet saving while the user fills in the
    // form.
    if (m_cart->isEmpty() || m_cart->saving() || m_paymentOpen)
        co_return;
    m_paymentOpen = true;
    QPointer<SalesScreen> self(this);
    // Form and dialog state are shared, because savePayment() runs detached from this coroutine
    // and may still use them after the dialog has closed and the wait here has ended.
    auto form = std::make_shared<PaymentForm>(InvoiceSaveService::initialForm(m_cart->saleUnderEdit()));
    const bool editing = m_cart->isEdit();
    const double total = m_cart->total();
    const QString currency = m_currency;
    const QString language = m_language;
    auto dialog = std::make_shared<PaymentDialogState>();
    // The callback runs each time the user confirms, so a refused form can be put right and
    // confirmed again in the same dialog. The wait ends when the dialog is closed.
    co_await PaymentDialog::show(this, form, dialog, editing, total, currency, language, [self, form, dialog] {
        if (self)
            detached(self->savePayment(form, dialog));
    });
    // The flag is cleared here whichever way the dialog closed. If the screen is gone, so is the
    // flag.
    if (self)
        self->m_paymentOpen = false;
}

QCoro::Task<> SalesScreen::savePayment(std::shared_ptr<PaymentForm> form, std::shared_ptr<PaymentDialogState> dialog)
{
    QPointer<SalesScreen> self(this);
    const QString language = m_language;
    // A second confirmation while the first is under way is ignored, so one form does not start
    // two saves.
    if (dialog->busy)
        co_return;
    dialog->setBusy(true);
    // Kept apart from the screen because a saved edit closes the editor. The message about it then
    // needs the window that remains.
    QPointer<QWidget> window = this->window();

    // Once the sale is in the lists the dialog closes, without waiting for
    // the writes: a new sale offers its print and export, saying it is being
    // saved until the store has taken it; a saved edit closes the editor.
    // Writes that fail are told in red by the frame too.
    auto writes = std::make_shared<SaleWriteStatus>(language);
    // The cart calls this between taking the sale into the lists and the end of the writes. The
    // status object is shared with the code below the wait, which is how the dialog opened here
    // learns the result.
    auto committed = [self, dialog, writes](const SalesCart::SaveOutcome& outcome) {
        if (dialog->content) {
            // Seen gone once the window is painted without it.
            BlockMeter::markWhenWindowPainted(dialog->content, QStringLiteral("payment dialog gone"));
            Navigator::closeRoute(dialog->content);
        }
        if (!self)
            return;
        // An edit has no further step, so its editor closes. For a new sale the screen stays, and
        // the print and export dialog opens on the record just saved.
        if (outcome.wasEdit)
            Navigator::closeRoute(self);
        else
            detached(self->showPostSaveActions(outcome.record, writes));
    };
    const QString actor = MerchantLists::auditActorName(m_state, m_language);
    const auto outcome = co_await m_cart->saveInvoice(*form, actor, committed);
    // Any outcome other than Saved makes the dialog usable again. After Saved it stays busy, so
    // the same form cannot be sent a second time while it closes.
    if (outcome.kind != SalesCart::SaveOutcome::Saved)
        dialog->setBusy(false);
    switch (outcome.kind) {
    case SalesCart::SaveOutcome::Invalid:
        if (dialog->error) {
            // A number that was refused has its own text; other faults of the form come as a
            // translation key. The dialog stays open with the reason shown.
            dialog->error->setText(outcome.problem != NumberProblem::None
                                           ? numberProblemText(outcome.problem, language)
                                           : LedgioLocalizations::t(language, outcome.errorKey.toLatin1().constData()));
            dialog->error->show();
        }
        co_return;
    // The cart can have lost its lines since the dialog was opened. There is nothing to pay for
    // then, so the dialog closes without a message.
    case SalesCart::SaveOutcome::Empty:
        if (dialog->content)
            Navigator::closeRoute(dialog->content);
        co_return;
    case SalesCart::SaveOutcome::Busy:
    case SalesCart::SaveOutcome::Closed:
        co_return;
    case SalesCart::SaveOutcome::SerialFailed:
        if (self)
            showAppSnack(self, SnackBar::coloured(serialFailedText(language), SnackBar::kFailure));
        co_return;
    case SalesCart::SaveOutcome::Saved:
        break;
    }
    // If the dialog with the status is still open, its icon and text change now. If it has been
    // closed, only the state is stored.
    writes->set(outcome.writesFailed ? SaleWriteStatus::State::Failed : SaleWriteStatus::State::Saved);
    // When the store refused the writes, the frame says so in red and the
    // lists are written with the next save: nothing is claimed here.
    if (outcome.wasEdit && !outcome.writesFailed && window)
        showAppSnack(window, SnackBar::coloured(LedgioLocalizations::t(language, QStringLiteral("invoice_edited")),
                                                SnackBar::kSuccess));
}

QCoro::Task<> SalesScreen::showPostSaveActions(Record record, std::shared_ptr<SaleWriteStatus> writes)
{
    // A caller that has no writes to follow can pass null, and the dialog then says at once that
    // the sale is saved.
    if (!writes) {
        writes = std::make_shared<SaleWriteStatus>(m_language);
        writes->state = SaleWriteStatus::State::Saved;
    }
    QPointer<SalesScreen> self(this);
    const QString currency = m_currency;
    const QString language = m_language;
    // The shop's details are copied for the PDF, so print and export do not depend on the lists
    // while the dialog is open. If the lists are already gone, the default details are used.
    const Record shop = m_lists ? m_lists->shop : ShopInfo::defaults();
    QString name = toQString(textOf(record, "invoiceName"));
    // An invoice without a name still needs one for its exported file.
    if (name.isEmpty())
        name = QStringLiteral("invoice");


    co_await showAdaptiveSheet(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("postSaveDialog"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 12, 20, 20);
        auto* title = new QHBoxLayout;
        auto* check = new QLabel(content);
        check->setObjectName(QStringLiteral("postSaveIcon"));
        title->addWidget(check);
        QLabel* said = boldPlainLabel(QString(), content);
        said->setObjectName(QStringLiteral("postSaveStatus"));
        title->addWidget(said, 1);
        column->addLayout(title);
        // The labels are handed over before show() is called, so a result that came in while the
        // dialog was being opened is shown straight away.
        writes->icon = check;
        writes->text = said;
        writes->show();
        auto* printButton = new QPushButton(GlyphIcon::make(QStringLiteral("🖨")),
                                            LedgioLocalizations::t(language, QStringLiteral("print")), content);
        printButton->setObjectName(QStringLiteral("printButton"));
        auto* exportButton = new QPushButton(GlyphIcon::make(QStringLiteral("📄")),
                                             LedgioLocalizations::t(language, QStringLiteral("export_pdf")), content);
        exportButton->setObjectName(QStringLiteral("exportButton"));
        auto* closeButton = new QPushButton(LedgioLocalizations::t(language, QStringLiteral("close")), content);
        column->addWidget(printButton);
        column->addWidget(exportButton);
        column->addWidget(closeButton);
        // The sheet's content is passed as the widget for messages and held weakly by the
        // coroutine, so the user may close the dialog while the PDF is still being made. Record,
        // shop and language are copies.
        QObject::connect(printButton, &QPushButton::clicked, content, [=] { detached(printInvoice(content, currency, record, language, shop)); });
        QObject::connect(exportButton, &QPushButton::clicked, content, [=] {
            detached(exportInvoice(content, currency, record, language, shop, name));
        });
        QObject::connect(closeButton, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
        return content;
    });
}

// --- shop branding ------------------------------------------------------------

QCoro::Task<> SalesScreen::showShopSettings()
{
    if (!m_lists)
        co_return;
    QPointer<SalesScreen> self(this);
    // When the branding sheet calls back, the cart is redrawn first, which rebuilds the header
    // from the new details, and then the cart is asked to save. The editor may have been closed by
    // then, so the callback tests it.
    co_await ShopBrandingSheet::show(this, m_lists, m_language, [self] {
        if (self) {
            self->refreshCart();
            self->m_cart->runSave();
        }
    });
}

}  // namespace ledgio
