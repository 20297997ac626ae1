/*
 * Lays out one page with two panes over the brand background: the brand and headline on the left,
 * and a white card on the right with one row per entry of the feature table and the start button
 * under them. The constructor looks up its texts once, in the language the state holds at that
 * moment, so labels already built do not follow a later change. Both ways out work alike: the next
 * page is pushed on the root navigator, then this page's own route is closed. The state reference
 * is handed on to whichever page comes next.
 */
#include "shell/welcome_features_screen.h"

#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "shell/login_screen.h"
#include "shell/brand_background.h"
#include "shell/select_currency_screen.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// The glyph of each feature and the word its title and description keys start with.
struct Feature
{
    // Read as UTF-8, so an emoji is fine here; the key below is read as Latin-1 and has to stay
    // plain ASCII.
    const char* glyph;
    const char* key;
};

// The rows appear in this order. A new entry needs two texts in the "welcome_features" part:
// "sync", for example, is looked up as "sync_title" and "sync_desc".
constexpr Feature kFeatures[] = {
        {"🔄", "sync"},
        {"📊", "sections"},
        {"📴", "offline"},
        {"🔒", "private"},
};

// The colour may be a theme name such as "@text". Qt style sheets know no such names, so the sheet
// goes through LedgioTheme::setSheet and not straight to the label.
QLabel* darkText(const QString& text, int pointSize, bool bold, const QString& color, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    LedgioTheme::setSheet(label, QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

}  // namespace

WelcomeFeaturesScreen::WelcomeFeaturesScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("WelcomeFeaturesScreen"));
    const QString& language = m_state.language();
    const QString part = QStringLiteral("welcome_features");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new BrandBackground(this);
    outer->addWidget(background);
    auto* page = new QVBoxLayout(background);
    page->setContentsMargins(32, 8, 32, 32);
    page->setSpacing(0);
    // The way back to the currency, first on the page as it reads.
    auto* bar = new PageTitleBar(QString(), [this] { goBack(); },
                                 LedgioLocalizations::t(language, QStringLiteral("nav.back")), background);
    bar->setInk(Qt::white);
    page->addWidget(bar);
    auto* panes = new QHBoxLayout;
    panes->setContentsMargins(16, 0, 16, 0);
    panes->setSpacing(40);
    // The stretch of 1 gives the panes all the height left under the title bar.
    page->addLayout(panes, 1);

    auto* welcome = new QWidget(background);
    auto* column = new QVBoxLayout(welcome);
    column->setSpacing(14);
    // This stretch and the one that ends the column share the spare height, which keeps the brand
    // and headline in the vertical middle.
    column->addStretch();
    auto* brand = new QHBoxLayout;
    auto* wallet = BrandBackground::whiteText(QStringLiteral("👛"), 30, false, welcome);
    wallet->setWordWrap(false);
    brand->addWidget(wallet);
    brand->addWidget(BrandBackground::productName(welcome));
    brand->addStretch();
    column->addLayout(brand);
    auto* title = BrandBackground::whiteText(LedgioLocalizations::t(language, part, QStringLiteral("title")), 22, true,
                                             welcome);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    auto* subtitle = BrandBackground::whiteText(LedgioLocalizations::t(language, part, QStringLiteral("subtitle")), 13,
                                                false, welcome);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    column->addWidget(subtitle);
    column->addStretch();
    // Stretch 1 here against 0 for the card: extra window width goes to this side, and the card
    // stays near its preferred width.
    panes->addWidget(welcome, 1);

    auto* pane = BrandBackground::whiteCardContent(QStringLiteral("pane"));
    auto* paneColumn = new QVBoxLayout(pane);
    paneColumn->setContentsMargins(28, 28, 28, 28);
    paneColumn->setSpacing(18);
    paneColumn->addStretch();
    for (const Feature& feature : kFeatures) {
        const QString key = QString::fromLatin1(feature.key);
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        auto* icon = plainLabel(QString::fromUtf8(feature.glyph), pane);
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedSize(48, 48);
        QFont iconFont = icon->font();
        iconFont.setPointSize(18);
        icon->setFont(iconFont);
        LedgioTheme::setSheet(icon, QStringLiteral("background: @primaryTint; border-radius: 12px;"));
        // Top alignment keeps the icon level with the title when the description wraps over
        // several lines.
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* textColumn = new QVBoxLayout;
        textColumn->setSpacing(2);
        auto* featureTitle = darkText(LedgioLocalizations::t(language, part, key + QStringLiteral("_title")), 13, true,
                                      QStringLiteral("@text"), pane);
        // Every row uses this same object name, so a search by name has to ask for all matches and
        // pick by position.
        featureTitle->setObjectName(QStringLiteral("featureTitle"));
        textColumn->addWidget(featureTitle);
        textColumn->addWidget(darkText(LedgioLocalizations::t(language, part, key + QStringLiteral("_desc")), 11, false,
                                       QStringLiteral("@mutedText"), pane));
        row->addLayout(textColumn, 1);
        paneColumn->addLayout(row);
    }
    auto* start = new QPushButton(LedgioLocalizations::t(language, part, QStringLiteral("start")), pane);
    start->setObjectName(QStringLiteral("startButton"));
    start->setMinimumHeight(48);
    connect(start, &QPushButton::clicked, this, &WelcomeFeaturesScreen::goNext);
    paneColumn->addSpacing(8);
    paneColumn->addWidget(start);
    paneColumn->addStretch();
    panes->addWidget(BrandBackground::whiteCard(QStringLiteral("featuresPane"), pane, background), 0);
}

// Pushes the login before closing this page, so the navigator has a page to show in between.
void WelcomeFeaturesScreen::goNext()
{
    // The login replaces this page: there is no way back to the earlier ones.
    auto* login = new LoginScreen(m_state);
    // Once signed in, the account-type screen of the root takes every page's place.
    connect(login, &LoginScreen::accountReady, login, [login] {
        // The navigator is looked up when the signal arrives, and from the login: this page is
        // closed by then, so the lambda must not capture it.
        if (Navigator* navigator = Navigator::rootOf(login)) {
            for (RouteFrame* route : navigator->routes())
                navigator->remove(route);
        }
    });
    Navigator::rootOf(this)->push(login);
    Navigator::closeRoute(this);
}

// Same order as in goNext(): push, then close. The currency page is a new object, and the state is
// all that is handed to it.
void WelcomeFeaturesScreen::goBack()
{
    // The currency page takes this one's place again, as it first came.
    Navigator::rootOf(this)->push(new SelectCurrencyScreen(m_state));
    Navigator::closeRoute(this);
}

}  // namespace ledgio
