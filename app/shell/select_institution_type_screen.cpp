/*
 * Builds a scrolling page of selectable cards and closes its route with the key of the card
 * picked. A click runs select(), which stores the key, marks the matching card and enables the
 * continue button; that button hands the stored key to the navigator. applyTexts() fills in the
 * texts at the end of construction and again on each state change, so a new language relabels the
 * page without touching the choice. Cards and types() are paired by position for the texts and by
 * the "key" property for the selection.
 */
#include "shell/select_institution_type_screen.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "shell/brand_background.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/selectable_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// Both members point at string literals, so copies own nothing. The key is read as Latin-1, the
// glyph holds UTF-8 and has to go through fromUtf8().
struct TypeDef
{
    const char* key;
    const char* glyph;
};

// The types; the texts of each are "institution_type.<key>" and its "_desc".
const QList<TypeDef>& types()
{
    // The order here is the order of the cards, and applyTexts() gives card i the texts of entry
    // i. The list is built once, so the returned reference stays valid.
    static const QList<TypeDef> list{{"commercial", "📦"}, {"services", "🛠️"}, {"both", "🧩"}};
    return list;
}

// For the key "services" the suffix "_desc" looks up "institution_type.services_desc", and an
// empty suffix looks up the title "institution_type.services".
QString typeText(const QString& language, const TypeDef& type, const char* suffix)
{
    return LedgioLocalizations::t(language,
                                  QStringLiteral("institution_type.") + QLatin1String(type.key) + QLatin1String(suffix));
}

}  // namespace

SelectInstitutionTypeScreen::SelectInstitutionTypeScreen(AppState& state, std::optional<QString> initial,
                                                         QWidget* parent)
    : QWidget(parent), m_state(state), m_selected(std::move(initial))
{
    setObjectName(QStringLiteral("SelectInstitutionTypeScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new BrandBackground(this);
    outer->addWidget(background);
    auto* backgroundLayout = new QVBoxLayout(background);
    backgroundLayout->setContentsMargins(0, 0, 0, 0);
    // Scrolls on a short window; the gradient shows through.
    auto* scroll = new QScrollArea(background);
    scroll->setObjectName(QStringLiteral("typeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("typeBody"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea#typeScroll, QWidget#qt_scrollarea_viewport,"
                                         " QWidget#typeBody { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    backgroundLayout->addWidget(scroll);
    scroll->setWidget(body);
    auto* centre = new QHBoxLayout(body);
    auto* content = new QWidget(body);
    // On a wider window the column stops at 720 pixels and the layout centres it.
    content->setMaximumWidth(720);
    centre->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);

    // Going back closes the route without a value, which is how the caller tells it from a choice.
    m_bar = new PageTitleBar(QString(), [this] { Navigator::closeRoute(this); }, QString(), content);
    m_bar->setInk(Qt::white);
    column->addWidget(m_bar);

    auto* icon = BrandBackground::whiteText(QStringLiteral("💼"), 30, false, content);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    m_heading = BrandBackground::whiteText({}, 20, true, content);
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_heading);
    m_note = BrandBackground::whiteText({}, 11, false, content);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setAlignment(Qt::AlignCenter);
    column->addWidget(m_note);
    column->addSpacing(12);

    for (const TypeDef& type : types()) {
        auto* card = new SelectableCard(SelectableCard::Shape::Row, QString::fromUtf8(type.glyph), QString(), QString(),
                                        LedgioTheme::colour(ColourRole::Primary), content);
        // select() compares this property with the chosen key to find the card to mark.
        card->setProperty("key", QString::fromLatin1(type.key));
        connect(card, &QPushButton::clicked, this, [this, key = QString::fromLatin1(type.key)] { select(key); });
        m_cards << card;
        column->addWidget(card);
    }
    column->addSpacing(10);

    m_continue = BrandBackground::continueButton(content);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (m_selected)
            Navigator::closeRoute(this, QVariant(*m_selected));
    });
    column->addWidget(m_continue, 0, Qt::AlignHCenter);
    column->addStretch();

    // An initial choice is applied only here because select() needs both the cards and the
    // continue button to exist.
    if (m_selected)
        select(*m_selected);
    // select() can only enable the button; this line also covers an empty initial choice, where
    // the button has to start disabled.
    m_continue->setEnabled(m_selected.has_value());
    applyTexts();
    connect(&m_state, &AppState::changed, this, &SelectInstitutionTypeScreen::applyTexts);
}

// Runs on any state change, not just a new language. It needs the heading, note, bar, button and
// cards, so the constructor calls it after making them.
void SelectInstitutionTypeScreen::applyTexts()
{
    const QString& lang = m_state.language();
    m_heading->setText(LedgioLocalizations::t(lang, QStringLiteral("institution_type.heading")));
    m_note->setText(LedgioLocalizations::t(lang, QStringLiteral("institution_type.note")));
    m_continue->setText(LedgioLocalizations::t(lang, QStringLiteral("institution_type.continue")));
    m_bar->setBackText(LedgioLocalizations::t(lang, QStringLiteral("nav.back")));
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setTexts(typeText(lang, types()[i], ""), typeText(lang, types()[i], "_desc"));
}

void SelectInstitutionTypeScreen::select(const QString& key)
{
    // When the constructor calls this, key refers to the string inside m_selected itself; QString
    // copes with being assigned to itself.
    m_selected = key;
    for (SelectableCard* card : std::as_const(m_cards))
        card->setSelected(card->property("key").toString() == key);
    m_continue->setEnabled(true);
}

}  // namespace ledgio
