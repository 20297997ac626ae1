// The colours of the screens come from the theme: the dark look recolours
// them, and no screen writes a colour of its own.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/server_sync_service.h"
#include "kit/app_lifecycle.h"
#include "kit/desktop_nav.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "merchant/screens/merchant_screen.h"
#include "shell/home_screen.h"
#include "shell/ledgio_app.h"
#include "shell/settings_screen.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

constexpr char kHandle[] = "LDG-0A1B-2C3D";
constexpr char kDevice[] = "device-1";

// The colours `page` and the widgets in it are given: those their style
// sheets name and the grounds they fill themselves.
QSet<QString> coloursShownIn(QWidget* page)
{
    static const QRegularExpression hex(QStringLiteral("#[0-9a-fA-F]{6}\\b"));
    QSet<QString> colours;
    QList<QWidget*> widgets = page->findChildren<QWidget*>();
    widgets << page;
    for (QWidget* widget : widgets) {
        for (auto it = hex.globalMatch(widget->styleSheet()); it.hasNext();)
            colours << it.next().captured().toLower();
        if (widget->autoFillBackground())
            colours << widget->palette().color(widget->backgroundRole()).name();
    }
    return colours;
}

// The widgets in `page` whose style sheet still holds a colour role by name.
QStringList unresolvedSheets(QWidget* page)
{
    static const QRegularExpression token(QStringLiteral("@[a-z][A-Za-z]+"));
    QStringList found;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (token.match(widget->styleSheet()).hasMatch())
            found << widget->objectName() + QStringLiteral(": ") + widget->styleSheet();
    }
    return found;
}

QString lightOf(ColourRole role)
{
    return LedgioTheme::colour(role, false).name();
}
QString darkOf(ColourRole role)
{
    return LedgioTheme::colour(role, true).name();
}

}  // namespace

class ThemeColoursTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    Standin m_standin;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<AppState> m_state;

    // The owner signed in, the merchant's home window open in a window.
    LedgioApp* openHome()
    {
        m_platform->resetPreferences();
        auto& prefs = *m_platform->preferences;
        await(prefs.setBool("isLoggedIn", true));
        await(prefs.setString("userHandle", QString::fromLatin1(kHandle)));
        await(prefs.setString("deviceId", QString::fromLatin1(kDevice)));
        await(prefs.setString("language", QStringLiteral("en")));
        await(prefs.setString("userRole", QStringLiteral("owner")));
        await(prefs.setString("activeSection", QStringLiteral("merchant")));
        m_state = std::make_unique<AppState>();
        await(m_state->loadPreferences());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 800);
        auto* root = new LedgioApp(*m_state, m_window.get());
        root->resize(1280, 800);
        m_window->show();
        return root;
    }

    // Opens the merchant's screen `key` as the sidebar does and waits for
    // the page named `screen` to be on top; null when it never came.
    QWidget* openPage(const QString& key, const QString& screen)
    {
        desktopMerchantModule().setValue(key);
        QWidget* page = nullptr;
        const bool opened = QTest::qWaitFor([&] {
            for (QWidget* widget : m_window->findChildren<QWidget*>()) {
                if (widget->isVisible() && QLatin1String(widget->metaObject()->className()).endsWith(screen))
                    page = widget;
            }
            return page != nullptr;
        });
        return opened ? page : nullptr;
    }

    bool closePages()
    {
        Navigator* navigator = Navigator::find(m_window.get());
        if (!navigator)
            return false;
        for (RouteFrame* route : navigator->routes())
            navigator->remove(route);
        return QTest::qWaitFor([&] { return navigator->routes().isEmpty(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin));
        AppLifecycle::instance().setFollowsSystem(false);
        HomeScreen::intervals().silentSync = std::chrono::hours(1);
        HomeScreen::intervals().probe = std::chrono::hours(1);
        ServerSyncService::setIdentity(QString::fromLatin1(kHandle), QString::fromLatin1(kDevice));
    }

    void cleanup()
    {
        m_window.reset();
        LedgioTheme::apply(false, QStringLiteral("en"));
    }

    void cleanupTestCase()
    {
        m_state.reset();
        m_platform.reset();
    }

    // The screens opened after the switch in the settings show the dark
    // values of the roles their light build showed, and none of the light ones.
    void theDarkSwitchRecoloursTheScreens()
    {
        LedgioApp* root = openHome();
        QTRY_VERIFY(root->window()->findChild<MerchantScreen*>());
        const QList<std::pair<QString, QString>> pages = {{QStringLiteral("customers"), QStringLiteral("CustomersScreen")},
                                                          {QStringLiteral("reports"), QStringLiteral("ReportsScreen")},
                                                          {QStringLiteral("cashbox"), QStringLiteral("CashBoxScreen")}};
        QMap<QString, QSet<QString>> light;
        for (const auto& [key, screen] : pages) {
            QWidget* page = openPage(key, screen);
            QVERIFY2(page, qPrintable(screen));
            light[key] = coloursShownIn(page);
            QVERIFY2(unresolvedSheets(page).isEmpty(), qPrintable(unresolvedSheets(page).join(QLatin1Char('\n'))));
            QVERIFY(closePages());
        }

        auto* settingsButton = m_window->findChild<QToolButton*>(QStringLiteral("topbarSettings"));
        QVERIFY(settingsButton);
        QTest::mouseClick(settingsButton, Qt::LeftButton);
        QAbstractButton* darkSwitch = nullptr;
        QTRY_VERIFY((darkSwitch = m_window->findChild<QAbstractButton*>(QStringLiteral("darkModeSwitch"))));
        QVERIFY(!darkSwitch->isChecked());
        QTest::mouseClick(darkSwitch, Qt::LeftButton, {}, darkSwitch->rect().center());
        QTRY_VERIFY(m_state->darkMode() && LedgioTheme::darkLook());
        QCOMPARE(qApp->palette().color(QPalette::Window), LedgioTheme::colour(ColourRole::Page));
        QVERIFY(closePages());

        // The roles whose two values differ, by what a screen is made of.
        const ColourRole roles[] = {ColourRole::Primary, ColourRole::Text,      ColourRole::MutedText,
                                    ColourRole::Card,    ColourRole::Border,    ColourRole::Divider,
                                    ColourRole::Page,    ColourRole::PrimaryTint, ColourRole::DangerText,
                                    ColourRole::SuccessText, ColourRole::Ink,   ColourRole::FieldBorder};
        for (const auto& [key, screen] : pages) {
            QWidget* page = openPage(key, screen);
            QVERIFY2(page, qPrintable(screen));
            const QSet<QString> dark = coloursShownIn(page);
            QVERIFY2(unresolvedSheets(page).isEmpty(), qPrintable(unresolvedSheets(page).join(QLatin1Char('\n'))));
            int followed = 0;
            for (ColourRole role : roles) {
                const QString name = LedgioTheme::roleName(role);
                if (!light[key].contains(lightOf(role)))
                    continue;
                QVERIFY2(!dark.contains(lightOf(role)), qPrintable(screen + QStringLiteral(" keeps the light ") + name));
                QVERIFY2(dark.contains(darkOf(role)), qPrintable(screen + QStringLiteral(" lacks the dark ") + name));
                ++followed;
            }
            QVERIFY2(followed >= 2, qPrintable(screen + QStringLiteral(" showed too few roles to tell")));
            QVERIFY(closePages());
        }
    }

    // A screen open while the look is switched takes the
    // dark values of the roles it showed, in place, without being opened
    // again; switched back, it shows its light colours again.
    void anOpenScreenFollowsTheSwitch()
    {
        LedgioApp* root = openHome();
        QTRY_VERIFY(root->window()->findChild<MerchantScreen*>());
        const QPointer<QWidget> page = openPage(QStringLiteral("customers"), QStringLiteral("CustomersScreen"));
        QVERIFY(page);
        const QSet<QString> light = coloursShownIn(page);

        // The page covers the top bar: the look is set as the settings' switch sets it.
        await(m_state->setDarkMode(true));
        QTRY_VERIFY(LedgioTheme::darkLook());
        QVERIFY(page);

        const ColourRole roles[] = {ColourRole::Primary, ColourRole::Text,      ColourRole::MutedText,
                                    ColourRole::Card,    ColourRole::Border,    ColourRole::Divider,
                                    ColourRole::Page,    ColourRole::PrimaryTint, ColourRole::DangerText,
                                    ColourRole::SuccessText, ColourRole::Ink,   ColourRole::FieldBorder};
        const QSet<QString> dark = coloursShownIn(page);
        int followed = 0;
        for (ColourRole role : roles) {
            const QString name = LedgioTheme::roleName(role);
            if (!light.contains(lightOf(role)))
                continue;
            QVERIFY2(!dark.contains(lightOf(role)), qPrintable(QStringLiteral("the open page keeps the light ") + name));
            QVERIFY2(dark.contains(darkOf(role)), qPrintable(QStringLiteral("the open page lacks the dark ") + name));
            ++followed;
        }
        QVERIFY2(followed >= 2, "the page showed too few roles to tell");

        await(m_state->setDarkMode(false));
        QTRY_VERIFY(!LedgioTheme::darkLook());
        QVERIFY(page);
        QTRY_COMPARE(coloursShownIn(page), light);
    }

    // Roles that share a value in one look and differ in the other part
    // again on the way back: a widget keeps the roles its sheet and palette
    // were given, never a value to tell them by.
    void rolesSharingAValueFollowTheSwitchApart_data()
    {
        QTest::addColumn<int>("firstRole");
        QTest::addColumn<int>("secondRole");
        QTest::addColumn<bool>("sharedInDark");
        // One value in the dark look, two in the light one.
        QTest::newRow("danger, dangerText") << int(ColourRole::Danger) << int(ColourRole::DangerText) << true;
        QTest::newRow("owe, dangerText") << int(ColourRole::Owe) << int(ColourRole::DangerText) << true;
        // One value in the light look, two in the dark one.
        QTest::newRow("primaryDeep, primaryDark") << int(ColourRole::PrimaryDeep) << int(ColourRole::PrimaryDark) << false;
    }
    void rolesSharingAValueFollowTheSwitchApart()
    {
        QFETCH(int, firstRole);
        QFETCH(int, secondRole);
        QFETCH(bool, sharedInDark);
        const auto first = ColourRole(firstRole);
        const auto second = ColourRole(secondRole);
        QCOMPARE(LedgioTheme::colour(first, sharedInDark), LedgioTheme::colour(second, sharedInDark));
        QVERIFY(LedgioTheme::colour(first, !sharedInDark) != LedgioTheme::colour(second, !sharedInDark));

        // Built in the look where the two share their value.
        LedgioTheme::apply(sharedInDark, QStringLiteral("en"));
        QWidget page;
        QList<QLabel*> labels;
        for (ColourRole role : {first, second}) {
            auto* label = new QLabel(QStringLiteral("figure"), &page);
            const QString name = LedgioTheme::roleName(role);
            LedgioTheme::setSheet(label, QStringLiteral("QLabel { color: @%1; border: 1px solid @%1; }").arg(name));
            LedgioTheme::setPaletteRoles(label, {{QPalette::Window, role}});
            labels << label;
        }
        QCOMPARE(labels[0]->styleSheet(), labels[1]->styleSheet());
        page.show();

        for (const bool dark : {!sharedInDark, sharedInDark, !sharedInDark}) {
            LedgioTheme::apply(dark, QStringLiteral("en"));
            for (int i = 0; i < 2; ++i) {
                const ColourRole role = i == 0 ? first : second;
                const QString shown = LedgioTheme::colour(role, dark).name();
                QCOMPARE(labels[i]->styleSheet(), QStringLiteral("QLabel { color: %1; border: 1px solid %1; }").arg(shown));
                QCOMPARE(labels[i]->palette().color(QPalette::Window), LedgioTheme::colour(role, dark));
            }
        }
        // A sheet its screen wrote since, of its own, is left as written.
        labels[0]->setStyleSheet(QStringLiteral("QLabel { color: palette(text); }"));
        LedgioTheme::apply(sharedInDark, QStringLiteral("en"));
        QCOMPARE(labels[0]->styleSheet(), QStringLiteral("QLabel { color: palette(text); }"));
        QCOMPARE(LedgioTheme::roleSheet(labels[0]), QStringLiteral("QLabel { color: palette(text); }"));
        QCOMPARE(LedgioTheme::roleSheet(labels[1]), QStringLiteral("QLabel { color: @%1; border: 1px solid @%1; }")
                                                        .arg(LedgioTheme::roleName(second)));
    }

    // A role seen through: its colour in the look applied, with that alpha.
    void aRoleSeenThroughFollowsTheSwitch()
    {
        for (const bool dark : {false, true}) {
            LedgioTheme::apply(dark, QStringLiteral("en"));
            QColor seen = LedgioTheme::colour(ColourRole::Primary, dark);
            seen.setAlpha(30);
            QCOMPARE(LedgioTheme::sheet(QStringLiteral("background: @primary/30; color: @nothing;")),
                     QStringLiteral("background: %1; color: @nothing;").arg(seen.name(QColor::HexArgb)));
        }
    }

    // A colour written in a screen's source stays light in the dark look:
    // colours are named in the theme, the printed documents' too (the
    // theme's paper colours).
    void noColourIsWrittenOutsideTheTheme()
    {
        const QString app = QStringLiteral(LEDGIO_SOURCE_DIR "/app/");
        const QSet<QString> allowed = {
            QStringLiteral("kit/theme.h"),
            QStringLiteral("kit/theme.cpp"),
            // The page the browser shows after signing in with Google.
            QStringLiteral("core/google_desktop_auth.cpp"),
        };
        static const QRegularExpression written(
            QStringLiteral("#[0-9A-Fa-f]{6}\\b|#[0-9A-Fa-f]{3}\\b|0x[Ff]{2}[0-9A-Fa-f]{6}\\b|QColor\\(0x"
                           "|QColor\\(\\d+, *\\d+, *\\d+\\)|QColor [A-Za-z]+\\(0x"));
        QStringList found;
        int scanned = 0;
        for (QDirIterator it(app, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            const QString relative = path.mid(app.size());
            if (allowed.contains(relative))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            ++scanned;
            int line = 0;
            for (const QByteArray& text : file.readAll().split('\n')) {
                ++line;
                const QString shown = QString::fromUtf8(text);
                if (written.match(shown).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(relative).arg(line).arg(shown.trimmed());
            }
        }
        QVERIFY2(scanned > 100, "the sources were not found");
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ThemeColoursTest)
#include "test_theme_colours.moc"
