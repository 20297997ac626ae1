/*
 * Runs the product part of a sale: finding a product, choosing its price and quantity, and keeping
 * the cart's rows. Typed text goes through an asynchronous search into the results list; a chosen
 * row or a scanned code opens the add sheet, which puts a line into m_cart, and refreshCart then
 * redraws the rows and emits cartChanged. The coroutines hold a QPointer to the tab and test it
 * after an await before they touch the tab again, since it may be destroyed while they wait.
 * m_latestQuery decides which search answer counts, while m_sheets and m_sheetQuantity tell a scan
 * that a sheet is open and which quantity it may raise.
 */
#include "seller/screens/seller_sale_details_tab.h"

#include "kit/keyboard_habits.h"
#include "seller/screens/seller_read_failure.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "kit/app_dialog.h"
#include "kit/barcode_scanner_page.h"
#include "kit/barcode_wedge_listener.h"
#include "kit/choice_chips.h"
#include "kit/desktop_layout.h"
#include "kit/elided_label.h"
#include "kit/emptied_layout.h"
#include "kit/field_problem.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/number_fields.h"
#include "kit/plain_label.h"
#include "kit/select_all_on_focus.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "seller/seller_product_results_model.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

namespace ledgio {

using SellerSaleParts::alignToStart;
using SellerSaleParts::colourName;
using SellerSaleParts::divider;
using SellerSaleParts::iconButton;
using SellerSaleParts::setBold;
using SellerSaleParts::steadyMillis;

// Builds the widgets once; later calls only fill, show or hide them. The source is shared, so a
// search still running can outlive the tab, and notices go out through the say callback given
// here.
SellerSaleDetailsTab::SellerSaleDetailsTab(std::shared_ptr<SellerDataSource> source, QString language, QString currency,
                                           SellerSaleSheets sheets, std::function<void(const QString&, QRgb)> say,
                                           QWidget* parent)
    : QWidget(parent),
      m_source(std::move(source)),
      m_language(std::move(language)),
      m_currency(std::move(currency)),
      m_sheets(std::move(sheets)),
      m_say(std::move(say))
{
    QWidget* tab = this;
    setObjectName(QStringLiteral("detailsTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 10, 4, 4);
    column->setSpacing(8);

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(tab);
    m_search->setObjectName(QStringLiteral("saleSearch"));
    m_search->setPlaceholderText(t(QStringLiteral("search")));
    m_search->setAccessibleName(t(QStringLiteral("search")));
    m_search->addAction(GlyphIcon::make(QStringLiteral("🔍"), LedgioTheme::colour(ColourRole::MutedText)),
                        QLineEdit::LeadingPosition)
        ->setText(t(QStringLiteral("search")));
    m_search->setMinimumHeight(36);
    searchRow->addWidget(m_search, 1);
    auto* scan = iconButton(QStringLiteral("⌁"), LedgioTheme::rgb(ColourRole::Primary),
                            LedgioLocalizations::t(m_language, QStringLiteral("scan_barcode")),
                            QStringLiteral("scanButton"), tab);
    searchRow->addWidget(scan);
    column->addLayout(searchRow);
    // The box opens or closes at once with the text, still holding the rows of the search before,
    // and the new rows follow when the answer comes. Code that clears the field with its signals
    // blocked has to make both calls itself.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        applyResults();
        detached(runSearch(text));
    });
    connect(scan, &QToolButton::clicked, this, [this] { detached(scanCode()); });

    m_resultsBox = new QFrame(tab);
    m_resultsBox->setObjectName(QStringLiteral("resultsBox"));
    // A light shadow drawn by the border: a graphics effect would leave
    // traces behind while the box grows and shrinks under the popup.
    LedgioTheme::setSheet(m_resultsBox, QStringLiteral("QFrame#resultsBox { background: @card; border: 1px solid @divider;"
                                               " border-bottom: 2px solid @rule; border-radius: 8px; }"));
    // Has to stay above what applyResults allows the list: 228 pixels and the two margins of 4
    // make 236, which leaves a little for the border.
    m_resultsBox->setMaximumHeight(240);
    auto* boxColumn = new QVBoxLayout(m_resultsBox);
    boxColumn->setContentsMargins(4, 4, 4, 4);
    m_noProducts = plainLabel(t(QStringLiteral("no_products")), m_resultsBox, QStringLiteral("noProducts"));
    LedgioTheme::setSheet(m_noProducts, QStringLiteral("color: @mutedText; padding: 8px;"));
    boxColumn->addWidget(m_noProducts);
    m_results = new SellerProductResultsModel(t(QStringLiteral("available")), m_currency, this);
    m_results->setIcons(GlyphIcon::make(QStringLiteral("⊕"), LedgioTheme::colour(ColourRole::Primary)),
                        GlyphIcon::make(QStringLiteral("⊘"), LedgioTheme::colour(ColourRole::Danger)));
    m_resultsView = new QListView(m_resultsBox);
    m_resultsView->setObjectName(QStringLiteral("saleResults"));
    m_resultsView->setModel(m_results);
    m_resultsView->setFrameShape(QFrame::NoFrame);
    m_resultsView->setIconSize(QSize(22, 22));
    // applyResults measures the first row and multiplies by the count, so the rows must share one
    // height.
    m_resultsView->setUniformItemSizes(true);
    m_resultsView->setAccessibleName(t(QStringLiteral("search")));
    // A product that cannot be sold (out of stock) reads greyed, as a
    // disabled row does.
    LedgioTheme::setPaletteRoles(m_resultsView, {{QPalette::Text, ColourRole::MutedText, QPalette::Disabled}});
    // With the keyboard on it, the list shows the ring every focused control shows.
    LedgioTheme::setSheet(m_resultsView, QStringLiteral("QListView#saleResults { border: 2px solid transparent; border-radius: 8px; }"
                                                " QListView#saleResults:focus { border-color: @focusRing; }"));
    boxColumn->addWidget(m_resultsView);
    column->addWidget(m_resultsBox);
    // The list can be refilled while a sheet is open, so the product is handed on by value and not
    // as a pointer into the model. A row that cannot be chosen does nothing when pressed.
    auto open = [this](const QModelIndex& index) {
        const SellerProduct* product = m_results->productAt(index.row());
        if (product && SellerProductResultsModel::choosable(*product))
            detached(showAddSheet(*product));
    };
    connect(m_resultsView, &QListView::clicked, this, open);
    // Lets the keyboard open a product too, which clicked alone would not.
    connect(m_resultsView, &QListView::activated, this, open);
    KeyboardHabits::leadToResults(m_search, m_resultsView);

    column->addWidget(divider(tab));

    m_cartStack = new QStackedWidget(tab);
    auto* empty = plainLabel(t(QStringLiteral("empty_cart")), m_cartStack, QStringLiteral("emptyCart"));
    empty->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(empty, QStringLiteral("color: @muted;"));
    // The order of the pages matters: refreshCart shows page 0, this label, for an empty cart and
    // page 1, the scrolled lines, otherwise.
    m_cartStack->addWidget(empty);
    auto* scroll = new QScrollArea(m_cartStack);
    scroll->setObjectName(QStringLiteral("cartLines"));
    scroll->setAccessibleName(t(QStringLiteral("cart_lines")));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    m_cartRows = new QVBoxLayout(rows);
    m_cartRows->setContentsMargins(0, 0, 0, 0);
    m_cartRows->setSpacing(6);
    // Stays the last item of the layout. It takes up the spare height, so that a few cards gather
    // at the top and are not spread over the whole area.
    m_cartRows->addStretch();
    scroll->setWidget(rows);
    m_cartStack->addWidget(scroll);
    column->addWidget(m_cartStack, 1);
    applyResults();
    // Picks the page for the empty cart. The cartChanged it emits reaches no outside listener, as
    // nobody can connect before the constructor returns; an owner that needs a first state has to
    // read it itself.
    refreshCart();
    // Every product is at hand from the start; the box shows once text is typed.
    detached(runSearch(QString()));
}


// Returns whether the scan was used up here. With no sheet open it gives false and the caller goes
// on to look the code up. With one open it always gives true: the same product's code counts one
// unit more, and anything else only brings a red notice.
bool SellerSaleDetailsTab::takeScanIntoOpenSheet(const QString& code)
{
    if (!m_sheets.any())
        return false;
    // May be empty although a sheet is open: the question before a line is removed sets no
    // quantity.
    const auto quantity = m_sheetQuantity;
    if (quantity && quantity->field) {
        // Keys of the scan that reached the quantity are taken back.
        QString settled = quantity->current;
        // A scanner that types like a keyboard may have written its code into the field. If the
        // last change is this recent, the text from before those keys counts instead: a field that
        // went from 2 to 629 during the scan is read as 2, and the matching code then makes it 3.
        if (steadyMillis() - quantity->changedAt <= 3 * BarcodeWedgeListener::kMaxGapMs)
            settled = quantity->beforeBurst;
        const QString key = code.trimmed().toLower();
        // Codes are compared trimmed and in lower case, as handleScannedCode does. An empty code
        // matches nothing, so a product without a code is never counted up by an empty scan.
        if (!key.isEmpty() && quantity->code.trimmed().toLower() == key) {
            const TypedNumber typed = readTypedNumber(settled);
            // A blank or unreadable quantity stands for one unit, so the scan makes it 2, just as
            // 4 becomes 5. The result stops at 999,999,999.
            const double now = settled.trimmed().isEmpty() || !typed.value ? 1.0 : *typed.value;
            settled = QString::number(std::min<qint64>(static_cast<qint64>(now) + 1, 999'999'999));
        } else {
            showRed(t(QStringLiteral("scan_sheet_open")));
        }
        // Told as any change is, so that the field's reason follows the text put back.
        quantity->field->setText(settled);
        // These writes must follow setText, whose textChanged handler has just recorded the new
        // text as if it had been typed.
        quantity->current = settled;
        quantity->beforeBurst = settled;
        quantity->changedAt = -1'000'000;  // the next key starts afresh
        // Leaves the text selected, so that the next digit typed replaces it and is not added to
        // its end.
        quantity->field->selectAll();
        return true;
    }
    // A sheet without a quantity cannot take the code, yet the scan still counts as used up, or a
    // second sheet would open over the first.
    showRed(t(QStringLiteral("scan_sheet_open")));
    return true;
}

// Takes the text by value: the coroutine outlives the signal that started it, and a reference
// could dangle by the time the answer arrives.
QCoro::Task<> SellerSaleDetailsTab::runSearch(QString text)
{
    QPointer<SellerSaleDetailsTab> self(this);
    // Marks this search as the current one. After typing "a" and then "ab" it holds "ab", so the
    // answer for "a" fails the test below even if it comes last.
    m_latestQuery = text;
    // The copy lives in the coroutine's frame and keeps the source alive across the await, even
    // when the tab is destroyed meanwhile.
    const auto source = m_source;
    auto found = co_await source->searchProducts(text);
    // An answer to an earlier keystroke is dropped: the list always matches
    // the text in the field.
    if (!self || text != self->m_latestQuery)
        co_return;
    if (!found.ok()) {
        // A failed search leaves the list as it was.
        showReadFailure(self, self->m_language, found.detail);
        co_return;
    }
    // The number of rows may have changed, so the choice between list and notice, and the list's
    // height, have to be worked out again.
    self->m_results->setProducts(std::move(*found.value));
    self->applyResults();
}

// Makes two separate choices: the text decides whether the box shows, and the number of rows
// decides whether it holds the list or the notice that there are no products. It therefore has to
// run after a change of either. Text of spaces alone counts as none.
void SellerSaleDetailsTab::applyResults()
{
    const bool typed = !m_search->text().trimmed().isEmpty();
    m_resultsBox->setVisible(typed);
    const bool none = m_results->rowCount() == 0;
    m_noProducts->setVisible(none);
    m_resultsView->setVisible(!none);
    if (!none) {
        // The floor of 20 keeps the list usable should the view hint at less.
        const int rowHeight = std::max(m_resultsView->sizeHintForRow(0), 20);
        // Three rows of 30 give 94 pixels; ten would give 304, are held at 228, and the list
        // scrolls.
        m_resultsView->setFixedHeight(std::min(m_results->rowCount() * rowHeight + 4, 228));
    }
}

QCoro::Task<> SellerSaleDetailsTab::scanCode()
{
    QPointer<SellerSaleDetailsTab> self(this);
    const auto code = co_await BarcodeScannerPage::open(this, m_language);
    // A missing or empty code ends the scan with neither a search nor a notice.
    if (self && code && !code->isEmpty())
        co_await self->handleScannedCode(*code);
}

// Looks up a scanned code and opens the add sheet for its product. An open sheet gets the code
// first; otherwise the code is searched for, the search field is emptied and the full list loaded
// again, and only then comes the sheet or the notice that nothing was found.
QCoro::Task<> SellerSaleDetailsTab::handleScannedCode(QString code)
{
    if (takeScanIntoOpenSheet(code))
        co_return;
    QPointer<SellerSaleDetailsTab> self(this);
    const auto source = m_source;
    const auto read = co_await source->searchProducts(code);
    if (!self)
        co_return;
    if (!read.ok()) {
        showReadFailure(self, self->m_language, read.detail);
        co_return;
    }
    const std::vector<SellerProduct>& found = *read.value;
    const QString key = code.trimmed().toLower();
    std::optional<SellerProduct> match;
    for (const SellerProduct& product : found) {
        // The search may return products that match only in part, so the code itself has to be
        // equal: a scan of 123 does not pick a product coded 1234. The first equal code wins.
        if (product.code.trimmed().toLower() == key) {
            match = product;
            break;
        }
    }
    {
        // With its signal on, clear would start a search of its own beside the one awaited below.
        const QSignalBlocker blocker(self->m_search);
        self->m_search->clear();
    }
    self->applyResults();
    co_await self->runSearch(QString());
    if (!self)
        co_return;
    if (!match) {
        self->showRed(LedgioLocalizations::fill(LedgioLocalizations::t(self->m_language,
                                                                       QStringLiteral("product_not_found")),
                                                {{QStringLiteral("{code}"), code}}));
        co_return;
    }
    // The code was awaited twice since the first check, long enough for a row to be chosen by
    // hand.
    if (!self->takeScanIntoOpenSheet(code))  // a sheet opened meanwhile
        co_await self->showAddSheet(*match);
}

// The add sheet of one product: its tier chips and price, its quantity, and
// the add button that puts the line into the cart. Each step below builds
// one part, in the order the keyboard meets them; the pieces that its
// handlers share are held here for as long as the sheet's widgets live.
class SellerSaleDetailsTab::AddSheet : public std::enable_shared_from_this<AddSheet>
{
public:
    // The initializers read m_product and not the parameter, which has been moved from. This works
    // because m_product is declared before the members that depend on it.
    AddSheet(SellerSaleDetailsTab* tab, SellerProduct product)
        : m_tab(tab),
          m_product(std::move(product)),
          m_inCartAtOpen(tab->m_cart.inCart(m_product.id)),
          m_language(tab->m_language),
          m_currency(tab->m_currency),
          m_chosen(m_product.price1)
    {
    }

    // Needs an object already owned by a shared_ptr, because the handlers made inside call
    // shared_from_this. Their copies keep the object alive as long as the widgets they are
    // connected to.
    QWidget* build(QWidget* sheet);
    // Whether the sheet put a line into the cart before it closed.
    bool added() const { return m_added; }

private:
    QString t(const char* key) const
    {
        return LedgioLocalizations::t(m_language, QStringLiteral("sale"), QString::fromLatin1(key));
    }
    void makeHeading(QWidget* sheet);
    void makePriceField(QHBoxLayout* priceRow);
    void makeAddButton();
    void makeQuantityField();
    void makeTierChips(QHBoxLayout* priceRow);
    void layOut(QHBoxLayout* priceRow);
    void watchNumbers();
    void connectAdd();
    void add();
    void focusQuantity() const;

    // Empties when the tab is destroyed, so it is tested before the cart is reached. The language
    // and the currency are copies and need no tab.
    QPointer<SellerSaleDetailsTab> m_tab;
    const SellerProduct m_product;
    // What the cart held of this product when the sheet was made. The check while typing and the
    // final add both get this same figure, so they judge from one starting point.
    const double m_inCartAtOpen;
    const QString m_language;
    const QString m_currency;
    double m_chosen;      // the price of the chosen tier, or the one typed
    bool m_custom = false;  // the price was typed
    bool m_added = false;

    // The widgets below belong to m_content through Qt's parent chain and are not deleted here.
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QLineEdit* m_priceInput = nullptr;
    QPushButton* m_add = nullptr;
    QLineEdit* m_qtyInput = nullptr;
    NumberFields* m_numbers = nullptr;
};

// The steps depend on each other: the chips write to the price field and recheck m_numbers, which
// makeQuantityField creates, while layOut and watchNumbers need both fields and the add button to
// exist.
QWidget* SellerSaleDetailsTab::AddSheet::build(QWidget* sheet)
{
    makeHeading(sheet);
    auto* priceRow = new QHBoxLayout;
    makePriceField(priceRow);
    makeAddButton();
    makeQuantityField();
    makeTierChips(priceRow);
    layOut(priceRow);
    watchNumbers();
    connectAdd();
    focusQuantity();
    return m_content;
}

// The handle, the product's name and how many are available.
void SellerSaleDetailsTab::AddSheet::makeHeading(QWidget* sheet)
{
    m_content = new QWidget(sheet);
    m_content->setObjectName(QStringLiteral("saleAddSheet"));
    m_content->setMinimumWidth(360);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(20, 8, 20, 20);
    m_column->setSpacing(10);
    AppDialog::addHandle(m_column, m_content);
    auto* name = plainLabel(isolatedText(m_product.name), m_content, QStringLiteral("sheetProductName"));
    // At the start of the reading order, whatever the name's own script.
    alignToStart(name, m_language);
    setBold(name, 2);
    m_column->addWidget(name);
    const QString available = t("available") + QStringLiteral(": ") + isolatedLtr(shownAmount(m_product.available));
    m_column->addWidget(plainLabel(available, m_content, QStringLiteral("sheetAvailable")));
}

void SellerSaleDetailsTab::AddSheet::makePriceField(QHBoxLayout* priceRow)
{
    priceRow->addWidget(plainLabel(t("price") + QStringLiteral(":  "), m_content));
    // Starts from the same price as m_chosen, so the field and the figure agree before anything is
    // chosen or typed.
    m_priceInput = new QLineEdit(formatAmount(m_product.price1, 2), m_content);
    m_priceInput->setObjectName(QStringLiteral("salePriceInput"));
    m_priceInput->setAccessibleName(t("price"));
    m_priceInput->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(m_priceInput, QStringLiteral("color: @primary; font-weight: bold;"));
    SelectAllOnFocus::install(m_priceInput);
}

void SellerSaleDetailsTab::AddSheet::makeAddButton()
{
    m_add = new QPushButton(GlyphIcon::make(QStringLiteral("🛒"), Qt::white), t("add"), m_content);
    m_add->setObjectName(QStringLiteral("saleAddButton"));
    m_add->setMinimumHeight(40);
    // In Arabic the cart and its word together at the start.
    LedgioTheme::setSheet(m_add, QStringLiteral("QPushButton { background: @primary; color: white; border: none;"
                                        " border-radius: 8px; font-weight: bold;%1 }").arg(m_language == QLatin1String("ar") ? QStringLiteral(" text-align: left; padding: 0 16px;")
                                                                        : QString()));
}

// The quantity, whose text before the keys of a scan reached it the tab
// keeps, so that a second scan of the same code counts one more.
void SellerSaleDetailsTab::AddSheet::makeQuantityField()
{
    m_qtyInput = new QLineEdit(QStringLiteral("1"), m_content);
    m_qtyInput->setObjectName(QStringLiteral("saleQtyInput"));
    m_qtyInput->setAccessibleName(t("qty"));
    SelectAllOnFocus::install(m_qtyInput);
    m_numbers = new NumberFields(m_language, m_content);
    // Shared by the tab, which reads it when a scan comes, and by the handler below, which keeps
    // it up to date.
    auto quantity = std::make_shared<SheetQuantity>();
    quantity->field = m_qtyInput;
    quantity->code = m_product.code;
    // Set before the first key, so that a scan straight after opening can be taken back to 1.
    quantity->current = m_qtyInput->text();
    QObject::connect(m_qtyInput, &QLineEdit::textChanged, m_content, [quantity](const QString& text) {
        const qint64 now = steadyMillis();
        // A pause longer than the gap begins a new burst, and the text as it stood is kept.
        // Quicker keys leave it alone: with 2 selected, a fast 6, 2, 9 ends with current at 629
        // and beforeBurst still at 2.
        if (now - quantity->changedAt > BarcodeWedgeListener::kMaxGapMs)
            quantity->beforeBurst = quantity->current;
        quantity->current = text;
        quantity->changedAt = now;
    });
    if (m_tab)
        m_tab->m_sheetQuantity = quantity;
}

// A chip for each price tier the product has; choosing one puts its price
// in the field and the keyboard back on the quantity.
void SellerSaleDetailsTab::AddSheet::makeTierChips(QHBoxLayout* priceRow)
{
    const auto chips = SellerSaleCart::tierChips(m_product);
    auto* group = ChoiceChips::group(m_content);
    for (int tier = 0; tier < 3; ++tier) {
        // A tier the product lacks gets no chip, but the others keep their numbers: with the
        // second missing, the chips read 1 and 3.
        if (!chips[std::size_t(tier)])
            continue;
        auto* chip = ChoiceChips::make(QString::number(tier + 1), LedgioTheme::colour(ColourRole::Primary), group, m_content);
        chip->setObjectName(QStringLiteral("tierChip%1").arg(tier + 1));
        chip->setAccessibleName(t("price") + QLatin1Char(' ') + QString::number(tier + 1));
        // Done before the handler is connected, so the first choice neither rewrites the price nor
        // moves the focus.
        chip->setChecked(tier == 0);
        priceRow->addWidget(chip);
        // Chosen by a click, a key or a screen reader alike.
        QObject::connect(chip, &QAbstractButton::toggled, m_content, [sheet = shared_from_this(), tier](bool on) {
            // A chip that loses the choice toggles as well; only the one turned on sets the price.
            if (!on)
                return;
            sheet->m_chosen = SellerSaleCart::tierPrice(sheet->m_product, tier);
            sheet->m_custom = false;
            {
                // The number checks do not hear this change, so they are run by hand below, once
                // the text and m_chosen both hold the new price.
                const QSignalBlocker blocker(sheet->m_priceInput);
                sheet->m_priceInput->setText(formatAmount(sheet->m_chosen, 2));
            }
            // The check of the whole line reads m_chosen, so a new tier can raise or clear a
            // problem although the quantity has not changed.
            sheet->m_numbers->recheck();
            sheet->focusQuantity();
        });
    }
}

void SellerSaleDetailsTab::AddSheet::layOut(QHBoxLayout* priceRow)
{
    priceRow->addLayout(FieldProblem::wrap(m_priceInput), 1);
    // Aligned to the top to stay level with the price when a reason opens under the field.
    priceRow->addWidget(plainLabel(m_currency, m_content), 0, Qt::AlignTop);
    m_column->addLayout(priceRow);

    m_column->addWidget(plainLabel(t("qty"), m_content));
    m_column->addLayout(FieldProblem::wrap(m_qtyInput));
    m_column->addWidget(m_add);
    // The add button was created before the quantity field, and Qt by default tabs in order of
    // creation, so the way from price to quantity to button is set here.
    QWidget::setTabOrder(m_priceInput, m_qtyInput);
    QWidget::setTabOrder(m_qtyInput, m_add);
}

// While the price, the quantity or the line they make is refused, its
// reason shows under its field and nothing can be added. Quantities are
// whole units, or fractions of a unit for a product sold by weight, volume
// or length (2.5 kg): a quantity that is not one (1.5 pieces, a letter) is
// refused with its reason rather than cut or guessed. A blank quantity adds
// one unit.
void SellerSaleDetailsTab::AddSheet::watchNumbers()
{
    // A typed price is taken whole or not at all.
    QObject::connect(m_priceInput, &QLineEdit::textEdited, m_content, [sheet = shared_from_this()](const QString& text) {
        // textEdited comes only from the user's own edits and not from setText, so a price put in
        // by a chip is not taken for a typed one.
        sheet->m_custom = true;
        // A text that is no price leaves the last good figure in m_chosen; add reads the field
        // again and does not fall back on that figure.
        if (const auto typed = SellerSaleCart::typedPrice(text))
            sheet->m_chosen = *typed;
    });
    // Zero is accepted as a price, while an emptied field is refused and not read as zero.
    m_numbers->watch(m_priceInput, NumberField::NonNegative, NumberFields::Blank::Refused);
    if (m_product.fractional)
        m_numbers->watch(m_qtyInput, NumberField::Positive);
    else
        m_numbers->watchCount(m_qtyInput, NumberField::NonNegative);
    // Judges the line as a whole against the cart, which neither field can do alone: quantity,
    // price and what the cart already held all count. The reason shows under the quantity. Without
    // a tab there is no cart to ask, so no problem is reported.
    m_numbers->watchMade(m_qtyInput, [sheet = shared_from_this()] {
        if (!sheet->m_tab)
            return NumberProblem::None;
        return sheet->m_tab->m_cart.addProblem(sheet->m_product, sheet->m_inCartAtOpen,
                                               SellerSaleCart::typedQuantity(sheet->m_qtyInput->text(),
                                                                             sheet->m_product.fractional),
                                               sheet->m_chosen);
    });
    m_numbers->guard(m_add);
}

void SellerSaleDetailsTab::AddSheet::connectAdd()
{
    QObject::connect(m_add, &QPushButton::clicked, m_content, [sheet = shared_from_this()] { sheet->add(); });
    // Return adds from either field, as the add button does while it is offered.
    const auto addIfOffered = [add = m_add] {
        if (add->isEnabled())
            add->click();
    };
    QObject::connect(m_qtyInput, &QLineEdit::returnPressed, m_add, addIfOffered);
    QObject::connect(m_priceInput, &QLineEdit::returnPressed, m_add, addIfOffered);
}

// Puts the line into the cart and closes the sheet only when the cart took it. After any other
// outcome the sheet stays open with its entries, so that they can be corrected.
void SellerSaleDetailsTab::AddSheet::add()
{
    if (!m_tab)
        return;
    // A price that was not typed comes from the tier itself and not from the field, whose text has
    // been through formatting.
    double price = m_chosen;
    if (m_custom) {
        const auto typed = SellerSaleCart::typedPrice(m_priceInput->text());
        if (!typed)
            return;
        price = *typed;
    }
    // The cart gets the quantity as text and decides again for itself, whatever the checks in the
    // sheet have shown.
    switch (m_tab->m_cart.add(m_product, m_inCartAtOpen, m_qtyInput->text(), price)) {
    case SellerSaleCart::AddOutcome::Ignored:
        return;
    case SellerSaleCart::AddOutcome::OutOfStock:
        m_tab->showRed(m_tab->t(QStringLiteral("out_of_stock")));
        return;
    case SellerSaleCart::AddOutcome::TooLarge:
        m_tab->showRed(numberProblemText(NumberProblem::TooLarge, m_language));
        return;
    case SellerSaleCart::AddOutcome::Added:
        // Set before the route closes, since showAddSheet asks added() as soon as it resumes.
        m_added = true;
        m_tab->refreshCart();
        Navigator::closeRoute(m_content);
        return;
    }
}

void SellerSaleDetailsTab::AddSheet::focusQuantity() const
{
    QLineEdit* qtyInput = m_qtyInput;
    // Waits for the event loop: while build runs the field is not on screen yet, and after a chip
    // is clicked the focus would still have to leave the chip. With the field as context, the call
    // is dropped if the field is destroyed first.
    QTimer::singleShot(0, qtyInput, [qtyInput] {
        qtyInput->setFocus();
        qtyInput->selectAll();
    });
}

// Opens the add sheet, waits for it to close and then readies the tab for the next product. A
// product that the cart refuses a sheet for brings only the red notice.
QCoro::Task<> SellerSaleDetailsTab::showAddSheet(SellerProduct product)
{
    QPointer<SellerSaleDetailsTab> self(this);
    if (!m_cart.canOpenSheet(product)) {
        showRed(t(QStringLiteral("out_of_stock")));
        co_return;
    }
    // Held in the frame until the coroutine ends; it marks a sheet as open, which is what
    // takeScanIntoOpenSheet asks about.
    const auto sheetOpen = m_sheets.opened();
    // Has to be a shared_ptr for shared_from_this to work. This copy also keeps the object
    // readable after the sheet's widgets are gone.
    const auto sheet = std::make_shared<AddSheet>(this, std::move(product));
    co_await showAdaptiveSheet(this, [sheet](QWidget* host) { return sheet->build(host); });
    if (!self)
        co_return;
    // The quantity field belonged to the closed sheet, so a later scan must no longer find it.
    self->m_sheetQuantity.reset();
    // Only a line that was added clears the search. After a cancelled sheet the text and its
    // results stay, so another product can be picked from them.
    if (sheet->added()) {
        {
            const QSignalBlocker blocker(self->m_search);
            self->m_search->clear();
        }
        self->applyResults();
        co_await self->runSearch(QString());
    }
    // Tested again because the search above was another await. The focus goes back to the search,
    // ready for the next product.
    if (self)
        self->m_search->setFocus();
}

// Throws away the rows and builds them anew from m_cart, so whoever changes the cart must call
// this afterwards for the screen and the listeners of cartChanged to follow.
void SellerSaleDetailsTab::refreshCart()
{
    emptyLayout(m_cartRows, 1);
    const auto& lines = m_cart.lines();
    m_cartStack->setCurrentIndex(lines.empty() ? 0 : 1);
    QWidget* rowsParent = m_cartRows->parentWidget();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SellerSaleLine& line = lines[i];
        auto* card = new QFrame(rowsParent);
        card->setObjectName(QStringLiteral("cartLine"));
        LedgioTheme::setSheet(card, QStringLiteral("QFrame#cartLine { background: @card; border: 1px solid @divider;"
                                           " border-radius: 10px; }"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 6, 8, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        // The name at the start side, whatever its script; a long one ends in an ellipsis.
        auto* name = new ElidedLabel(isolatedText(line.name), card);
        name->setObjectName(QStringLiteral("lineName"));
        QFont font = name->font();
        font.setWeight(QFont::DemiBold);
        name->setFont(font);
        texts->addWidget(name);
        // Code and price in the order of the page.
        QString sub = m_language == QLatin1String("ar") ? QStringLiteral("\u200F") : QString();
        // A line with a code reads "A1 • price"; one without shows the price alone, with no stray
        // dot.
        sub += line.code.isEmpty() ? QString() : isolatedText(line.code) + QStringLiteral(" • ");
        sub += isolatedLtr(shownMoney(line.unitPrice, m_currency));
        auto* subLabel = plainLabel(sub, card, QStringLiteral("lineSub"));
        alignToStart(subLabel, m_language);
        LedgioTheme::setSheet(subLabel, QStringLiteral("color: @mutedText; font-size: 11px;"));
        texts->addWidget(subLabel);
        row->addLayout(texts, 1);
        // Copied for the handlers, because line refers into the cart's own list and is good only
        // during this loop.
        const QString productId = line.productId;
        // Finds the line when a button is pressed, not when the row is built. After the first of
        // three lines goes, the third stands at 1 and no longer at 2, and a stored position would
        // change the wrong one. A product no longer in the cart gives no position, and the press
        // does nothing.
        auto positionOf = [this, productId]() -> std::optional<std::size_t> {
            const auto& current = m_cart.lines();
            for (std::size_t at = 0; at < current.size(); ++at)
                if (current[at].productId == productId)
                    return at;
            return std::nullopt;
        };
        // Each button says, in the chosen language, which line it changes.
        const QList<QPair<QString, QString>> lineName{{QStringLiteral("{name}"), line.name}};
        auto* minus = iconButton(QStringLiteral("−"), LedgioTheme::rgb(ColourRole::MutedText),
                                 LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QStringLiteral("fewer_of")), lineName),
                                 QStringLiteral("lineMinus"), card);
        row->addWidget(minus);
        auto* qty = plainLabel(isolatedLtr(shownAmount(line.qty)), card, QStringLiteral("lineQty"));
        qty->setMinimumWidth(28);
        qty->setAlignment(Qt::AlignCenter);
        row->addWidget(qty);
        auto* plus = iconButton(QStringLiteral("+"), LedgioTheme::rgb(ColourRole::Primary),
                                LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QStringLiteral("more_of")), lineName),
                                QStringLiteral("linePlus"), card);
        row->addWidget(plus);
        auto* total = plainLabel(isolatedLtr(shownMoney(line.total(), m_currency)), card,
                                 QStringLiteral("lineTotal"));
        total->setMinimumWidth(90);
        // At the line's end in either direction, whatever the figure's own.
        alignAtEnd(total, m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        LedgioTheme::setSheet(total, QStringLiteral("color: @primary; font-weight: bold;"));
        row->addWidget(total);
        auto* bin = iconButton(QStringLiteral("🗑"), LedgioTheme::rgb(ColourRole::Danger),
                               LedgioLocalizations::fill(LedgioLocalizations::t(m_language, QStringLiteral("delete_named")), lineName),
                               QStringLiteral("lineDelete"), card);
        row->addWidget(bin);
        connect(minus, &QToolButton::clicked, this, [this, positionOf] {
            if (const auto at = positionOf()) {
                m_cart.decrease(*at);
                // The refresh clears away the very row whose button is being pressed, so it waits
                // until the click has been fully handled.
                QTimer::singleShot(0, this, &SellerSaleDetailsTab::refreshCart);
            }
        });
        connect(plus, &QToolButton::clicked, this, [this, positionOf] {
            // When increase returns false the rows are left as they are.
            if (const auto at = positionOf(); at && m_cart.increase(*at))
                QTimer::singleShot(0, this, &SellerSaleDetailsTab::refreshCart);
        });
        connect(bin, &QToolButton::clicked, this, [this, positionOf] {
            if (const auto at = positionOf())
                detached(confirmRemoveLine(*at));
        });
        // The last place belongs to the stretch. The first card goes in at 0 and the next at 1, so
        // the cards keep the cart's order.
        m_cartRows->insertWidget(m_cartRows->count() - 1, card);
    }
    Q_EMIT cartChanged();
}

// Asks before a line is removed. The position is trusted only until the question opens; from then
// on the product's id stands for the line.
QCoro::Task<> SellerSaleDetailsTab::confirmRemoveLine(std::size_t position)
{
    if (position >= m_cart.lines().size())
        co_return;
    QPointer<SellerSaleDetailsTab> self(this);
    // Everything the question needs is copied before the await, so the sheet's builder uses
    // neither the tab nor the cart.
    const QString productId = m_cart.lines()[position].productId;
    const QString question = t(QStringLiteral("remove_item_q")) + QLatin1Char('\n')
                             + isolatedText(m_cart.lines()[position].name);
    const QString cancelText = t(QStringLiteral("cancel"));
    const QString deleteText = t(QStringLiteral("delete"));
    // Marks the question as an open sheet too: a code scanned meanwhile gets the red notice and
    // opens nothing over it.
    const auto sheetOpen = m_sheets.opened();
    const auto answer = co_await showAdaptiveSheet<bool>(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("removeLineQuestion"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 16, 24, 16);
        auto* icon = new QLabel(content);
        icon->setPixmap(GlyphIcon::make(QStringLiteral("🗑"), LedgioTheme::colour(ColourRole::Danger)).pixmap(44, 44));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto* text = plainLabel(question, content, QStringLiteral("removeLineText"));
        text->setAlignment(Qt::AlignCenter);
        wrapWithin(text);
        column->addWidget(text);
        auto* buttons = new QHBoxLayout;
        auto* cancel = new QPushButton(cancelText, content);
        cancel->setObjectName(QStringLiteral("removeLineCancel"));
        auto* remove = new QPushButton(deleteText, content);
        remove->setObjectName(QStringLiteral("removeLineDelete"));
        LedgioTheme::setSheet(remove, QStringLiteral("QPushButton { background: @danger; color: white; border: none;"
                                             " border-radius: 6px; padding: 6px 16px; }"));
        buttons->addWidget(cancel);
        buttons->addWidget(remove);
        column->addLayout(buttons);
        // Closes without a value, which the test after the await treats as a no.
        QObject::connect(cancel, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
        QObject::connect(remove, &QPushButton::clicked, content,
                         [content] { Navigator::closeRoute(content, QVariant(true)); });
        return content;
    });
    // Only the delete button answers true; with any other ending the cart stays untouched.
    if (!self || !answer || !*answer)
        co_return;
    // The line is found again by its product: the cart may have changed meanwhile.
    const auto& lines = self->m_cart.lines();
    for (std::size_t at = 0; at < lines.size(); ++at) {
        if (lines[at].productId == productId) {
            self->m_cart.remove(at);
            break;
        }
    }
    // Runs even when the product had already left the cart, so the rows match the cart in either
    // case.
    self->refreshCart();
}

// Looks only in the "sale" group. Words kept outside it, such as scan_barcode or
// product_not_found, are fetched from LedgioLocalizations directly.
QString SellerSaleDetailsTab::t(const QString& key) const
{
    return LedgioLocalizations::t(m_language, QStringLiteral("sale"), key);
}

// Goes through the callback from the constructor, so whoever made the tab decides where the notice
// appears.
void SellerSaleDetailsTab::showRed(const QString& text)
{
    m_say(text, SnackBar::kFailure);
}

}  // namespace ledgio
