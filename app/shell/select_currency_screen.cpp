/*
 * Lets the user choose a currency from a scrolling list during the first run and stores it in the
 * app state. A clicked tile goes through select(), which marks it and enables Next; goNext()
 * stores the code, opens the features page and closes this one. goBack() returns to the language
 * page beneath. Title, subtitle and button texts are set by applyTexts(), once at the end of the
 * constructor and again on every change of the state.
 */
#include "shell/select_currency_screen.h"

#include "shell/first_run_options.h"
#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "shell/welcome_features_screen.h"
#include "shell/brand_background.h"
#include "shell/select_language_screen.h"
#include "kit/choice_tile.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

SelectCurrencyScreen::SelectCurrencyScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("SelectCurrencyScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new BrandBackground(this);
    outer->addWidget(background);
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(14);
    // The way back to the language at the start of the name's row, first on
    // the page as it reads; the name keeps the middle of the row.
    auto* top = new QGridLayout;
    m_bar = new PageTitleBar(QString(), [this] { goBack(); }, QString(), background);
    m_bar->setInk(Qt::white);
    // The bar and the name share cell 0,0 of the grid, so the name is centred on the whole row. In
    // columns of their own, the name would be centred only in the width the bar leaves, and would
    // shift with the length of the back text.
    top->addWidget(m_bar, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
    auto* name = BrandBackground::productName(background);
    name->setAlignment(Qt::AlignCenter);
    top->addWidget(name, 0, 0, Qt::AlignCenter);
    column->addLayout(top);

    auto* card = new QFrame(background);
    card->setObjectName(QStringLiteral("currencyCard"));
    card->setMaximumWidth(520);
    LedgioTheme::setSheet(card, QStringLiteral("QFrame#currencyCard { background: @card; border-radius: 20px; }"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(24, 22, 24, 22);
    cardColumn->setSpacing(8);
    m_title = plainLabel(QString(), card, QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(17);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    LedgioTheme::setSheet(m_title, QStringLiteral("color: @text;"));
    m_subtitle = plainLabel(QString(), card, QStringLiteral("subtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    LedgioTheme::setSheet(m_subtitle, QStringLiteral("color: @mutedText;"));
    cardColumn->addWidget(m_title);
    cardColumn->addWidget(m_subtitle);

    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("currencyList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("listBody"));
    // Selected by object name, so the background stays on the list's body and is not passed down
    // to the tiles.
    LedgioTheme::setSheet(list, QStringLiteral("QWidget#listBody { background: @card; }"));
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(2, 2, 2, 2);
    listColumn->setSpacing(8);
    for (const auto& currency : FirstRunOptions::currencies()) {
        auto* tile = new ChoiceTile(
                currency.flag, LedgioLocalizations::t(m_state.language(), QStringLiteral("currency"), currency.code),
                currency.symbol, list);
        // select() reads this code back to find the tile to mark.
        tile->setProperty("code", currency.code);
        // The code is copied into the lambda, as `currency` refers to the loop's current element
        // only.
        connect(tile, &QPushButton::clicked, this, [this, code = currency.code] { select(code); });
        m_tiles << tile;
        listColumn->addWidget(tile);
    }
    // Takes up the spare height, so a short list keeps its tiles together at the top instead of
    // spreading them out.
    listColumn->addStretch();
    scroll->setWidget(list);
    // The list alone stretches: it takes the height the card has left and scrolls within it, while
    // the title above and Next below stay in view.
    cardColumn->addWidget(scroll, 1);

    m_next = new QPushButton(card);
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setMinimumHeight(48);
    // No currency is preselected; the button waits for the first click on a tile.
    m_next->setEnabled(false);
    connect(m_next, &QPushButton::clicked, this, [this] { goNext(); });
    cardColumn->addWidget(m_next);
    column->addWidget(card, 1, Qt::AlignHCenter);
    // With the maximum of 520 set above, the card stays between 420 and 520 wide.
    card->setMinimumWidth(420);

    // Comes after all the widgets it writes to have been made, and before the connection that
    // repeats it.
    applyTexts();
    connect(&m_state, &AppState::changed, this, &SelectCurrencyScreen::applyTexts);
}

void SelectCurrencyScreen::applyTexts()
{
    const QString& language = m_state.language();
    m_title->setText(LedgioLocalizations::t(language, QStringLiteral("select_currency.title")));
    m_subtitle->setText(LedgioLocalizations::t(language, QStringLiteral("select_currency.subtitle")));
    m_next->setText(LedgioLocalizations::t(language, QStringLiteral("select_currency.next")));
    m_bar->setBackText(LedgioLocalizations::t(language, QStringLiteral("nav.back")));
}

void SelectCurrencyScreen::select(const QString& code)
{
    m_selected = code;
    // Going through all tiles also takes the mark off the one chosen before, so at most the tiles
    // with this code are marked.
    for (ChoiceTile* tile : std::as_const(m_tiles))
        tile->setSelected(tile->property("code").toString() == code);
    m_next->setEnabled(true);
}

QCoro::Task<> SelectCurrencyScreen::goNext()
{
    // m_selected holds no value until a tile has been clicked, and it is dereferenced below.
    if (!m_selected)
        co_return;
    // The page may be deleted while the currency is being stored; the pointer is tested before any
    // member is used again.
    QPointer<SelectCurrencyScreen> self(this);
    m_next->setEnabled(false);
    co_await m_state.setCurrency(*m_selected);
    if (!self)
        co_return;
    m_next->setEnabled(true);
    // The new page is pushed before this one is closed, so the language page beneath does not come
    // up in between. The push is not awaited, as its result belongs to the new page's closing and
    // this page would stay open until then.
    Navigator::rootOf(this)->push(new WelcomeFeaturesScreen(m_state));
    Navigator::closeRoute(this);
}

void SelectCurrencyScreen::goBack()
{
    // The language page lies under every first-run page: it shows again as
    // it first did, with nothing chosen.
    if (auto* language = window()->findChild<SelectLanguageScreen*>())
        language->showAgain();
    // Closed after the language page has been reset, so that page is ready when it comes into
    // view. If none is found in the window, this page just closes.
    Navigator::closeRoute(this);
}

}  // namespace ledgio
