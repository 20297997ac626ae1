#include "shell/ledgio_app.h"
#include "shell/login_screen.h"

#include "core/app_state.h"
#include "shell/home_screen.h"
#include "shell/select_account_type_screen.h"
#include "shell/select_language_screen.h"
#include "kit/plain_label.h"
#include "kit/theme.h"
#include "shell/lock_gate.h"
#include "kit/navigator.h"
#include "seller/screens/seller_home_screen.h"
#include "seller/screens/supervisor_home_screen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPainter>
#include <QVariantAnimation>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

#include <utility>

namespace ledgio {

namespace {

// Shown in place of a screen that could not be built.
QWidget* errorPanel(const QString& message, QWidget* parent)
{
    auto* panel = plainLabel(message, parent, QStringLiteral("errorPanel"));
    panel->setWordWrap(true);
    panel->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    panel->setContentsMargins(16, 16, 16, 16);
    LedgioTheme::setSheet(panel, QStringLiteral("QLabel#errorPanel { background: @errorPanel; color: @errorPanelText; font-size: 12pt; }"));
    return panel;
}

// The toolkit's own texts (buttons of standard dialogs, context menus) in the
// language of the application.
void applyLocale(const QString& language)
{
    static QTranslator* translator = nullptr;
    static QString installed;
    // The kit's own words (a popup's close button) follow the default locale.
    QLocale::setDefault(QLocale(language));
    if (installed == language)
        return;
    installed = language;
    if (!translator) {
        translator = new QTranslator(QCoreApplication::instance());
    } else {
        QCoreApplication::removeTranslator(translator);
    }
    if (translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// A picture of the screen as it was, over the new look, drawn at a falling
// opacity: each step blends the one picture, with no effect drawing it
// again offscreen first.
class FadingPicture : public QWidget
{
public:
    FadingPicture(const QPixmap& picture, QWidget* parent)
        : QWidget(parent), m_picture(picture)
    {
        setObjectName(QStringLiteral("fadingPicture"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
    double m_opacity = 1.0;
};

// Lays a picture of the screen as it was over the new look and fades it out.
void crossFade(QWidget* root, const QPixmap& before)
{
    auto* overlay = new FadingPicture(before, root);
    overlay->setGeometry(root->rect());
    overlay->show();
    overlay->raise();
    auto* fade = new QVariantAnimation(overlay);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QVariantAnimation::valueChanged, overlay,
                     [overlay](const QVariant& value) { overlay->setOpacity(value.toDouble()); });
    QObject::connect(fade, &QVariantAnimation::finished, overlay, &QObject::deleteLater);
    fade->start();
}

}  // namespace

LedgioApp::LedgioApp(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("LedgioApp"));
    setWindowTitle(QStringLiteral("Ledgio"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_state, &AppState::changed, this, &LedgioApp::rebuild);
    rebuild();
}

LedgioApp* LedgioApp::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* root = qobject_cast<LedgioApp*>(w))
            return root;
    }
    return nullptr;
}

QString LedgioApp::screenFor(const AppState& state)
{
    // A computer whose owner chose an account type and that a seller or a
    // supervisor signed out of opens the login: its language and currency
    // are chosen already.
    if (!state.isLoggedIn())
        return state.accountTypes().isEmpty() ? QStringLiteral("SelectLanguageScreen") : QStringLiteral("LoginScreen");
    if (state.role() == UserRole::Supervisor)
        return QStringLiteral("SupervisorHomeScreen");
    if (state.role() == UserRole::Employee)
        return QStringLiteral("SellerHomeScreen");
    if (!state.activeSection())
        return QStringLiteral("SelectAccountTypeScreen");
    return QStringLiteral("HomeScreen");
}

QWidget* LedgioApp::buildPage(const QString& screen)
{
    if (screen == QLatin1String("SelectLanguageScreen"))
        return new SelectLanguageScreen(m_state, this);
    if (screen == QLatin1String("LoginScreen"))
        return new LoginScreen(m_state, this);
    if (screen == QLatin1String("SelectAccountTypeScreen"))
        return new SelectAccountTypeScreen(m_state, this);
    if (screen == QLatin1String("HomeScreen")) {
        if (std::exchange(m_homeWithoutGate, false))
            return new HomeScreen(m_state, this);
        AppState& state = m_state;
        return new LockGate(state, [&state](QWidget* parent) { return new HomeScreen(state, parent); }, this);
    }
    if (screen == QLatin1String("SupervisorHomeScreen"))
        return new SupervisorHomeScreen(m_state, this);
    return new SellerHomeScreen(m_state, this);
}

void LedgioApp::rebuild()
{
    applyLocale(m_state.language());
    // A change of theme is animated over 200 ms.
    const bool themeChanged = m_page && m_darkMode != m_state.darkMode();
    const QPixmap before = themeChanged && isVisible() ? grab() : QPixmap();
    m_darkMode = m_state.darkMode();
    LedgioTheme::apply(m_state.darkMode(), m_state.language());
    setLayoutDirection(m_state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);

    const QString screen = screenFor(m_state);
    const QString builtFor = m_state.language() + (m_state.darkMode() ? QStringLiteral("/dark") : QStringLiteral("/light"));
    // The first-run pages and the home window follow the state themselves:
    // they keep the user's choice, the tab and frame shown, the popups open
    // and the lock while the state calls for them. Other pages are built
    // again in a new language or theme.
    const bool sameScreen = m_page && screen == m_screenName;
    const bool followsState = qobject_cast<SelectLanguageScreen*>(m_page.data())
                              || qobject_cast<SelectAccountTypeScreen*>(m_page.data())
                              || qobject_cast<LockGate*>(m_page.data()) || qobject_cast<HomeScreen*>(m_page.data());
    if (sameScreen && (builtFor == m_builtFor || followsState)) {
        m_builtFor = builtFor;
        if (!before.isNull())
            crossFade(this, before);
        return;
    }
    // Another screen: the pages opened over the old one go with it.
    if (!sameScreen) {
        if (Navigator* navigator = Navigator::find(window())) {
            for (RouteFrame* route : navigator->routes())
                navigator->remove(route);
        }
    }

    QWidget* page = nullptr;
    try {
        page = buildPage(screen);
    } catch (const std::exception& error) {
        page = errorPanel(QString::fromUtf8(error.what()), this);
    }
    if (m_page) {
        layout()->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_page = page;
    m_screenName = screen;
    m_builtFor = builtFor;
    layout()->addWidget(page);
    page->show();
    if (!before.isNull())
        crossFade(this, before);
}

}  // namespace ledgio
