#include "shell/select_institution_type_screen.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "shell/brand_background.h"
#include "kit/navigator.h"
#include "kit/selectable_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

struct TypeDef
{
    const char* key;
    const char* glyph;
    QString title[3];        // ar, en, fr
    QString description[3];  // ar, en, fr
};

const QList<TypeDef>& types()
{
    static const QList<TypeDef> list{
        {"commercial", "📦",
         {QStringLiteral("مؤسسة تجارية"), QStringLiteral("Commercial"), QStringLiteral("Commerciale")},
         {QStringLiteral("وحدة مخزون/منتجات + فواتير رسمية (دفع كامل/جزئي/آجل)."),
          QStringLiteral("Inventory/products unit + official invoices (full/partial/deferred)."),
          QStringLiteral("Unité inventaire/produits + factures officielles (complet/partiel/différé).")}},
        {"services", "🛠️",
         {QStringLiteral("مقاولات وخدمات عامة"), QStringLiteral("Contracting & services"), QStringLiteral("BTP & services")},
         {QStringLiteral("عروض أسعار (Devis) + مشاريع + جدول دفعات بالمراحل — بلا مخزون."),
          QStringLiteral("Quotes (Devis) + projects + milestone payment schedule — no inventory."),
          QStringLiteral("Devis + projets + échéancier par jalons — sans inventaire.")}},
        {"both", "🧩",
         {QStringLiteral("الاثنان معاً"), QStringLiteral("Both"), QStringLiteral("Les deux")},
         {QStringLiteral("كل ميزات النوعين مجتمعة (مخزون + مشاريع وعروض أسعار)."),
          QStringLiteral("All features combined (inventory + projects & quotes)."),
          QStringLiteral("Toutes les fonctionnalités (inventaire + projets & devis).")}},
    };
    return list;
}

QString pick(const QString& language, const QString (&texts)[3])
{
    return pickByLanguage(language, texts[0], texts[1], texts[2]);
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
    content->setMaximumWidth(720);
    centre->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    m_back = new QToolButton(content);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAutoRaise(true);
    m_back->setFixedSize(44, 44);
    m_back->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 20pt; border: none; border-radius: 22px; }"
                                         "QToolButton:hover, QToolButton:focus { background: rgba(255,255,255,0.18); }"));
    connect(m_back, &QToolButton::clicked, this, [this] { Navigator::closeRoute(this); });
    top->addWidget(m_back);
    top->addStretch();
    column->addLayout(top);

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
                                        QColor(LedgioTheme::kTeal), content);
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

    if (m_selected)
        select(*m_selected);
    m_continue->setEnabled(m_selected.has_value());
    applyTexts();
    connect(&m_state, &AppState::changed, this, &SelectInstitutionTypeScreen::applyTexts);
}

void SelectInstitutionTypeScreen::applyTexts()
{
    const QString& lang = m_state.language();
    m_heading->setText(pickByLanguage(lang, QStringLiteral("حدّد نوع مؤسستك"), QStringLiteral("Choose your institution type"),
                                      QStringLiteral("Type d'institution")));
    m_note->setText(pickByLanguage(lang, QStringLiteral("ثابت بعد الإنشاء — يُغيَّر عبر الدعم الفني فقط."),
                                   QStringLiteral("Fixed after creation — changed via support only."),
                                   QStringLiteral("Fixe après création — modifiable via le support uniquement.")));
    m_continue->setText(pickByLanguage(lang, QStringLiteral("متابعة"), QStringLiteral("Continue"), QStringLiteral("Continuer")));
    const QString back = pickByLanguage(lang, QStringLiteral("رجوع"), QStringLiteral("Back"), QStringLiteral("Retour"));
    // The arrow points to the start side.
    m_back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    m_back->setAccessibleName(back);
    m_back->setToolTip(back);
    for (int i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setTexts(pick(lang, types()[i].title), pick(lang, types()[i].description));
}

void SelectInstitutionTypeScreen::select(const QString& key)
{
    m_selected = key;
    for (SelectableCard* card : std::as_const(m_cards))
        card->setSelected(card->property("key").toString() == key);
    m_continue->setEnabled(true);
}

}  // namespace ledgio
