// The update check and its dialog.
#include "core/platform/url_launcher.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "core/app_config.h"
#include "shell/update_checker.h"

#include <QFloat16>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {
// Stands in for the platform's launcher: it keeps every address it is given and opens nothing. It
// answers true each time, so a false from the dialog can only be the dialog's own refusal.
class RecordingLauncher : public UrlLauncher
{
public:
    bool openExternal(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};
}  // namespace

class UpdateCheckTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::shared_ptr<RecordingLauncher> m_launcher;
    Standin m_standin;

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        // The fixture shares this pointer with the registry, so the tests can read what the
        // registered launcher was asked to open.
        m_launcher = std::make_shared<RecordingLauncher>();
        PlatformRegistry::instance().registerPlugin(PluginKind::UrlLauncher, m_launcher);
        QVERIFY(startStandin(m_standin, {.openStore = false}));
    }
    void cleanupTestCase() { m_platform.reset(); }

    void onlyANewerBuildIsOffered_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("offered");
        // The running build counts as 4084 here: 4084 is not offered and 4085 is. 4084.9 is not
        // offered either, so a fraction does not make a build newer.
        QTest::newRow("same build") << R"({"build":4084})" << false;
        QTest::newRow("fraction of the same build") << R"({"build":4084.9})" << false;
        QTest::newRow("no build") << R"({"version":"2.0"})" << false;
        QTest::newRow("newer") << R"({"build":4085,"force":false})" << true;
        QTest::newRow("newer as text is not a number") << R"({"build":"5000"})" << false;
    }
    void onlyANewerBuildIsOffered()
    {
        QFETCH(QString, reply);
        QFETCH(bool, offered);
        // The parsed reply goes straight in, with no server involved; an empty optional means
        // there is nothing to offer.
        QCOMPARE(updateOfferFrom(Json::parse(reply.toStdString())).has_value(), offered);
    }

    void theDialogOverTheWindow()
    {
        QWidget window;
        window.show();
        // Version and link are left empty on purpose of the checks below: the message then has two
        // spaces after "Version", and the download address falls back to the configured page.
        QVERIFY(m_standin.script("GET", "/api/version", 200,
                                 Json{{"build", 4085}, {"force", false}, {"version", ""}, {"macos_url", ""}}));
        UpdateDialog* dialog = await(checkAndShowUpdate(&window, QStringLiteral("en")));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("updateMessage")->text(),
                 QStringLiteral("Version  is ready. Update the app to get the latest features and bug fixes."));
        QVERIFY(dialog->findChild<QPushButton*>("updateLater"));
        QCOMPARE(dialog->downloadUrl(), QUrl(AppConfig::downloadPage()));

        QTest::mouseClick(dialog->findChild<QPushButton*>("updateDownload"), Qt::LeftButton);
        // The list is not cleared in this test, so a count of 1 also needs that no earlier test
        // opened a link.
        QCOMPARE(m_launcher->opened.size(), 1);
        QVERIFY(dialog->isVisible());  // the download leaves the dialog open
        QTest::mouseClick(dialog->findChild<QPushButton*>("updateLater"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }

    void aForcedUpdateCannotBeDismissed()
    {
        UpdateDialog dialog(QStringLiteral("fr"), QStringLiteral("2.0"), true, QUrl("https://example.org/ledgio.dmg"));
        dialog.show();
        QVERIFY(!dialog.findChild<QPushButton*>("updateLater"));
        QCOMPARE(dialog.findChild<QLabel*>("updateForced")->text(), QStringLiteral("Cette mise à jour est obligatoire."));
        // Two ways out are tried, the Escape key and a direct reject(); the forced dialog must
        // still be showing after both.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.reject();
        QVERIFY(dialog.isVisible());
    }

    void onlySecureLinksAreOpened_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://ledgio.example/download" << true;
        QTest::newRow("plain http") << "http://ledgio.example/download" << false;
        QTest::newRow("a file") << "file:///tmp/installer.sh" << false;
        QTest::newRow("not an address") << "::::" << false;
    }
    void onlySecureLinksAreOpened()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        // The launcher is shared by the rows, so the list is emptied for the count below to belong
        // to this row alone.
        m_launcher->opened.clear();
        UpdateDialog dialog(QStringLiteral("ar"), QStringLiteral("2.0"), false, QUrl(url));
        QCOMPARE(dialog.openDownload(), opened);
        // The return value alone is not enough: a refused address must not have reached the
        // launcher either.
        QCOMPARE(m_launcher->opened.size(), opened ? 1 : 0);
    }
};

QTEST_MAIN(UpdateCheckTest)
#include "test_update_check.moc"
