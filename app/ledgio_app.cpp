/*
 * Keeps one page on show that matches the application state. The state's change signal runs
 * rebuild, which applies theme and direction, asks screenFor for the screen the state calls for
 * and has buildPage make it. The page is replaced only when the screen, language or brightness
 * differs from what is on show.
 */
#include "ledgio_app.h"

#include "providers/app_state.h"
#include "utils/theme.h"
#include "widgets/placeholder_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ledgio {

namespace {

// Shown in place of a screen that could not be built.
QWidget* errorPanel(const QString& message, QWidget* parent)
{
    auto* panel = new QLabel(message, parent);
    panel->setObjectName(QStringLiteral("errorPanel"));
    // Plain text, so that angle brackets in an exception's message are shown and not read as
    // markup.
    panel->setTextFormat(Qt::PlainText);
    panel->setWordWrap(true);
    panel->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    panel->setContentsMargins(16, 16, 16, 16);
    panel->setStyleSheet(QStringLiteral("QLabel#errorPanel { background: #FFCDD2; color: #B71C1C; font-size: 12pt; }"));
    return panel;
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

// The order decides: role and section count only once logged in, and the staff roles come before
// the section test, so a supervisor without an active section still gets the staff home.
QString LedgioApp::screenFor(const AppState& state)
{
    if (!state.isLoggedIn())
        return QStringLiteral("SelectLanguageScreen");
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
        return new PlaceholderPage(screen, QStringLiteral("select_language"), m_state, this);
    if (screen == QLatin1String("SelectAccountTypeScreen"))
        return new PlaceholderPage(screen, QStringLiteral("select_account_type"), m_state, this);
    if (screen == QLatin1String("HomeScreen"))
        return new PlaceholderPage(screen, QStringLiteral("smart_accounting"), m_state, this);
    // The staff homes.
    return new PlaceholderPage(screen, QStringLiteral("sales"), m_state, this);
}

void LedgioApp::rebuild()
{
    LedgioTheme::apply(m_state.darkMode(), m_state.language());
    setLayoutDirection(m_state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);

    const QString screen = screenFor(m_state);
    const QString builtFor = m_state.language() + (m_state.darkMode() ? QStringLiteral("/dark") : QStringLiteral("/light"));
    // Going from "en/light" to "en/dark" builds a new page; a change that touches neither screen,
    // language nor brightness keeps the present page and what it holds.
    if (m_page && screen == m_screenName && builtFor == m_builtFor)
        return;

    QWidget* page = nullptr;
    try {
        page = buildPage(screen);
    } catch (const std::exception& error) {
        page = errorPanel(QString::fromUtf8(error.what()), this);
    }
    if (m_page) {
        layout()->removeWidget(m_page);
        // Deleted later, not at once, because the change that led here may have come from a
        // handler of the old page that is still running.
        m_page->deleteLater();
    }
    m_page = page;
    m_screenName = screen;
    m_builtFor = builtFor;
    layout()->addWidget(page);
    page->show();
}

}  // namespace ledgio
