/*
 * Shows a seller's cashbox and lets the seller open it with a float or close it. A refresh reads
 * the open session first, then the totals since it opened, and only when both succeed stores them
 * in m_session and m_totals for showFigures to draw. Opening and closing go through m_service and
 * then refresh, so the page shows what was read back rather than what was asked for. The work runs
 * in coroutines that outlive a click, so each checks after a wait that the page still exists.
 */
#include "seller/screens/seller_cashbox_screen.h"
#include "seller/screens/seller_read_failure.h"

#include "core/local_day.h"
#include "core/number_text.h"
#include "kit/app_dialog.h"
#include "kit/field_problem.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "kit/unsaved_input.h"
#include "seller/seller_cashbox_rows.h"
#include "l10n/app_localizations.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// The text key of what the page says when an opening or closing was
// refused, by the refusal's reason. Nothing was written.
const char* refusalKey(const QString& reason)
{
    // These reasons double as text keys in the page's translations, so the matched constant itself
    // is returned; it lives for the whole program, unlike the text of the passed reason. Any other
    // reason falls back to the general key.
    for (const char* known : {CashboxRefusal::kUnreadable, CashboxRefusal::kChangedElsewhere,
                              CashboxRefusal::kInvalidAmount}) {
        if (reason == QLatin1String(known))
            return known;
    }
    return "not_saved";
}

// The figures of an open box: text key, object name, bold.
struct Figure
{
    const char* key;
    const char* name;
    bool bold;
};

// The order is shared with the values array in showFigures, which pairs the two by index. The
// object names must stay unique within the figures, since the value labels are looked up by them.
constexpr Figure kFigures[] = {{"cash", "figure_cash", false},       {"card", "figure_card", false},
                               {"debt", "figure_debt", false},       {"returns", "figure_returns", false},
                               {"net_cash", "figure_net_cash", true}, {"gross", "figure_gross", true}};

}  // namespace

// Builds the widgets once; later refreshes only change texts, styles, visibility and enabled
// state. The source is kept by reference and must outlive the page, and m_service is made from its
// dbName().
SellerCashboxScreen::SellerCashboxScreen(SellerDataSource& source, QString sellerId, QString sellerName,
                                       QString language, QString currency, QWidget* parent)
    : QWidget(parent),
      m_source(source),
      m_service(source.dbName()),
      m_sellerId(std::move(sellerId)),
      m_sellerName(std::move(sellerName)),
      m_language(std::move(language)),
      m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("SellerCaisseScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(14);

    // Figures sold meanwhile on this computer or pulled from another are
    // read again by the button or F5.
    auto* top = new QHBoxLayout;
    top->addStretch();
    auto* reload = new QToolButton(this);
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setIcon(GlyphIcon::make(QStringLiteral("⟳"), LedgioTheme::colour(ColourRole::Primary)));
    reload->setText(LedgioLocalizations::t(m_language, QStringLiteral("seller_tiers"), QStringLiteral("refresh")));
    reload->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    reload->setToolTip(reload->text() + QStringLiteral(" (F5)"));
    reload->setAccessibleName(reload->text());
    reload->setAutoRaise(true);
    LedgioTheme::setSheet(reload, QStringLiteral("QToolButton { color: @primaryDeep; font-weight: bold; }"));
    reload->setCursor(Qt::PointingHandCursor);
    top->addWidget(reload);
    layout->addLayout(top);
    connect(reload, &QToolButton::clicked, this, [this] { refresh(); });
    // The shortcut's context limits F5 to when the keyboard focus is on this page or one of its
    // children.
    auto* again = new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, [this] { refresh(); });

    m_loading = new QProgressBar(this);
    m_loading->setObjectName(QStringLiteral("loading"));
    // An empty range makes Qt draw a busy bar with no percentage, as the length of the reads is
    // not known.
    m_loading->setRange(0, 0);
    m_loading->setMaximumWidth(200);
    layout->addWidget(m_loading, 0, Qt::AlignHCenter);

    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    m_status = new QFrame(m_content);
    m_status->setObjectName(QStringLiteral("statusPanel"));
    auto* statusRow = new QVBoxLayout(m_status);
    statusRow->setContentsMargins(18, 14, 18, 14);
    m_statusTitle = plainLabel(QString(), m_status, QStringLiteral("statusTitle"));
    QFont bold = m_statusTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_statusTitle->setFont(bold);
    m_statusText = plainLabel(QString(), m_status, QStringLiteral("statusText"));
    statusRow->addWidget(m_statusTitle);
    statusRow->addWidget(m_statusText);
    column->addWidget(m_status);

    m_figures = new QWidget(m_content);
    m_figures->setObjectName(QStringLiteral("figures"));
    m_grid = new QGridLayout(m_figures);
    m_grid->setContentsMargins(18, 8, 18, 8);
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(10);
    int row = 0;
    for (const Figure& figure : kFigures) {
        auto* label = new QLabel(t(figure.key), m_figures);
        auto* value = plainLabel(QString(), m_figures, QString::fromLatin1(figure.name));
        if (figure.bold) {
            QFont strong = label->font();
            strong.setBold(true);
            label->setFont(strong);
            value->setFont(strong);
        }
        // After the loop row equals the number of figures, 6, so the invoice count lands in row 6
        // below them and spans both columns.
        m_grid->addWidget(label, row, 0);
        m_grid->addWidget(value, row, 1);
        ++row;
    }
    m_invoices = plainLabel(QString(), m_figures, QStringLiteral("invoiceCount"));
    m_grid->addWidget(m_invoices, row, 0, 1, 2);
    column->addWidget(m_figures);

    m_open = new QPushButton(GlyphIcon::make(QStringLiteral("🔓"), Qt::white), t("open"), m_content);
    m_open->setObjectName(QStringLiteral("openButton"));
    m_close = new QPushButton(GlyphIcon::make(QStringLiteral("🔒"), Qt::white), t("close"), m_content);
    m_close->setObjectName(QStringLiteral("closeButton"));
    // Both buttons share one sheet apart from the background. Here arg() fills only %1; the names
    // starting with @ are left in the text for setSheet.
    for (auto [button, colour] : {std::pair{m_open, LedgioTheme::rgb(ColourRole::Primary)}, std::pair{m_close, LedgioTheme::rgb(ColourRole::Danger)}}) {
        button->setMinimumHeight(46);
        // "left" in a button's style sheet is its start side: the icon and its label together there.
        LedgioTheme::setSheet(button, QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                                             "10px; font-weight: bold; padding: 0 18px; text-align: left; }"
                                             " QPushButton:disabled { "
                                             "background: @borderStrong; }")
                                      .arg(QColor(colour).name()));
        column->addWidget(button);
    }
    column->addStretch();
    layout->addWidget(m_content, 1);
    // Stays hidden until showFigures runs after a successful read, so no empty figures are seen;
    // the busy bar stands in its place.
    m_content->hide();

    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_open->isEnabled())
            openBox();
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (m_close->isEnabled())
            closeBox();
    });
    refresh();
}

QString SellerCashboxScreen::t(const char* key) const
{
    return LedgioLocalizations::t(m_language, QStringLiteral("seller_cashbox"), QString::fromLatin1(key));
}

QString SellerCashboxScreen::money(double amount) const
{
    return isolatedLtr(shownMoney(amount, m_currency));
}

// Several refreshes can overlap, from the button, F5, opening or closing. Each takes the next
// number from m_reads and goes on to the page only if that is still the latest: if read 1 is
// waiting when F5 starts read 2, read 1 ends without changing anything.
QCoro::Task<> SellerCashboxScreen::refresh()
{
    // The page may be destroyed during a wait. The pointer lives in the coroutine and turns null
    // then, so it must be tested before any member is used again.
    QPointer<SellerCashboxScreen> self(this);
    const int read = ++m_reads;
    auto session = co_await m_service.openSessionFor(m_sellerId);
    if (!self)
        co_return;
    // The page keeps what it showed and says why.
    if (!session.ok()) {
        // A failure of an overtaken read is not reported, since the newer read will give its own
        // answer.
        if (read == m_reads)
            showReadFailure(this, m_language, session.detail);
        co_return;
    }
    // Without an open box the figures are today's, from midnight.
    const DateTime since = *session.value ? (*session.value)->openedAt : localMidnight(Clock::now());
    const auto totals = co_await m_source.totalsForSeller(m_sellerId, since);
    if (!self || read != m_reads)
        co_return;
    if (!totals.ok()) {
        showReadFailure(this, m_language, totals.detail);
        co_return;
    }
    // Set together with the totals and with no wait in between, so the session shown, its totals
    // and what closeBox later stores belong to the same refresh.
    m_session = std::move(*session.value);
    m_totals = *totals.value;
    showFigures();
    Q_EMIT refreshed();
}

// Draws m_session and m_totals as they stand and reads nothing itself. The status panel and the
// choice of button follow from whether m_session holds a session.
void SellerCashboxScreen::showFigures()
{
    m_loading->hide();
    m_content->show();
    const bool open = m_session.has_value();
    if (open) {
        // The first 16 characters of an ISO time reach to the minute: 2024-05-01T09:30:15 becomes
        // 2024-05-01 09:30.
        const QString opened = toQString(m_session->openedAt.toLocal().toIso()).left(16).replace(QLatin1Char('T'), QLatin1Char(' '));
        m_statusTitle->setText(QStringLiteral("🔓 ") + t("open_status"));
        m_statusText->setText(t("opened_at") + QStringLiteral(": ") + isolatedLtr(opened));
        LedgioTheme::setSheet(m_status, QStringLiteral("QFrame#statusPanel { background: @successTint; border-radius: 12px; } QLabel { color: @successText; }"));
    } else {
        m_statusTitle->setText(QStringLiteral("🔒 ") + t("closed"));
        m_statusText->setText(t("open_hint"));
        LedgioTheme::setSheet(m_status, QStringLiteral("QFrame#statusPanel { background: @borderSoft; border-radius: 12px; } QLabel { color: @mutedText; }"));
    }
    // Same order as kFigures: cash, card, debt, returns, net cash, gross. The last two are worked
    // out by m_totals at this moment.
    const double values[] = {m_totals.cash,   m_totals.card, m_totals.debt, m_totals.returns,
                             m_totals.boxNet(), m_totals.sales()};
    for (std::size_t i = 0; i < std::size(kFigures); ++i) {
        auto* value = m_figures->findChild<QLabel*>(QString::fromLatin1(kFigures[i].name));
        value->setText(money(values[i]));
        // At the page's end edge: an amount reads left to right on its own
        // and would otherwise take the right as its end in Arabic too.
        alignAtEnd(value, layoutDirection());
    }
    m_invoices->setText(t("invoices") + QStringLiteral(": ") + QString::number(m_totals.invoiceCount));
    // The keyboard on the button that went away (or lost with it) moves to
    // the one in its place.
    QWidget* focus = QApplication::focusWidget();
    // Taken before the buttons are shown or hidden, because hiding a focused widget makes Qt move
    // the focus. A focus elsewhere on the page, such as on the refresh button, is left where it
    // is.
    const bool focusHere = !focus || focus == m_open || focus == m_close;
    m_figures->setVisible(open);
    m_close->setVisible(open);
    m_open->setVisible(!open);
    // After a successful opening or closing, openBox and closeBox leave their button disabled; it
    // is enabled again here, once the new state has been read.
    m_open->setEnabled(true);
    m_close->setEnabled(true);
    // Comes after the buttons are made visible and enabled, as a disabled widget cannot take the
    // focus.
    if (focusHere && isVisible())
        (open ? m_close : m_open)->setFocus(Qt::OtherFocusReason);
}

// Asks for the float in a dialog, waits for its answer, passes it to m_service and refreshes
// before reporting success. An answer without a value changes nothing but the button.
QCoro::Task<> SellerCashboxScreen::openBox()
{
    QPointer<SellerCashboxScreen> self(this);
    // Disabled for as long as the dialog and the saving last, so a second click cannot start
    // another opening. A cancelled or refused opening enables it again.
    m_open->setEnabled(false);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("openCashboxDialog"));
    content->setMinimumWidth(320);
    auto* column = new QVBoxLayout(content);
    auto* heading = new QLabel(t("open"), content);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    const QString floatLabel = t("opening_float") + QStringLiteral(" (") + m_currency + QStringLiteral(")");
    column->addWidget(new QLabel(floatLabel, content));
    auto* field = new QLineEdit(QStringLiteral("0"), content);
    field->setAccessibleName(floatLabel);
    field->setObjectName(QStringLiteral("openingFloat"));
    // The amount is typed left to right even when the page's language runs the other way.
    field->setLayoutDirection(Qt::LeftToRight);
    // With the 0 selected, the first digit typed replaces it instead of joining it.
    field->selectAll();
    column->addLayout(FieldProblem::wrap(field));
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(t("cancel"), content);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* confirm = new QPushButton(t("open_now"), content);
    confirm->setObjectName(QStringLiteral("openNowButton"));
    confirm->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    // Closes without a value, whereas confirming sends the typed text along; the code after the
    // dialog tells the two apart by this.
    connect(cancel, &QPushButton::clicked, content, [content] { Navigator::closeRoute(content); });
    // A float is taken whole or not at all: while it is refused its reason
    // shows under it and the box cannot be opened with it.
    const QString language = m_language;
    // Runs on the user's edits only, not on texts set by code. A blank field is not a problem and
    // keeps the button enabled, as it stands for no float. The language is captured by value, so
    // the handler does not depend on the page.
    connect(field, &QLineEdit::textEdited, content, [field, confirm, language](const QString& text) {
        const TypedNumber typed = readTypedNumber(text, NumberField::NonNegative);
        const bool blank = text.trimmed().isEmpty();
        FieldProblem::show(field, blank ? QString() : numberProblemText(typed.problem, language));
        confirm->setEnabled(blank || typed.value.has_value());
    });
    // Applies the same test as the edit handler, so the dialog closes only with a blank text or
    // one that reads as a number. The text travels as typed and is read into a number again after
    // the dialog.
    connect(confirm, &QPushButton::clicked, content, [content, field] {
        const QString text = field->text();
        if (!text.trimmed().isEmpty() && !readTypedNumber(text, NumberField::NonNegative).value)
            return;
        Navigator::closeRoute(content, QVariant(text));
    });
    // Return goes through the button rather than straight to closing: click() does nothing on a
    // disabled button, so a refused float cannot be confirmed from the keyboard.
    connect(field, &QLineEdit::returnPressed, confirm, &QPushButton::click);
    // Delayed to the next turn of the event loop, when the dialog has been put on screen. With the
    // field as context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    // A float typed and not confirmed is not lost by a stray Escape or click beside.
    UnsavedInput::watchFields(content, UnsavedInput::discardQuestion(m_language));

    const Navigator::Result answer = co_await AppDialog::show(this, content);
    if (!self)
        co_return;
    if (!answer) {
        m_open->setEnabled(true);
        co_return;
    }
    // A blank float opens the box with none.
    const double openingFloat = readTypedNumber(answer->toString(), NumberField::NonNegative).value.value_or(0.0);
    const auto opened = co_await m_service.open(m_sellerId, m_sellerName, openingFloat);
    if (!self)
        co_return;
    const QString refused = opened.reason;
    if (refused == QLatin1String(CashboxRefusal::kAlreadyOpen)) {
        // Opened on another computer since the last refresh: show that box.
        co_await refresh();
        if (self)
            showAppSnack(self, SnackBar::coloured(t("already_open"), SnackBar::kWarning));
        co_return;
    }
    // The session and totals are untouched on a refusal, so enabling the button is enough to let
    // the seller try again; no refresh is needed.
    if (!opened.ok()) {
        m_open->setEnabled(true);
        showAppSnack(this, SnackBar::coloured(t(refusalKey(opened.reason)), SnackBar::kFailure));
        co_return;
    }
    co_await refresh();
    // The refresh was one more wait, so the page is tested again before it carries the message.
    if (self)
        showAppSnack(self, SnackBar::coloured(t("opened_done"), SnackBar::kSuccess));
}

// Needs a session from an earlier refresh and does nothing without one. It stores, refreshes, puts
// the keyboard back and then reports.
QCoro::Task<> SellerCashboxScreen::closeBox()
{
    if (!m_session)
        co_return;
    QPointer<SellerCashboxScreen> self(this);
    // Closing stores the totals shown and asks nothing; the button waits
    // for the answer, so a double click closes once. The keyboard it had
    // comes back to the button in its place.
    const bool hadKeyboard = m_close->hasFocus();
    m_close->setEnabled(false);
    // Mind the order: card comes before cash here, while the page lists cash first, and swapped
    // amounts would still compile. The returns are not passed on.
    const auto closed = co_await m_service.close(m_session->id, m_totals.card, m_totals.cash, m_totals.debt);
    if (!self)
        co_return;
    if (!closed.ok()) {
        // Must come before the focus is set, since a disabled button would not accept it.
        m_close->setEnabled(true);
        if (hadKeyboard)
            m_close->setFocus(Qt::OtherFocusReason);
        showAppSnack(this, SnackBar::coloured(t(refusalKey(closed.reason)), SnackBar::kFailure));
        co_return;
    }
    co_await refresh();
    if (!self)
        co_return;
    // While the button was disabled the focus may have passed to another widget, in which case
    // showFigures leaves it there; this brings it back. m_session decides the target, because a
    // refresh that could not read keeps the former session and its button.
    if (hadKeyboard)
        (m_session ? m_close : m_open)->setFocus(Qt::OtherFocusReason);
    showAppSnack(self, SnackBar::coloured(t("closed_done"), SnackBar::kSuccess));
}

}  // namespace ledgio
