#include "shell/welcome_features_screen.h"

#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "shell/login_screen.h"
#include "shell/brand_background.h"
#include "kit/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ledgio {

namespace {

struct Feature
{
    QString glyph;
    QString title;
    QString description;
};

struct Texts
{
    QString title;
    QString subtitle;
    QString button;
    QList<Feature> features;
};

Texts textsFor(const QString& language)
{
    if (language == QLatin1String("en")) {
        return {QStringLiteral("Welcome to Ledgio 👋"),
                QStringLiteral("Everything you need to manage your money in one place"),
                QStringLiteral("Get Started"),
                {{QStringLiteral("🔄"), QStringLiteral("Sync across your devices"),
                  QStringLiteral("Same account on phone & desktop — your data syncs automatically everywhere.")},
                 {QStringLiteral("📊"), QStringLiteral("Three sections in one app"),
                  QStringLiteral("Merchant (inventory & sales), institution and personal accounts.")},
                 {QStringLiteral("📴"), QStringLiteral("Works offline"),
                  QStringLiteral("Your data lives on your device and works fully without a connection.")},
                 {QStringLiteral("🔒"), QStringLiteral("Private & secure"),
                  QStringLiteral("Your data is yours alone and protected.")}}};
    }
    if (language == QLatin1String("fr")) {
        return {QStringLiteral("Bienvenue sur Ledgio 👋"),
                QStringLiteral("Tout ce qu'il faut pour gérer votre argent, au même endroit"),
                QStringLiteral("Commencer"),
                {{QStringLiteral("🔄"), QStringLiteral("Synchronisé sur vos appareils"),
                  QStringLiteral("Le même compte sur téléphone et ordinateur — vos données se synchronisent "
                                 "automatiquement partout.")},
                 {QStringLiteral("📊"), QStringLiteral("Trois sections dans une appli"),
                  QStringLiteral("Commerçant (stock et ventes), institution et compte personnel.")},
                 {QStringLiteral("📴"), QStringLiteral("Fonctionne hors ligne"),
                  QStringLiteral("Vos données restent sur votre appareil et tout fonctionne sans connexion.")},
                 {QStringLiteral("🔒"), QStringLiteral("Privé et sécurisé"),
                  QStringLiteral("Vos données n'appartiennent qu'à vous et sont protégées.")}}};
    }
    return {QStringLiteral("مرحباً بك في ليدجيو 👋"),
            QStringLiteral("كل ما تحتاجه لإدارة أموالك في مكان واحد"),
            QStringLiteral("ابدأ الآن"),
            {{QStringLiteral("🔄"), QStringLiteral("المزامنة بين أجهزتك"),
              QStringLiteral("نفس الحساب على هاتفك وحاسوبك — تتزامن بياناتك تلقائياً في كل مكان.")},
             {QStringLiteral("📊"), QStringLiteral("ثلاثة أقسام في تطبيق واحد"),
              QStringLiteral("تاجر (المخزون والمبيعات)، مؤسسة، وحساب شخصي.")},
             {QStringLiteral("📴"), QStringLiteral("يعمل دون إنترنت"),
              QStringLiteral("بياناتك على جهازك وكل شيء يعمل دون اتصال.")},
             {QStringLiteral("🔒"), QStringLiteral("خاص وآمن"), QStringLiteral("بياناتك ملكك وحدك ومحمية.")}}};
}

QLabel* darkText(const QString& text, int pointSize, bool bold, const QString& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

}  // namespace

WelcomeFeaturesScreen::WelcomeFeaturesScreen(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("WelcomeFeaturesScreen"));
    const Texts texts = textsFor(m_state.language());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* background = new BrandBackground(this);
    outer->addWidget(background);
    auto* panes = new QHBoxLayout(background);
    panes->setContentsMargins(48, 32, 48, 32);
    panes->setSpacing(40);

    auto* welcome = new QWidget(background);
    auto* column = new QVBoxLayout(welcome);
    column->setSpacing(14);
    column->addStretch();
    auto* brand = new QHBoxLayout;
    auto* wallet = BrandBackground::whiteText(QStringLiteral("👛"), 30, false, welcome);
    wallet->setWordWrap(false);
    brand->addWidget(wallet);
    brand->addWidget(BrandBackground::productName(welcome));
    brand->addStretch();
    column->addLayout(brand);
    auto* title = BrandBackground::whiteText(texts.title, 22, true, welcome);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    auto* subtitle = BrandBackground::whiteText(texts.subtitle, 13, false, welcome);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    column->addWidget(subtitle);
    column->addStretch();
    panes->addWidget(welcome, 1);

    auto* pane = BrandBackground::whiteCardContent(QStringLiteral("pane"));
    auto* paneColumn = new QVBoxLayout(pane);
    paneColumn->setContentsMargins(28, 28, 28, 28);
    paneColumn->setSpacing(18);
    paneColumn->addStretch();
    for (const Feature& feature : texts.features) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        auto* icon = new QLabel(feature.glyph, pane);
        icon->setTextFormat(Qt::PlainText);
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedSize(48, 48);
        QFont iconFont = icon->font();
        iconFont.setPointSize(18);
        icon->setFont(iconFont);
        icon->setStyleSheet(QStringLiteral("background: #E0F2F1; border-radius: 12px;"));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* textColumn = new QVBoxLayout;
        textColumn->setSpacing(2);
        auto* featureTitle = darkText(feature.title, 13, true, QStringLiteral("#212121"), pane);
        featureTitle->setObjectName(QStringLiteral("featureTitle"));
        textColumn->addWidget(featureTitle);
        textColumn->addWidget(darkText(feature.description, 11, false, QStringLiteral("#757575"), pane));
        row->addLayout(textColumn, 1);
        paneColumn->addLayout(row);
    }
    auto* start = new QPushButton(texts.button, pane);
    start->setObjectName(QStringLiteral("startButton"));
    start->setMinimumHeight(48);
    connect(start, &QPushButton::clicked, this, &WelcomeFeaturesScreen::goNext);
    paneColumn->addSpacing(8);
    paneColumn->addWidget(start);
    paneColumn->addStretch();
    panes->addWidget(BrandBackground::whiteCard(QStringLiteral("featuresPane"), pane, background), 0);
}

void WelcomeFeaturesScreen::goNext()
{
    // The login replaces this page: there is no way back to the earlier ones.
    auto* login = new LoginScreen(m_state);
    // Once signed in, the account-type screen of the root takes every page's place.
    connect(login, &LoginScreen::accountReady, login, [login] {
        if (Navigator* navigator = Navigator::rootOf(login)) {
            for (RouteFrame* route : navigator->routes())
                navigator->remove(route);
        }
    });
    Navigator::rootOf(this)->push(login);
    Navigator::closeRoute(this);
}

}  // namespace ledgio
