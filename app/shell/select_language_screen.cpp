/*
 * Shows a welcome pane beside a card of language tiles. Clicking a tile only records its code and
 * enables the next button; goNext() then stores the language, waits for that to end, leaves the
 * currency page as the sole route on the navigator and hides this widget. Because the page is
 * hidden and not deleted, showAgain() can bring it back with the choice cleared. The tiles are
 * matched to a language by their "code" property.
 */
#include "shell/select_language_screen.h"

#include "shell/first_run_options.h"
#include "core/app_state.h"
#include "shell/select_currency_screen.h"
#include "shell/brand_background.h"
#include "kit/choice_tile.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// An icon, an Arabic title and an English line under it.
QWidget* featureLine(const QString& glyph, const QString& arabic, const QString& english, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = BrandBackground::whiteText(glyph, 18, false, line);
    // The icon does not wrap, so it keeps its own width and the texts, added with stretch 1, take
    // the rest of the row.
    icon->setWordWrap(false);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(BrandBackground::whiteText(arabic, 13, true, line));
    auto* sub = BrandBackground::whiteText(english, 11, false, line);
    // White at 80 percent sets the English line back behind the bold Arabic title; the transparent
    // background lets the gradient show.
    sub->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.8); background: transparent;"));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return line;
}

}  // namespace

// The texts are literals in both languages, so nothing here listens to AppState::changed.
SelectLanguageScreen::SelectLanguageScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("SelectLanguageScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new BrandBackground(this);
    outer->addWidget(background);
    auto* panes = new QHBoxLayout(background);
    panes->setContentsMargins(48, 32, 48, 32);
    panes->setSpacing(40);

    // The welcome panel.
    auto* welcome = new QWidget(background);
    auto* column = new QVBoxLayout(welcome);
    column->setSpacing(14);
    // This stretch and the one at the end of the column keep the welcome vertically centred when
    // the window is taller than its content.
    column->addStretch();
    auto* brand = new QHBoxLayout;
    brand->setSpacing(12);
    auto* wallet = BrandBackground::whiteText(QStringLiteral("👛"), 30, false, welcome);
    wallet->setWordWrap(false);
    brand->addWidget(wallet);
    brand->addWidget(BrandBackground::productName(welcome));
    brand->addStretch();
    column->addLayout(brand);
    column->addWidget(BrandBackground::whiteText(QStringLiteral("مرحباً بك في ليدجيو"), 20, true, welcome));
    column->addWidget(BrandBackground::whiteText(QStringLiteral("Welcome to Ledgio — Smart accounting"), 13, false, welcome));

    auto* syncBox = new QFrame(welcome);
    syncBox->setObjectName(QStringLiteral("syncBox"));
    // QLabel derives from QFrame, so a rule for plain QFrame would also draw the border and fill
    // around each text inside. The object name limits it to the box.
    syncBox->setStyleSheet(QStringLiteral("QFrame#syncBox { background: rgba(255,255,255,0.16);"
                                          " border: 1px solid rgba(255,255,255,0.35); border-radius: 14px; }"));
    auto* syncRow = new QHBoxLayout(syncBox);
    syncRow->setContentsMargins(16, 12, 16, 12);
    syncRow->setSpacing(12);
    auto* syncIcon = BrandBackground::whiteText(QStringLiteral("🔄"), 20, false, syncBox);
    syncIcon->setWordWrap(false);
    syncRow->addWidget(syncIcon, 0, Qt::AlignTop);
    auto* syncTexts = new QVBoxLayout;
    syncTexts->addWidget(BrandBackground::whiteText(QStringLiteral("المزامنة بين الأجهزة"), 14, true, syncBox));
    syncTexts->addWidget(BrandBackground::whiteText(
        QStringLiteral("سجّل بنفس الحساب على هاتفك وحاسوبك — تتزامن بياناتك تلقائياً في كل مكان"), 11, false, syncBox));
    syncTexts->addWidget(BrandBackground::whiteText(
        QStringLiteral("Same account on phone & desktop — your data syncs automatically"), 11, false, syncBox));
    syncRow->addLayout(syncTexts, 1);
    column->addWidget(syncBox);

    column->addWidget(featureLine(QStringLiteral("📴"), QStringLiteral("يعمل بالكامل دون إنترنت"),
                                  QStringLiteral("Works fully offline"), welcome));
    column->addWidget(featureLine(QStringLiteral("🔒"), QStringLiteral("بياناتك خاصة ومحمية"),
                                  QStringLiteral("Your data is private & secure"), welcome));
    column->addWidget(featureLine(QStringLiteral("📊"), QStringLiteral("تاجر · مؤسسة · حساب شخصي"),
                                  QStringLiteral("Merchant · Institution · Personal"), welcome));
    column->addStretch();
    // On a short window the welcome scrolls rather than squeezing its
    // wrapped lines into one.
    auto* welcomeScroll = new QScrollArea(background);
    welcomeScroll->setObjectName(QStringLiteral("welcomeScroll"));
    welcomeScroll->setFrameShape(QFrame::NoFrame);
    welcomeScroll->setWidgetResizable(true);
    // The wrapped lines follow the width of the pane, so only vertical scrolling is wanted.
    welcomeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    welcome->setObjectName(QStringLiteral("welcomePane"));
    // The scroll area, its viewport (named qt_scrollarea_viewport by Qt) and the pane each have to
    // be transparent; a single opaque one would cover the gradient.
    welcomeScroll->setStyleSheet(QStringLiteral("QScrollArea#welcomeScroll, QWidget#qt_scrollarea_viewport,"
                                                " QWidget#welcomePane { background: transparent; }"));
    welcomeScroll->viewport()->setAutoFillBackground(false);
    welcome->setAutoFillBackground(false);
    // setWidget() makes the scroll area the parent of the welcome pane, which was created as a
    // child of the background.
    welcomeScroll->setWidget(welcome);
    // With stretch 1 here and 0 for the card, extra window width goes to the welcome and the card
    // keeps its own width.
    panes->addWidget(welcomeScroll, 1);

    // The card.
    auto* card = BrandBackground::whiteCardContent(QStringLiteral("card"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(28, 28, 28, 28);
    cardColumn->setSpacing(12);
    cardColumn->addStretch();
    auto* title = plainLabel(QStringLiteral("اختر لغتك / Select Language"), card, QStringLiteral("cardTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setPointSize(17);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // "@text" is a theme token that plain Qt style sheets do not know, so the sheet goes through
    // LedgioTheme.
    LedgioTheme::setSheet(title, QStringLiteral("color: @text;"));
    cardColumn->addWidget(title);
    cardColumn->addSpacing(8);
    for (const auto& language : FirstRunOptions::languages()) {
        auto* tile = new ChoiceTile(language.flag, language.name, {}, card);
        // select() finds the chosen tile by this property.
        tile->setProperty("code", language.code);
        // The code is copied into the handler, since the loop's reference is no longer there when
        // the click comes.
        connect(tile, &QPushButton::clicked, this, [this, code = language.code] { select(code); });
        m_tiles << tile;
        cardColumn->addWidget(tile);
    }
    cardColumn->addSpacing(8);
    m_next = new QPushButton(QStringLiteral("التالي / Next"), card);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setMinimumHeight(48);
    // There is no preselected language, so the button waits for the first select().
    m_next->setEnabled(false);
    // The returned task is dropped on purpose of running detached: a QCoro coroutine starts at
    // once and goes on without its task object.
    connect(m_next, &QPushButton::clicked, this, [this] { goNext(); });
    cardColumn->addWidget(m_next);
    cardColumn->addStretch();
    panes->addWidget(BrandBackground::whiteCard(QStringLiteral("languageCard"), card, background), 0);
}

// Comparing each tile with the code makes the choice exclusive: choosing "fr" after "ar" marks one
// and clears the other in the same pass.
void SelectLanguageScreen::select(const QString& code)
{
    m_selected = code;
    for (ChoiceTile* tile : std::as_const(m_tiles))
        tile->setSelected(tile->property("code").toString() == code);
    m_next->setEnabled(true);
}

// Undoes what select() did, in the same three places: the stored choice, the tiles and the button.
// A language already stored by goNext() stays stored.
void SelectLanguageScreen::showAgain()
{
    m_selected.reset();
    for (ChoiceTile* tile : std::as_const(m_tiles))
        tile->setSelected(false);
    m_next->setEnabled(false);
    show();
}

QCoro::Task<> SelectLanguageScreen::goNext()
{
    if (!m_selected)
        co_return;
    // The page can be destroyed while setLanguage() is being waited for, so no member may be
    // touched after the wait until this pointer has been checked.
    QPointer<SelectLanguageScreen> self(this);
    // Disabled during the wait, so a second click cannot start a second run and push the currency
    // page twice.
    m_next->setEnabled(false);
    co_await m_state.setLanguage(*m_selected);
    if (!self)
        co_return;
    m_next->setEnabled(true);
    // The currency page alone over this one; its way back shows this page again.
    Navigator* navigator = Navigator::rootOf(this);
    // Routes already open are taken away first, which leaves the currency page with nothing but
    // this page beneath it.
    for (RouteFrame* route : navigator->routes())
        navigator->remove(route);
    navigator->push(new SelectCurrencyScreen(m_state));
    // Nothing of this page stays within reach of the keyboard under the next ones.
    hide();
}

}  // namespace ledgio
