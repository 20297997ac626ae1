#include "seller/screens/seller_sale_dialog.h"
#include "kit/plain_label.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "kit/barcode_scanner_page.h"
#include "kit/barcode_wedge_listener.h"
#include "kit/chevron_label.h"
#include "kit/choice_chips.h"
#include "kit/desktop_layout.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/select_all_on_focus.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"
#include "seller/seller_product_results_model.h"
#include "seller/seller_sale_payment.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

namespace ledgio {

namespace {

QString colourName(QRgb colour)
{
    return QColor(colour).name();
}

void setBold(QLabel* label, int grow = 0)
{
    QFont font = label->font();
    font.setBold(true);
    if (grow)
        font.setPointSize(font.pointSize() + grow);
    label->setFont(font);
}

QToolButton* iconButton(const QString& glyph, QRgb colour, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(GlyphIcon::make(glyph, QColor(colour)));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A chip of the payment tab: tinted in its colour while chosen, grey otherwise.
void paintChip(QPushButton* chip, QRgb colour, bool chosen)
{
    const QColor c(colour);
    QColor tint = c;
    tint.setAlpha(30);
    chip->setStyleSheet(
        chosen ? QStringLiteral("QPushButton { background: rgba(%1,%2,%3,30); border: 2px solid %4; border-radius: 10px;"
                                " color: %4; font-weight: bold; padding: 8px 12px; }")
                     .arg(c.red())
                     .arg(c.green())
                     .arg(c.blue())
                     .arg(c.name())
               : QStringLiteral("QPushButton { background: #F5F5F5; border: 1px solid #E0E0E0; border-radius: 10px;"
                                " color: #757575; padding: 8px 12px; }"));
    chip->setIcon(GlyphIcon::make(chip->property("glyph").toString(), chosen ? c : QColor(LedgioTheme::kGrey)));
    chip->setChecked(chosen);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

void clearRows(QVBoxLayout* rows)
{
    // Every row but the closing stretch.
    while (rows->count() > 1) {
        QLayoutItem* item = rows->takeAt(0);
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

}  // namespace

SellerSaleDialog::SellerSaleDialog(std::shared_ptr<SellerDataSource> source, QString sellerId, QString sellerName,
                                   QString language, QString currency, Changed onChange, Turns* turns,
                                   QWidget* parent)
    : QWidget(parent),
      m_source(std::move(source)),
      m_sellerId(std::move(sellerId)),
      m_sellerName(std::move(sellerName)),
      m_language(std::move(language)),
      m_currency(std::move(currency)),
      m_onChange(std::move(onChange)),
      m_sales(m_source, turns)
{
    setObjectName(QStringLiteral("sellerSaleDialog"));
    setAccessibleName(t(QStringLiteral("title")));
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QWidget;
    QPointer<SellerSaleDialog> self(this);
    m_wedge = new BarcodeWedgeListener(frame, [self](const QString& code) {
        if (self)
            detached(self->handleScannedCode(code));
    }, this);
    outer->addWidget(m_wedge);

    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(8);
    auto* title = plainLabel(t(QStringLiteral("title")), frame, QStringLiteral("saleTitle"));
    setBold(title, 3);
    column->addWidget(title);

    m_tabs = new QTabWidget(frame);
    m_tabs->setObjectName(QStringLiteral("saleTabs"));
    m_tabs->setAccessibleName(t(QStringLiteral("title")));
    m_tabs->tabBar()->setUsesScrollButtons(true);
    // A light page under light tabs: the teal of filled buttons would hide the search's scan icon.
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabWidget::pane { background: palette(base); border: 1px solid #E0E0E0; border-radius: 8px; }"
        " QTabBar::tab { background: #EEEEEE; color: #424242; padding: 6px 14px; border-top-left-radius: 8px;"
        " border-top-right-radius: 8px; margin: 0 2px; }"
        " QTabBar::tab:selected { background: palette(base); color: %1; font-weight: bold; }")
                              .arg(QColor(LedgioTheme::kTealDeep).name()));
    m_tabs->addTab(buildDetailsTab(), t(QStringLiteral("tab_details")));
    m_tabs->addTab(buildPayTab(), t(QStringLiteral("tab_pay")));
    m_tabs->addTab(buildReturnTab(), t(QStringLiteral("tab_return")));
    m_tabs->addTab(buildNoteTab(), t(QStringLiteral("tab_note")));
    column->addWidget(m_tabs, 1);
    column->addWidget(buildBottomBar());

    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_tabs->widget(index) == m_returnStack)
            detached(loadInvoices());
    });

    refreshCart();
    // Every product is at hand from the start; the box shows once text is typed.
    detached(runSearch(QString()));
}

SellerSaleDialog::~SellerSaleDialog() = default;

class SellerSaleDialog::SheetOpen
{
public:
    explicit SheetOpen(SellerSaleDialog* dialog)
        : m_dialog(dialog)
    {
        ++dialog->m_sheetsOpen;
    }
    ~SheetOpen()
    {
        if (m_dialog)
            --m_dialog->m_sheetsOpen;
    }
    SheetOpen(const SheetOpen&) = delete;
    SheetOpen& operator=(const SheetOpen&) = delete;

private:
    QPointer<SellerSaleDialog> m_dialog;
};

namespace {

qint64 steadyMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool SellerSaleDialog::takeScanIntoOpenSheet(const QString& code)
{
    if (m_sheetsOpen == 0)
        return false;
    const auto quantity = m_sheetQuantity;
    if (quantity && quantity->field) {
        // Keys of the scan that reached the quantity are taken back.
        QString settled = quantity->current;
        if (steadyMillis() - quantity->changedAt <= 3 * BarcodeWedgeListener::kMaxGapMs)
            settled = quantity->beforeBurst;
        const QString key = code.trimmed().toLower();
        if (!key.isEmpty() && quantity->code.trimmed().toLower() == key) {
            const TypedNumber typed = readTypedNumber(settled);
            const double now = settled.trimmed().isEmpty() || !typed.value ? 1.0 : *typed.value;
            settled = QString::number(std::min<qint64>(static_cast<qint64>(now) + 1, 999'999'999));
        } else {
            showRed(t(QStringLiteral("scan_sheet_open")));
        }
        const QSignalBlocker blocker(quantity->field.data());
        quantity->field->setText(settled);
        quantity->current = settled;
        quantity->beforeBurst = settled;
        quantity->changedAt = -1'000'000;  // the next key starts afresh
        quantity->field->selectAll();
        return true;
    }
    showRed(t(QStringLiteral("scan_sheet_open")));
    return true;
}

QCoro::Task<> SellerSaleDialog::show(QWidget* context, QString currency, std::shared_ptr<SellerDataSource> source,
                                     QString language, Changed onChange, QString sellerId, QString sellerName,
                                     Turns* turns)
{
    auto* dialog = new SellerSaleDialog(std::move(source), std::move(sellerId), std::move(sellerName),
                                        std::move(language), std::move(currency), std::move(onChange), turns);
    QPointer<QLineEdit> search = dialog->m_search;
    auto shown = DesktopLayout::showModulePopup(context, dialog);
    // The popup is open now: the first keys typed go to the search.
    if (search)
        search->setFocus(Qt::OtherFocusReason);
    co_await std::move(shown);
}

QString SellerSaleDialog::t(const QString& key) const
{
    return LedgioLocalizations::t(m_language, QStringLiteral("sale"), key);
}

// --- frame -------------------------------------------------------------------

QWidget* SellerSaleDialog::buildBottomBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("saleBottomBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 8, 0, 0);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    auto* caption = plainLabel(t(QStringLiteral("total")), bar, QStringLiteral("totalCaption"));
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(colourName(LedgioTheme::kGreyText)));
    figures->addWidget(caption);
    m_totalLabel = plainLabel(QString(), bar, QStringLiteral("saleTotal"));
    m_totalLabel->setStyleSheet(
        QStringLiteral("color: %1; font-size: 24px; font-weight: bold;").arg(colourName(LedgioTheme::kTeal)));
    figures->addWidget(m_totalLabel);
    row->addLayout(figures);
    row->addStretch();
    m_saveButton = new QPushButton(GlyphIcon::make(QStringLiteral("✓"), Qt::white), t(QStringLiteral("save")), bar);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setMinimumHeight(44);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; padding: 0 20px;"
                       " font-weight: bold; } QPushButton:disabled { background: #80C4BD; }")
            .arg(colourName(LedgioTheme::kTeal)));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { detached(save()); });
    row->addWidget(m_saveButton);
    return bar;
}

void SellerSaleDialog::showError(const QString& text)
{
    SnackBar bar;
    bar.message = text;
    showAppSnack(this, bar);
}

void SellerSaleDialog::showRed(const QString& text)
{
    showAppSnack(this, SnackBar::coloured(text, SnackBar::kFailure));
}

// --- details: search, results, cart ------------------------------------------------

QWidget* SellerSaleDialog::buildDetailsTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("detailsTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 10, 4, 4);
    column->setSpacing(8);

    auto* searchRow = new QHBoxLayout;
    m_search = new QLineEdit(tab);
    m_search->setObjectName(QStringLiteral("saleSearch"));
    m_search->setPlaceholderText(t(QStringLiteral("search")));
    m_search->setAccessibleName(t(QStringLiteral("search")));
    m_search->addAction(GlyphIcon::make(QStringLiteral("🔍"), QColor(LedgioTheme::kGreyText)),
                        QLineEdit::LeadingPosition)
        ->setText(t(QStringLiteral("search")));
    m_search->setMinimumHeight(36);
    searchRow->addWidget(m_search, 1);
    auto* scan = iconButton(QStringLiteral("⌁"), LedgioTheme::kTeal,
                            LedgioLocalizations::t(m_language, QStringLiteral("scan_barcode")),
                            QStringLiteral("scanButton"), tab);
    searchRow->addWidget(scan);
    column->addLayout(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        applyResults();
        detached(runSearch(text));
    });
    connect(scan, &QToolButton::clicked, this, [this] { detached(scanCode()); });

    m_resultsBox = new QFrame(tab);
    m_resultsBox->setObjectName(QStringLiteral("resultsBox"));
    // A light shadow drawn by the border: a graphics effect would leave
    // traces behind while the box grows and shrinks under the popup.
    m_resultsBox->setStyleSheet(QStringLiteral("QFrame#resultsBox { background: white; border: 1px solid #E6E9EB;"
                                               " border-bottom: 2px solid #D5DADD; border-radius: 8px; }"));
    m_resultsBox->setMaximumHeight(240);
    auto* boxColumn = new QVBoxLayout(m_resultsBox);
    boxColumn->setContentsMargins(4, 4, 4, 4);
    m_noProducts = plainLabel(t(QStringLiteral("no_products")), m_resultsBox, QStringLiteral("noProducts"));
    m_noProducts->setStyleSheet(QStringLiteral("color: %1; padding: 8px;").arg(colourName(LedgioTheme::kGreyText)));
    boxColumn->addWidget(m_noProducts);
    m_results = new SellerProductResultsModel(t(QStringLiteral("available")), m_currency, this);
    m_results->setIcons(GlyphIcon::make(QStringLiteral("⊕"), QColor(LedgioTheme::kTeal)),
                        GlyphIcon::make(QStringLiteral("⊘"), QColor(LedgioTheme::kRed)));
    m_resultsView = new QListView(m_resultsBox);
    m_resultsView->setObjectName(QStringLiteral("saleResults"));
    m_resultsView->setModel(m_results);
    m_resultsView->setFrameShape(QFrame::NoFrame);
    m_resultsView->setIconSize(QSize(22, 22));
    m_resultsView->setUniformItemSizes(true);
    m_resultsView->setAccessibleName(t(QStringLiteral("search")));
    boxColumn->addWidget(m_resultsView);
    column->addWidget(m_resultsBox);
    auto open = [this](const QModelIndex& index) {
        const SellerProduct* product = m_results->productAt(index.row());
        if (product && SellerProductResultsModel::choosable(*product))
            detached(showAddSheet(*product));
    };
    connect(m_resultsView, &QListView::clicked, this, open);
    connect(m_resultsView, &QListView::activated, this, open);

    column->addWidget(divider(tab));

    m_cartStack = new QStackedWidget(tab);
    auto* empty = plainLabel(t(QStringLiteral("empty_cart")), m_cartStack, QStringLiteral("emptyCart"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(colourName(LedgioTheme::kGrey)));
    m_cartStack->addWidget(empty);
    auto* scroll = new QScrollArea(m_cartStack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    m_cartRows = new QVBoxLayout(rows);
    m_cartRows->setContentsMargins(0, 0, 0, 0);
    m_cartRows->setSpacing(6);
    m_cartRows->addStretch();
    scroll->setWidget(rows);
    m_cartStack->addWidget(scroll);
    column->addWidget(m_cartStack, 1);
    applyResults();
    return tab;
}

QCoro::Task<> SellerSaleDialog::runSearch(QString text)
{
    QPointer<SellerSaleDialog> self(this);
    m_latestQuery = text;
    const auto source = m_source;
    std::vector<SellerProduct> found;
    try {
        found = co_await source->searchProducts(text);
    } catch (...) {
        // A failed search leaves the list as it was.
        co_return;
    }
    // An answer to an earlier keystroke is dropped: the list always matches
    // the text in the field.
    if (!self || text != self->m_latestQuery)
        co_return;
    self->m_results->setProducts(std::move(found));
    self->m_hasResults = true;
    self->applyResults();
}

void SellerSaleDialog::applyResults()
{
    const bool typed = !m_search->text().trimmed().isEmpty();
    m_resultsBox->setVisible(typed);
    const bool none = m_results->rowCount() == 0;
    m_noProducts->setVisible(none);
    m_resultsView->setVisible(!none);
    if (!none) {
        const int rowHeight = std::max(m_resultsView->sizeHintForRow(0), 20);
        m_resultsView->setFixedHeight(std::min(m_results->rowCount() * rowHeight + 4, 228));
    }
}

QCoro::Task<> SellerSaleDialog::scanCode()
{
    QPointer<SellerSaleDialog> self(this);
    const auto code = co_await BarcodeScannerPage::open(this, m_language);
    if (self && code && !code->isEmpty())
        co_await self->handleScannedCode(*code);
}

QCoro::Task<> SellerSaleDialog::handleScannedCode(QString code)
{
    if (takeScanIntoOpenSheet(code))
        co_return;
    QPointer<SellerSaleDialog> self(this);
    const auto source = m_source;
    std::vector<SellerProduct> found;
    try {
        found = co_await source->searchProducts(code);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    const QString key = code.trimmed().toLower();
    std::optional<SellerProduct> match;
    for (const SellerProduct& product : found) {
        if (product.code.trimmed().toLower() == key) {
            match = product;
            break;
        }
    }
    {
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
    if (!self->takeScanIntoOpenSheet(code))  // a sheet opened meanwhile
        co_await self->showAddSheet(*match);
}

QCoro::Task<> SellerSaleDialog::showAddSheet(SellerProduct product)
{
    QPointer<SellerSaleDialog> self(this);
    if (!m_cart.canOpenSheet(product)) {
        showRed(t(QStringLiteral("out_of_stock")));
        co_return;
    }
    const SheetOpen sheetOpen(this);
    const double inCartAtOpen = m_cart.inCart(product.id);
    struct SheetState
    {
        double chosen = 0.0;
        bool custom = false;
    };
    auto state = std::make_shared<SheetState>();
    state->chosen = product.price1;
    const auto chips = SellerSaleCart::tierChips(product);
    const QString currency = m_currency;
    const QString availableText = t(QStringLiteral("available")) + QStringLiteral(": ")
                                  + isolatedLtr(formatAmount(product.available, 0));
    const QString priceText = t(QStringLiteral("price")) + QStringLiteral(":  ");
    const QString qtyText = t(QStringLiteral("qty"));
    const QString addText = t(QStringLiteral("add"));
    const QString language = m_language;

    bool added = false;
    auto addedFlag = std::make_shared<bool>(false);
    co_await showAdaptiveSheet(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("saleAddSheet"));
        content->setMinimumWidth(360);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 8, 20, 20);
        column->setSpacing(10);
        auto* handle = new QFrame(content);
        handle->setFixedSize(40, 4);
        handle->setStyleSheet(QStringLiteral("background: #CFD8DC; border-radius: 2px;"));
        column->addWidget(handle, 0, Qt::AlignHCenter);
        auto* name = plainLabel(isolatedText(product.name), content, QStringLiteral("sheetProductName"));
        // At the start of the reading order, whatever the name's own script.
        name->setAlignment((language == QLatin1String("ar") ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                           Qt::AlignVCenter);
        setBold(name, 2);
        column->addWidget(name);
        column->addWidget(plainLabel(availableText, content, QStringLiteral("sheetAvailable")));

        auto* priceRow = new QHBoxLayout;
        priceRow->addWidget(plainLabel(priceText, content));
        auto* priceInput = new QLineEdit(formatAmount(product.price1, 2), content);
        priceInput->setObjectName(QStringLiteral("salePriceInput"));
        priceInput->setAccessibleName(t(QStringLiteral("price")));
        priceInput->setAlignment(Qt::AlignCenter);
        priceInput->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colourName(LedgioTheme::kTeal)));
        SelectAllOnFocus::install(priceInput);
        auto* add = new QPushButton(GlyphIcon::make(QStringLiteral("🛒"), Qt::white), addText, content);
        add->setObjectName(QStringLiteral("saleAddButton"));
        add->setMinimumHeight(40);
        add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                          " border-radius: 8px; font-weight: bold; }")
                               .arg(colourName(LedgioTheme::kTeal)));
        auto* priceProblem = plainLabel(QString(), content, QStringLiteral("salePriceProblem"));
        priceProblem->setWordWrap(true);
        priceProblem->setStyleSheet(QStringLiteral("color: %1;").arg(colourName(LedgioTheme::kRedText)));
        priceProblem->hide();
        auto* qtyInput = new QLineEdit(QStringLiteral("1"), content);
        qtyInput->setObjectName(QStringLiteral("saleQtyInput"));
        qtyInput->setAccessibleName(qtyText);
        // Digits only, in any of the app's digit sets: quantities are whole.
        qtyInput->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]{0,9}")), qtyInput));
        SelectAllOnFocus::install(qtyInput);
        auto quantity = std::make_shared<SheetQuantity>();
        quantity->field = qtyInput;
        quantity->code = product.code;
        quantity->current = qtyInput->text();
        QObject::connect(qtyInput, &QLineEdit::textChanged, content, [quantity](const QString& text) {
            const qint64 now = steadyMillis();
            if (now - quantity->changedAt > BarcodeWedgeListener::kMaxGapMs)
                quantity->beforeBurst = quantity->current;
            quantity->current = text;
            quantity->changedAt = now;
        });
        if (self)
            self->m_sheetQuantity = quantity;
        auto focusQuantity = [qtyInput] {
            QTimer::singleShot(0, qtyInput, [qtyInput] {
                qtyInput->setFocus();
                qtyInput->selectAll();
            });
        };
        auto* group = ChoiceChips::group(content);
        for (int tier = 0; tier < 3; ++tier) {
            if (!chips[std::size_t(tier)])
                continue;
            auto* chip = ChoiceChips::make(QString::number(tier + 1), QColor(LedgioTheme::kTeal), group, content);
            chip->setObjectName(QStringLiteral("tierChip%1").arg(tier + 1));
            chip->setAccessibleName(t(QStringLiteral("price")) + QLatin1Char(' ') + QString::number(tier + 1));
            chip->setChecked(tier == 0);
            priceRow->addWidget(chip);
            // Chosen by a click, a key or a screen reader alike.
            QObject::connect(chip, &QRadioButton::toggled, content, [=](bool on) {
                if (!on)
                    return;
                state->chosen = SellerSaleCart::tierPrice(product, tier);
                state->custom = false;
                const QSignalBlocker blocker(priceInput);
                priceInput->setText(formatAmount(state->chosen, 2));
                priceProblem->hide();
                add->setEnabled(true);
                focusQuantity();
            });
        }
        priceRow->addWidget(priceInput, 1);
        priceRow->addWidget(plainLabel(currency, content));
        column->addLayout(priceRow);
        column->addWidget(priceProblem);

        column->addWidget(plainLabel(qtyText, content));
        column->addWidget(qtyInput);
        column->addWidget(add);
        QWidget::setTabOrder(priceInput, qtyInput);
        QWidget::setTabOrder(qtyInput, add);
        // A typed price is taken whole or not at all: while it is refused its
        // reason shows under it and nothing can be added.
        QObject::connect(priceInput, &QLineEdit::textEdited, content, [state, priceProblem, add, language](const QString& text) {
            state->custom = true;
            const TypedNumber typed = readTypedNumber(text, NumberField::NonNegative);
            priceProblem->setText(numberProblemText(typed.problem, language));
            priceProblem->setVisible(!typed.value);
            add->setEnabled(typed.value.has_value());
            if (typed.value)
                state->chosen = *typed.value;
        });
        QObject::connect(add, &QPushButton::clicked, content, [=] {
            if (!self)
                return;
            double price = state->chosen;
            if (state->custom) {
                const auto typed = SellerSaleCart::typedPrice(priceInput->text());
                if (!typed)
                    return;
                price = *typed;
            }
            switch (self->m_cart.add(product, inCartAtOpen, qtyInput->text(), price)) {
            case SellerSaleCart::AddOutcome::Ignored:
                return;
            case SellerSaleCart::AddOutcome::OutOfStock:
                self->showRed(self->t(QStringLiteral("out_of_stock")));
                return;
            case SellerSaleCart::AddOutcome::TooLarge:
                self->showRed(numberProblemText(NumberProblem::TooLarge, language));
                return;
            case SellerSaleCart::AddOutcome::Added:
                *addedFlag = true;
                self->refreshCart();
                Navigator::closeRoute(content);
                return;
            }
        });
        QObject::connect(qtyInput, &QLineEdit::returnPressed, add, &QPushButton::click);
        focusQuantity();
        return content;
    });
    added = *addedFlag;
    if (!self)
        co_return;
    self->m_sheetQuantity.reset();
    if (added) {
        {
            const QSignalBlocker blocker(self->m_search);
            self->m_search->clear();
        }
        self->applyResults();
        co_await self->runSearch(QString());
    }
    if (self)
        self->m_search->setFocus();
}

void SellerSaleDialog::refreshCart()
{
    clearRows(m_cartRows);
    const auto& lines = m_cart.lines();
    m_cartStack->setCurrentIndex(lines.empty() ? 0 : 1);
    QWidget* rowsParent = m_cartRows->parentWidget();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SellerSaleLine& line = lines[i];
        auto* card = new QFrame(rowsParent);
        card->setObjectName(QStringLiteral("cartLine"));
        card->setStyleSheet(QStringLiteral("QFrame#cartLine { background: white; border: 1px solid #ECEFF1;"
                                           " border-radius: 10px; }"));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 6, 8, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = plainLabel(isolatedText(line.name), card, QStringLiteral("lineName"));
        QFont font = name->font();
        font.setWeight(QFont::DemiBold);
        name->setFont(font);
        texts->addWidget(name);
        QString sub = line.code.isEmpty() ? QString() : isolatedText(line.code) + QStringLiteral(" • ");
        sub += isolatedLtr(formatMoney(line.unitPrice, 0, m_currency));
        auto* subLabel = plainLabel(sub, card, QStringLiteral("lineSub"));
        subLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(colourName(LedgioTheme::kGreyText)));
        texts->addWidget(subLabel);
        row->addLayout(texts, 1);
        const QString productId = line.productId;
        auto positionOf = [this, productId]() -> std::optional<std::size_t> {
            const auto& current = m_cart.lines();
            for (std::size_t at = 0; at < current.size(); ++at)
                if (current[at].productId == productId)
                    return at;
            return std::nullopt;
        };
        auto* minus = iconButton(QStringLiteral("−"), LedgioTheme::kGreyText, QStringLiteral("−"),
                                 QStringLiteral("lineMinus"), card);
        row->addWidget(minus);
        auto* qty = plainLabel(isolatedLtr(formatAmount(line.qty, 0)), card, QStringLiteral("lineQty"));
        qty->setMinimumWidth(28);
        qty->setAlignment(Qt::AlignCenter);
        row->addWidget(qty);
        auto* plus = iconButton(QStringLiteral("+"), LedgioTheme::kTeal, QStringLiteral("+"),
                                QStringLiteral("linePlus"), card);
        row->addWidget(plus);
        auto* total = plainLabel(isolatedLtr(formatMoney(line.total(), 0, m_currency)), card,
                                 QStringLiteral("lineTotal"));
        total->setMinimumWidth(90);
        total->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
        total->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colourName(LedgioTheme::kTeal)));
        row->addWidget(total);
        auto* bin = iconButton(QStringLiteral("🗑"), LedgioTheme::kRed, t(QStringLiteral("delete")),
                               QStringLiteral("lineDelete"), card);
        row->addWidget(bin);
        connect(minus, &QToolButton::clicked, this, [this, positionOf] {
            if (const auto at = positionOf()) {
                m_cart.decrease(*at);
                QTimer::singleShot(0, this, &SellerSaleDialog::refreshCart);
            }
        });
        connect(plus, &QToolButton::clicked, this, [this, positionOf] {
            if (const auto at = positionOf(); at && m_cart.increase(*at))
                QTimer::singleShot(0, this, &SellerSaleDialog::refreshCart);
        });
        connect(bin, &QToolButton::clicked, this, [this, positionOf] {
            if (const auto at = positionOf())
                detached(confirmRemoveLine(*at));
        });
        m_cartRows->insertWidget(m_cartRows->count() - 1, card);
    }
    m_totalLabel->setText(isolatedLtr(formatMoney(m_cart.total(), 0, m_currency)));
    if (m_paidField)
        refreshPayment();
}

QCoro::Task<> SellerSaleDialog::confirmRemoveLine(std::size_t position)
{
    if (position >= m_cart.lines().size())
        co_return;
    QPointer<SellerSaleDialog> self(this);
    const QString productId = m_cart.lines()[position].productId;
    const QString question = t(QStringLiteral("remove_item_q")) + QLatin1Char('\n')
                             + isolatedText(m_cart.lines()[position].name);
    const QString cancelText = t(QStringLiteral("cancel"));
    const QString deleteText = t(QStringLiteral("delete"));
    const SheetOpen sheetOpen(this);
    const auto answer = co_await showAdaptiveSheet<bool>(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("removeLineQuestion"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 16, 24, 16);
        auto* icon = new QLabel(content);
        icon->setPixmap(GlyphIcon::make(QStringLiteral("🗑"), QColor(LedgioTheme::kRed)).pixmap(44, 44));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto* text = plainLabel(question, content, QStringLiteral("removeLineText"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        auto* buttons = new QHBoxLayout;
        auto* cancel = new QPushButton(cancelText, content);
        cancel->setObjectName(QStringLiteral("removeLineCancel"));
        auto* remove = new QPushButton(deleteText, content);
        remove->setObjectName(QStringLiteral("removeLineDelete"));
        remove->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                             " border-radius: 6px; padding: 6px 16px; }")
                                  .arg(colourName(LedgioTheme::kRed)));
        buttons->addWidget(cancel);
        buttons->addWidget(remove);
        column->addLayout(buttons);
        QObject::connect(cancel, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
        QObject::connect(remove, &QPushButton::clicked, content,
                         [content] { Navigator::closeRoute(content, QVariant(true)); });
        return content;
    });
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
    self->refreshCart();
}

// --- payment ------------------------------------------------------------------------

QWidget* SellerSaleDialog::buildPayTab()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("payTab"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* tab = new QWidget(scroll);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 12, 4, 4);
    column->setSpacing(10);

    struct ChipSpec
    {
        const char* name;
        const char* key;
        const char* glyph;
        QRgb colour;
    };
    auto* statusRow = new QHBoxLayout;
    const ChipSpec statuses[] = {{"statusPaid", "pay_full", "✔", LedgioTheme::kGreen},
                                 {"statusPartial", "pay_partial", "◔", LedgioTheme::kOrange},
                                 {"statusDebt", "pay_debt", "⚠", LedgioTheme::kRed}};
    const SellerPayStatus statusOf[] = {SellerPayStatus::Paid, SellerPayStatus::Partial, SellerPayStatus::Debt};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QPushButton(t(QString::fromLatin1(statuses[i].key)), tab);
        chip->setObjectName(QString::fromLatin1(statuses[i].name));
        chip->setCheckable(true);
        chip->setProperty("glyph", QString::fromUtf8(statuses[i].glyph));
        chip->setProperty("colour", uint(statuses[i].colour));
        chip->setCursor(Qt::PointingHandCursor);
        statusRow->addWidget(chip, 1);
        m_statusChips.append(chip);
        const SellerPayStatus status = statusOf[i];
        connect(chip, &QPushButton::clicked, this, [this, status] { choosePayStatus(status); });
    }
    column->addLayout(statusRow);

    auto* methodLabel = plainLabel(t(QStringLiteral("method")), tab);
    setBold(methodLabel);
    column->addWidget(methodLabel);
    auto* methodRow = new QHBoxLayout;
    const ChipSpec methods[] = {{"methodCash", "cash", "💵", LedgioTheme::kTeal},
                                {"methodCard", "card", "💳", LedgioTheme::kTeal}};
    for (int i = 0; i < 2; ++i) {
        auto* chip = new QPushButton(t(QString::fromLatin1(methods[i].key)), tab);
        chip->setObjectName(QString::fromLatin1(methods[i].name));
        chip->setCheckable(true);
        chip->setProperty("glyph", QString::fromUtf8(methods[i].glyph));
        chip->setCursor(Qt::PointingHandCursor);
        methodRow->addWidget(chip, 1);
        m_methodChips.append(chip);
        const SellerPayMethod method = i == 0 ? SellerPayMethod::Cash : SellerPayMethod::Card;
        connect(chip, &QPushButton::clicked, this, [this, method] {
            m_method = method;
            refreshPayment();
        });
    }
    column->addLayout(methodRow);

    m_paidRow = new QWidget(tab);
    auto* paidColumn = new QVBoxLayout(m_paidRow);
    paidColumn->setContentsMargins(0, 0, 0, 0);
    const QString paidLabel = t(QStringLiteral("paid")) + QStringLiteral(" (") + m_currency + QLatin1Char(')');
    paidColumn->addWidget(plainLabel(paidLabel, m_paidRow));
    m_paidField = new QLineEdit(QStringLiteral("0"), m_paidRow);
    m_paidField->setObjectName(QStringLiteral("paidField"));
    m_paidField->setAccessibleName(paidLabel);
    SelectAllOnFocus::install(m_paidField);
    paidColumn->addWidget(m_paidField);
    column->addWidget(m_paidRow);
    connect(m_paidField, &QLineEdit::textChanged, this, [this] { refreshPayment(); });

    auto summaryRow = [&](const QString& key, const QString& name, QRgb colour, QWidget** rowOut) {
        auto* row = new QWidget(tab);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(plainLabel(t(key), row));
        line->addStretch();
        auto* amount = plainLabel(QString(), row, name);
        amount->setStyleSheet(colour ? QStringLiteral("font-weight: bold; color: %1;").arg(colourName(colour))
                                     : QStringLiteral("font-weight: bold;"));
        line->addWidget(amount);
        column->addWidget(row);
        if (rowOut)
            *rowOut = row;
        return amount;
    };
    column->addWidget(divider(tab));
    m_sumTotal = summaryRow(QStringLiteral("total"), QStringLiteral("sumTotal"), 0, nullptr);
    m_sumPaid = summaryRow(QStringLiteral("paid"), QStringLiteral("sumPaid"), 0, nullptr);
    m_sumRemaining = summaryRow(QStringLiteral("remaining"), QStringLiteral("sumRemaining"), LedgioTheme::kRedText,
                                nullptr);
    m_sumCredit = summaryRow(QStringLiteral("old_credit"), QStringLiteral("sumCredit"), LedgioTheme::kOrangeText,
                             &m_creditRow);

    m_customerBox = new QWidget(tab);
    auto* customerColumn = new QVBoxLayout(m_customerBox);
    customerColumn->setContentsMargins(0, 6, 0, 0);
    m_customerName = new QLineEdit(m_customerBox);
    m_customerName->setObjectName(QStringLiteral("customerName"));
    m_customerName->setPlaceholderText(t(QStringLiteral("cust_name")));
    m_customerName->setAccessibleName(t(QStringLiteral("cust_name")));
    m_customerName->addAction(GlyphIcon::make(QStringLiteral("👤"), QColor(LedgioTheme::kGreyText)),
                              QLineEdit::LeadingPosition);
    customerColumn->addWidget(m_customerName);
    m_customerPhone = new QLineEdit(m_customerBox);
    m_customerPhone->setObjectName(QStringLiteral("customerPhone"));
    m_customerPhone->setPlaceholderText(t(QStringLiteral("cust_phone")));
    m_customerPhone->setAccessibleName(t(QStringLiteral("cust_phone")));
    m_customerPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_customerPhone->addAction(GlyphIcon::make(QStringLiteral("📞"), QColor(LedgioTheme::kGreyText)),
                               QLineEdit::LeadingPosition);
    customerColumn->addWidget(m_customerPhone);
    column->addWidget(m_customerBox);
    column->addStretch();
    connect(m_customerName, &QLineEdit::textChanged, this, [this] { detached(refreshOldCredit()); });
    connect(m_customerPhone, &QLineEdit::textChanged, this, [this] { detached(refreshOldCredit()); });

    scroll->setWidget(tab);
    refreshPayment();
    return scroll;
}

void SellerSaleDialog::choosePayStatus(SellerPayStatus status)
{
    m_status = status;
    {
        const QSignalBlocker blocker(m_paidField);
        m_paidField->setText(SellerSalePayment::paidTextFor(status, m_cart.total(), m_paidField->text()));
    }
    refreshPayment();
}

void SellerSaleDialog::refreshPayment()
{
    const SellerPayStatus statuses[] = {SellerPayStatus::Paid, SellerPayStatus::Partial, SellerPayStatus::Debt};
    for (int i = 0; i < m_statusChips.size(); ++i)
        paintChip(m_statusChips[i], QRgb(m_statusChips[i]->property("colour").toUInt()), statuses[i] == m_status);
    for (int i = 0; i < m_methodChips.size(); ++i)
        paintChip(m_methodChips[i], LedgioTheme::kTeal,
                  (i == 0 ? SellerPayMethod::Cash : SellerPayMethod::Card) == m_method);
    m_paidRow->setVisible(m_status == SellerPayStatus::Partial);
    const double total = m_cart.total();
    m_sumTotal->setText(isolatedLtr(formatMoney(total, 0, m_currency)));
    m_sumPaid->setText(
        isolatedLtr(formatMoney(SellerSalePayment::paidShown(m_status, m_paidField->text(), total), 0, m_currency)));
    m_sumRemaining->setText(
        isolatedLtr(formatMoney(SellerSalePayment::remaining(m_status, m_paidField->text(), total), 0, m_currency)));
    m_sumCredit->setText(isolatedLtr(formatMoney(m_oldCredit, 0, m_currency)));
    m_creditRow->setVisible(m_oldCredit != 0.0);
    m_customerBox->setVisible(m_status != SellerPayStatus::Paid);
}

QCoro::Task<> SellerSaleDialog::refreshOldCredit()
{
    QPointer<SellerSaleDialog> self(this);
    const int asked = ++m_creditAsked;
    const auto source = m_source;
    double credit = 0.0;
    try {
        credit = co_await source->oldCreditFor(m_customerName->text(), m_customerPhone->text());
    } catch (...) {
        co_return;  // the old credit stays as it was
    }
    // Only the answer to the latest name and phone counts.
    if (!self || asked != self->m_creditAsked)
        co_return;
    self->m_oldCredit = credit;
    self->refreshPayment();
}

// --- note ---------------------------------------------------------------------------

QWidget* SellerSaleDialog::buildNoteTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("noteTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 12, 4, 4);
    m_note = new QPlainTextEdit(tab);
    m_note->setObjectName(QStringLiteral("saleNote"));
    m_note->setPlaceholderText(t(QStringLiteral("note_hint")));
    m_note->setAccessibleName(t(QStringLiteral("note_hint")));
    m_note->setTabChangesFocus(true);
    const int lineHeight = m_note->fontMetrics().lineSpacing();
    m_note->setMaximumHeight(lineHeight * 6 + 16);
    column->addWidget(m_note);
    column->addStretch();
    return tab;
}

// --- returns ------------------------------------------------------------------------

QWidget* SellerSaleDialog::buildReturnTab()
{
    m_returnStack = new QStackedWidget(this);
    m_returnStack->setObjectName(QStringLiteral("returnTab"));
    auto* loading = new QWidget(m_returnStack);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* ring = new QProgressBar(loading);
    ring->setObjectName(QStringLiteral("invoicesLoading"));
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setMaximumWidth(160);
    loadingColumn->addStretch();
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    loadingColumn->addStretch();
    m_returnStack->addWidget(loading);

    auto* none = plainLabel(t(QStringLiteral("no_invoices")), m_returnStack, QStringLiteral("noInvoices"));
    none->setAlignment(Qt::AlignCenter);
    none->setStyleSheet(QStringLiteral("color: %1;").arg(colourName(LedgioTheme::kGrey)));
    m_returnStack->addWidget(none);

    auto* scroll = new QScrollArea(m_returnStack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(4, 12, 4, 4);
    auto* pick = plainLabel(t(QStringLiteral("return_pick")), list, QStringLiteral("returnPick"));
    setBold(pick);
    listColumn->addWidget(pick);
    m_invoiceRows = new QVBoxLayout;
    m_invoiceRows->setSpacing(0);
    m_invoiceRows->addStretch();
    listColumn->addLayout(m_invoiceRows, 1);
    scroll->setWidget(list);
    m_returnStack->addWidget(scroll);
    return m_returnStack;
}

QCoro::Task<> SellerSaleDialog::loadInvoices()
{
    QPointer<SellerSaleDialog> self(this);
    const int asked = ++m_invoicesAsked;
    m_returnStack->setCurrentIndex(0);
    const auto source = m_source;
    std::vector<SellerInvoiceLite> invoices;
    try {
        invoices = co_await source->recentSellerInvoices(m_sellerId);
    } catch (...) {
        co_return;  // the ring stays
    }
    if (!self || asked != self->m_invoicesAsked)
        co_return;
    QVBoxLayout* rows = self->m_invoiceRows;
    // The rows are rebuilt; the list's own stretch stays last.
    while (rows->count() > 1) {
        QLayoutItem* item = rows->takeAt(0);
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (invoices.empty()) {
        self->m_returnStack->setCurrentIndex(1);
        co_return;
    }
    QWidget* parent = rows->parentWidget();
    for (const SellerInvoiceLite& invoice : invoices) {
        auto* row = new QPushButton(parent);
        row->setObjectName(QStringLiteral("invoiceRow"));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton#invoiceRow { text-align: left; border: none;"
                                          " border-bottom: 1px solid #ECEFF1; padding: 6px; }"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        auto* icon = new QLabel(row);
        icon->setPixmap(GlyphIcon::make(QStringLiteral("🧾"), QColor(LedgioTheme::kTeal)).pixmap(22, 22));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(plainLabel(isolatedText(SellerSalePayment::invoiceTitle(invoice)), row,
                                    QStringLiteral("invoiceTitle")));
        auto* day = plainLabel(isolatedLtr(SellerSalePayment::invoiceDay(invoice.date)), row,
                               QStringLiteral("invoiceDay"));
        day->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(colourName(LedgioTheme::kGreyText)));
        texts->addWidget(day);
        line->addLayout(texts, 1);
        auto* chevron = new ChevronLabel(row);
        chevron->setFixedWidth(16);
        line->addWidget(chevron);
        row->setMinimumHeight(52);
        row->setAccessibleName(SellerSalePayment::invoiceTitle(invoice));
        QObject::connect(row, &QPushButton::clicked, self.data(), [dialog = self.data(), invoice] {
            detached(dialog->openReturnSheet(invoice));
        });
        rows->insertWidget(rows->count() - 1, row);
    }
    self->m_returnStack->setCurrentIndex(2);
}

QCoro::Task<> SellerSaleDialog::openReturnSheet(SellerInvoiceLite invoice)
{
    QPointer<SellerSaleDialog> self(this);
    auto lines = std::make_shared<std::vector<SellerSaleLine>>(SellerSalePayment::returnLines(invoice));
    const QString title = t(QStringLiteral("pick_items"));
    const QString closeText = t(QStringLiteral("close"));
    const QString confirmText = t(QStringLiteral("do_return"));
    const SheetOpen sheetOpen(this);
    co_await showAdaptiveSheet(this, [=](QWidget* sheet) {
        auto* content = new QWidget(sheet);
        content->setObjectName(QStringLiteral("returnSheet"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(20, 14, 20, 16);
        auto* heading = plainLabel(title, content);
        setBold(heading, 2);
        column->addWidget(heading);
        auto* scroll = new QScrollArea(content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFixedWidth(380);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < lines->size(); ++i) {
            auto* row = new QHBoxLayout;
            row->addWidget(plainLabel(isolatedText((*lines)[i].name), list, QStringLiteral("returnName")), 1);
            auto* minus = iconButton(QStringLiteral("−"), LedgioTheme::kGreyText, QStringLiteral("−"),
                                     QStringLiteral("returnMinus"), list);
            auto* qty = plainLabel(QString(), list, QStringLiteral("returnQty"));
            qty->setMinimumWidth(56);
            qty->setAlignment(Qt::AlignCenter);
            auto* plus = iconButton(QStringLiteral("+"), LedgioTheme::kTeal, QStringLiteral("+"),
                                    QStringLiteral("returnPlus"), list);
            row->addWidget(minus);
            row->addWidget(qty);
            row->addWidget(plus);
            rows->addLayout(row);
            auto show = [lines, i, qty] {
                const SellerSaleLine& line = (*lines)[i];
                qty->setText(isolatedLtr(formatAmount(line.qty, 0) + QStringLiteral(" / ")
                                         + formatAmount(line.maxQty, 0)));
            };
            show();
            QObject::connect(minus, &QToolButton::clicked, content, [lines, i, show] {
                if ((*lines)[i].qty > 0.0)
                    (*lines)[i].qty -= 1.0;
                show();
            });
            QObject::connect(plus, &QToolButton::clicked, content, [lines, i, show] {
                // Never more than is left to return of the item.
                if ((*lines)[i].qty + 1.0 <= (*lines)[i].maxQty)
                    (*lines)[i].qty += 1.0;
                show();
            });
        }
        rows->addStretch();
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
        auto* buttons = new QHBoxLayout;
        auto* close = new QPushButton(closeText, content);
        close->setObjectName(QStringLiteral("returnClose"));
        auto* confirm = new QPushButton(confirmText, content);
        confirm->setObjectName(QStringLiteral("returnConfirm"));
        confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                              " border-radius: 6px; padding: 6px 16px; font-weight: bold; }"
                                              " QPushButton:disabled { background: #80C4BD; }")
                                   .arg(colourName(LedgioTheme::kTeal)));
        buttons->addStretch();
        buttons->addWidget(close);
        buttons->addWidget(confirm);
        column->addLayout(buttons);
        QObject::connect(close, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
        QPointer<QWidget> guard(content);
        QObject::connect(confirm, &QPushButton::clicked, content, [=] {
            if (!self)
                return;
            auto taken = SellerSalePayment::takenBack(*lines);
            if (taken.empty())
                return;
            confirm->setEnabled(false);
            detached(self->recordReturnFrom(invoice.id, std::move(taken), guard, QPointer<QPushButton>(confirm)));
        });
        return content;
    });
}

QCoro::Task<> SellerSaleDialog::recordReturnFrom(QString invoiceId, std::vector<SellerSaleLine> lines,
                                                 QPointer<QWidget> sheet, QPointer<QPushButton> confirm)
{
    QPointer<SellerSaleDialog> self(this);
    const Changed onChange = m_onChange;
    const ServiceOutcome<> outcome = co_await m_sales.recordReturn(
            SellerReturn{invoiceId, std::move(lines), m_note->toPlainText(), m_sellerId, m_sellerName});
    if (!outcome.ok()) {
        // Nothing was recorded: the sheet stays, ready for another try.
        if (self)
            self->showRed(self->t(SellerSalePayment::failureKey(outcome)));
        if (confirm)
            confirm->setEnabled(true);
        co_return;
    }
    if (onChange)
        onChange();
    if (!sheet)
        co_return;
    Navigator::closeRoute(sheet);
    if (!self)
        co_return;
    self->showAppSnackGreen(self->t(QStringLiteral("returned")));
    // What is left to return changed: the invoices are asked again.
    detached(self->loadInvoices());
}

// --- saving ---------------------------------------------------------------------------

QCoro::Task<> SellerSaleDialog::save()
{
    if (m_saving)
        co_return;
    const auto check = SellerSalePayment::check(m_cart.isEmpty(), m_status, m_paidField->text(), m_cart.total(),
                                                m_customerName->text());
    if (!check.ok()) {
        showError(t(check.errorKey));
        co_return;
    }
    QPointer<SellerSaleDialog> self(this);
    // From the first click the button is disabled and shows it is working;
    // one opening records at most one sale, also after a failure.
    m_saving = true;
    m_saveButton->setEnabled(false);
    m_saveButton->setIcon(GlyphIcon::make(QStringLiteral("⏳"), Qt::white));
    const Changed onChange = m_onChange;
    // The sale as it stands at the click: the dialog may close while it waits its turn.
    SellerSale sale;
    sale.customerName = m_customerName->text();
    sale.customerPhone = m_customerPhone->text();
    sale.lines = m_cart.lines();
    sale.method = m_method;
    sale.note = m_note->toPlainText();
    sale.paidAmount = check.paidAmount;
    sale.status = m_status;
    sale.sellerId = m_sellerId;
    sale.sellerName = m_sellerName;
    const ServiceOutcome<> outcome = co_await m_sales.recordSale(std::move(sale));
    if (!outcome.ok()) {
        if (self)
            self->showRed(self->t(SellerSalePayment::failureKey(outcome)));
        co_return;
    }
    if (onChange)
        onChange();
    if (!self)
        co_return;
    QWidget* window = self->window();
    const QString saved = self->t(QStringLiteral("saved"));
    Navigator::closeRoute(self.data());
    showAppSnack(window, SnackBar::coloured(saved, SnackBar::kSuccess));
}

void SellerSaleDialog::showAppSnackGreen(const QString& text)
{
    showAppSnack(this, SnackBar::coloured(text, SnackBar::kSuccess));
}

}  // namespace ledgio
