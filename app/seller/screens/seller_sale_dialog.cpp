/*
 * Joins four tabs and a bottom bar into one register window and turns what they hold into a single
 * recorded sale. A cart change on the details tab signals refreshTotal(), which shows the new
 * total and passes it to the payment tab; the returns tab reads the note through a callback.
 * save() has the cart and payment checked, gathers them with the note into a sale and awaits the
 * sale service. The constructor's order matters, because the bar and the first refreshTotal() use
 * tabs built before them. Callbacks and coroutines that may outlive the window hold it by
 * QPointer.
 */
#include "seller/screens/seller_sale_dialog.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "kit/number_fields.h"
#include "kit/barcode_wedge_listener.h"
#include "kit/desktop_layout.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"
#include "seller/screens/seller_sale_details_tab.h"
#include "seller/screens/seller_sale_note_tab.h"
#include "seller/screens/seller_sale_pay_tab.h"
#include "seller/screens/seller_sale_returns_tab.h"
#include "seller/seller_sale_payment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgio {

using SellerSaleParts::colourName;
using SellerSaleParts::setBold;

// m_sales is built from the member m_source, since the parameter has already been moved from. This
// holds only while m_source is declared before m_sales in the class.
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
    // Set before the tabs are built: child widgets inherit the direction, and the payment tab's
    // chips ask isRightToLeft() whenever they are painted.
    setLayoutDirection(m_language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QWidget;
    QPointer<SellerSaleDialog> self(this);
    // The listener is given the frame, so the outer layout holds the listener while the visible
    // pieces go into the frame's column. A code that arrives after the dialog is gone is dropped
    // by the QPointer test.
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
    LedgioTheme::setSheet(m_tabs, QStringLiteral(
        "QTabWidget::pane { background: palette(base); border: 1px solid @border; border-radius: 8px; }"
        " QTabBar::tab { background: @borderSoft; color: @textSoft; padding: 6px 14px; border-top-left-radius: 8px;"
        " border-top-right-radius: 8px; margin: 0 2px; }"
        " QTabBar::tab:selected { background: palette(base); color: @primaryDeep; font-weight: bold; }"));

    const auto say = [self](const QString& text, QRgb colour) {
        if (self)
            self->say(text, colour);
    };
    // Copies of m_sheets share one count, so a sheet counted by a tab is also seen by say() in
    // this dialog.
    m_details = new SellerSaleDetailsTab(m_source, m_language, m_currency, m_sheets, say, this);
    m_pay = new SellerSalePayTab(m_source, m_language, m_currency, this);
    SellerSaleReturnsTab::Context returns{m_source, m_sales, m_sellerId, m_sellerName, m_language, {}, m_onChange,
                                          say, m_sheets};
    // A return carries the note typed for the sale.
    returns.note = [self] { return self && self->m_note ? self->m_note->note() : QString(); };
    // The note tab is built one line later, so the callback above looks at m_note when it is
    // called, not now, and gives an empty text while there is none.
    m_returns = new SellerSaleReturnsTab(std::move(returns), this);
    m_note = new SellerSaleNoteTab(m_language, this);
    m_tabs->addTab(m_details, t(QStringLiteral("tab_details")));
    m_tabs->addTab(m_pay, t(QStringLiteral("tab_pay")));
    m_tabs->addTab(m_returns, t(QStringLiteral("tab_return")));
    m_tabs->addTab(m_note, t(QStringLiteral("tab_note")));
    column->addWidget(m_tabs, 1);
    // Every message of the dialog has its own line above the total and the
    // save: a warning never covers them.
    auto* messages = new QWidget(frame);
    messages->setObjectName(QStringLiteral("saleMessages"));
    keepSnacksIn(this, messages);
    column->addWidget(messages);
    column->addWidget(buildBottomBar());

    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged. The returns are loaded each time their tab comes to the front, so opening
    // the dialog does not wait for them.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_tabs->widget(index) == m_returns)
            detached(m_returns->load());
    });
    connect(m_details, &SellerSaleDetailsTab::cartChanged, this, &SellerSaleDialog::refreshTotal);
    // Fills the label that buildBottomBar() left empty and gives the payment tab its first total.
    refreshTotal();
    // A cart not yet saved is asked about before the close button, Escape or
    // a click beside the window throws it away.
    UnsavedInput::watch(
        this, [this] { return !m_saving && !m_details->cart().isEmpty(); }, UnsavedInput::discardQuestion(m_language));
}

SellerSaleDialog::~SellerSaleDialog() = default;

QCoro::Task<> SellerSaleDialog::show(QWidget* context, QString currency, std::shared_ptr<SellerDataSource> source,
                                     QString language, Changed onChange, QString sellerId, QString sellerName,
                                     Turns* turns)
{
    auto* dialog = new SellerSaleDialog(std::move(source), std::move(sellerId), std::move(sellerName),
                                        std::move(language), std::move(currency), std::move(onChange), turns);
    QPointer<QLineEdit> search = dialog->searchField();
    // Started here but awaited only at the end: awaiting at once would hold back the focus step
    // until the popup had closed.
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

const SellerSaleCart& SellerSaleDialog::cart() const
{
    return m_details->cart();
}

QLineEdit* SellerSaleDialog::searchField() const
{
    return m_details->searchField();
}

QListView* SellerSaleDialog::resultsView() const
{
    return m_details->resultsView();
}

QCoro::Task<> SellerSaleDialog::handleScannedCode(QString code)
{
    // Not a coroutine itself: it hands on the details tab's task, which the caller awaits or
    // detaches.
    return m_details->handleScannedCode(std::move(code));
}

QWidget* SellerSaleDialog::buildBottomBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("saleBottomBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 8, 0, 0);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    auto* caption = plainLabel(t(QStringLiteral("total")), bar, QStringLiteral("totalCaption"));
    LedgioTheme::setSheet(caption, QStringLiteral("color: @mutedText; font-size: 11px;"));
    figures->addWidget(caption);
    m_totalLabel = plainLabel(QString(), bar, QStringLiteral("saleTotal"));
    LedgioTheme::setSheet(m_totalLabel, QStringLiteral("color: @primary; font-size: 24px; font-weight: bold;"));
    figures->addWidget(m_totalLabel);
    row->addLayout(figures);
    row->addStretch();
    m_saveButton = new QPushButton(GlyphIcon::make(QStringLiteral("✓"), Qt::white), t(QStringLiteral("save")), bar);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setMinimumHeight(44);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    LedgioTheme::setSheet(m_saveButton, QStringLiteral("QPushButton { background: @primary; color: white; border: none; border-radius: 10px; padding: 0 20px;"
                       " font-weight: bold; } QPushButton:disabled { background: @primarySoft; }"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { detached(save()); });
    // Ties the button to the payment tab's number fields, so m_pay must exist before this bar is
    // built.
    m_pay->numbers()->guard(m_saveButton);
    row->addWidget(m_saveButton);
    return bar;
}

void SellerSaleDialog::refreshTotal()
{
    // The label and the payment tab get the same number in one go: a cart worth 30 shows 30 in the
    // bar and is the total the payment summary counts with.
    const double total = m_details->cart().total();
    m_totalLabel->setText(isolatedLtr(shownMoney(total, m_currency)));
    m_pay->setTotal(total);
}

void SellerSaleDialog::say(const QString& text, std::optional<QRgb> colour)
{
    // Without a colour the bar keeps the background that SnackBar sets by default.
    SnackBar bar;
    bar.message = text;
    if (colour)
        bar.background = QColor(*colour);
    // Under an open sheet the dialog's own line lies in the shade: the
    // message then floats over the window, in sight.
    showAppSnack(m_sheets.any() ? window() : static_cast<QWidget*>(this), bar);
}

// Checks first, then locks, then records. A failed check returns before m_saving is set, so the
// seller can correct the entry and click again; past that point further clicks return at once.
QCoro::Task<> SellerSaleDialog::save()
{
    if (m_saving)
        co_return;
    const SellerSaleCart& cart = m_details->cart();
    // The typed amount is judged here against the cart's total, and check.paidAmount, not the
    // text, is what goes into the sale.
    const auto check = SellerSalePayment::check(cart.isEmpty(), m_pay->status(), m_pay->paidText(), cart.total(),
                                                m_pay->customerName());
    if (!check.ok()) {
        say(t(check.errorKey));
        co_return;
    }
    QPointer<SellerSaleDialog> self(this);
    // From the first click the button is disabled and shows it is working;
    // one opening records at most one sale, also after a failure.
    m_saving = true;
    m_saveButton->setEnabled(false);
    m_saveButton->setIcon(GlyphIcon::make(QStringLiteral("⏳"), Qt::white));
    // Copied out of the dialog, because a recorded sale is reported even when the dialog has gone
    // during the wait.
    const Changed onChange = m_onChange;
    // The sale as it stands at the click: the dialog may close while it waits its turn.
    SellerSale sale;
    sale.customerName = m_pay->customerName();
    sale.customerPhone = m_pay->customerPhone();
    sale.lines = cart.lines();
    sale.method = m_pay->method();
    sale.note = m_note->note();
    sale.paidAmount = check.paidAmount;
    sale.status = m_pay->status();
    sale.sellerId = m_sellerId;
    sale.sellerName = m_sellerName;
    // From this await on, members may be reached only through `self`, and only after testing it.
    const ServiceOutcome<> outcome = co_await m_sales.recordSale(std::move(sale));
    // A failure leaves m_saving set: the button stays disabled, and the discard question, which
    // needs it unset, no longer comes up.
    if (!outcome.ok()) {
        if (self)
            self->say(self->t(SellerSalePayment::failureKey(outcome)), SnackBar::kFailure);
        co_return;
    }
    if (onChange)
        onChange();
    // Tested after the callback, since that may have closed the dialog as well.
    if (!self)
        co_return;
    // The window and the text are fetched before the route closes, while the dialog can still be
    // asked for them. The message goes to the window because the dialog's own message line leaves
    // with it.
    QWidget* window = self->window();
    const QString saved = self->t(QStringLiteral("saved"));
    Navigator::closeRoute(self.data());
    showAppSnack(window, SnackBar::coloured(saved, SnackBar::kSuccess));
}

}  // namespace ledgio
