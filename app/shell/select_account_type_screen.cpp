/*
 * Lets the owner pick an account type on a card and stores it as the active section. The
 * constructor makes the cards, preselects a type and fills in the texts, which applyTexts() writes
 * again whenever the app state changes. select() keeps the choice, the cards' marks and the
 * Continue button in step. continueWith() asks for the institution type first where one is needed,
 * then stores the section; m_busy keeps a second run from starting meanwhile.
 */
#include "shell/select_account_type_screen.h"

#include "l10n/app_localizations.h"
#include "shell/ledgio_app.h"
#include "shell/first_run_options.h"
#include "core/app_state.h"
#include "shell/select_institution_type_screen.h"
#include "shell/brand_background.h"
#include "kit/navigator.h"
#include "kit/selectable_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

SelectAccountTypeScreen::SelectAccountTypeScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("SelectAccountTypeScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new BrandBackground(this);
    outer->addWidget(background);
    auto* centre = new QHBoxLayout(background);
    auto* content = new QWidget(background);
    content->setMaximumWidth(900);
    centre->addWidget(content);

    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    column->addStretch();
    auto* name = BrandBackground::productName(content);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    // Made without text, like the subtitle and the cards; applyTexts() at the end of the
    // constructor fills them in.
    m_title = BrandBackground::whiteText({}, 20, true, content);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_subtitle = BrandBackground::whiteText({}, 12, false, content);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_subtitle);
    column->addSpacing(20);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(24);
    cards->addStretch();
    for (const auto& type : FirstRunOptions::accountTypes()) {
        auto* card = new SelectableCard(SelectableCard::Shape::Column, type.glyph, QString(), QString(), type.accent,
                                        content);
        // The id kept on the card is what select() compares and what applyTexts() builds its text
        // keys from.
        card->setProperty("type", type.id);
        // The id is copied into the lambda, as `type` refers to the loop's current element only.
        connect(card, &QPushButton::clicked, this, [this, id = type.id] { select(id); });
        m_cards << card;
        cards->addWidget(card);
    }
    cards->addStretch();
    column->addLayout(cards);
    column->addSpacing(28);

    m_continue = BrandBackground::continueButton(content);
    connect(m_continue, &QPushButton::clicked, this, [this] { continueWith(); });
    column->addWidget(m_continue, 0, Qt::AlignHCenter);
    column->addStretch();

    // Taken once, when the page is first built.
    select(FirstRunOptions::initialAccountType(m_state.lastAccountType().value_or(QString())));
    applyTexts();
    connect(&m_state, &AppState::changed, this, &SelectAccountTypeScreen::applyTexts);
}

void SelectAccountTypeScreen::applyTexts()
{
    const QString& lang = m_state.language();
    m_title->setText(LedgioLocalizations::t(lang, QStringLiteral("select_account_type")));
    m_subtitle->setText(LedgioLocalizations::t(lang, QStringLiteral("account_type_subtitle")));
    m_continue->setText(LedgioLocalizations::t(lang, QStringLiteral("continue_btn")));
    for (SelectableCard* card : std::as_const(m_cards)) {
        const QString id = card->property("type").toString();
        // The id is itself the title's key: "institution" gives the title from "institution" and
        // the description from "account_type_institution_desc". A new account type needs both
        // texts.
        card->setTexts(LedgioLocalizations::t(lang, id),
                       LedgioLocalizations::t(lang, QStringLiteral("account_type_") + id + QStringLiteral("_desc")));
    }
}

void SelectAccountTypeScreen::select(const QString& type)
{
    m_selected = type;
    for (SelectableCard* card : std::as_const(m_cards))
        card->setSelected(card->property("type").toString() == type);
    // Tests m_busy as well, because the cards can still be clicked while continueWith() waits, and
    // such a click must not enable the button again.
    m_continue->setEnabled(!m_selected.isEmpty() && !m_busy);
}

QCoro::Task<> SelectAccountTypeScreen::continueWith()
{
    if (m_selected.isEmpty() || m_busy)
        co_return;
    QPointer<SelectAccountTypeScreen> self(this);
    // A copy, so that a card clicked during the waits below does not change the type this run
    // stores.
    const QString type = m_selected;
    // Set before the first co_await; later, a second click could get past the test above.
    m_busy = true;
    m_continue->setEnabled(false);

    if (type == QLatin1String("institution")) {
        auto* page = new SelectInstitutionTypeScreen(m_state, m_state.institutionType());
        const Navigator::Result chosen = co_await Navigator::rootOf(this)->push(page);
        if (!self)
            co_return;
        // No result, an invalid one and an empty string all count as going back without a choice.
        const QString institutionType = chosen && chosen->isValid() ? chosen->toString() : QString();
        if (institutionType.isEmpty()) {
            // Back without a choice: nothing is stored and the page stays.
            m_busy = false;
            m_continue->setEnabled(true);
            co_return;
        }
        // Stored before the section, since storing the section opens the home window, and the
        // institution type should be in place by then.
        co_await m_state.setInstitutionType(institutionType);
        if (!self)
            co_return;
    }

    // The home window opened now comes without the lock gate; the root
    // screen opens it as soon as the section is stored.
    LedgioApp* root = LedgioApp::of(this);
    // Must come before setActiveSection(), which sets off the opening. When no LedgioApp is found
    // the section is stored all the same.
    if (root)
        root->openNextHomeWithoutLockGate();
    co_await m_state.setActiveSection(type);
    if (!self)
        co_return;
    // Reached only if the page is still there after the section was stored; it can then be used
    // again.
    m_busy = false;
    m_continue->setEnabled(true);
}

}  // namespace ledgio
