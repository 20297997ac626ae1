// The host's real platform services and its registration of them.

#include "generated_plugin_registrant.h"
#include "json_file_preferences.h"
#include "keychain_secure_store.h"
#include "main_window.h"
#include "main_window_manager.h"
#include "qt_printing.h"
#include "share_choices_dialog.h"

#include "core/platform/file_selector.h"
#include "core/platform/folders.h"
#include "core/platform/google_sign_in.h"
#include "core/platform/local_auth.h"
#include "core/platform/local_notifications.h"
#include "core/platform/printing.h"
#include "core/platform/serial_ports.h"
#include "core/platform/share_sheet.h"
#include "core/platform/sqlite_databases.h"
#include "core/platform/url_launcher.h"
#include "support/test_platform.h"
#include "kit/theme.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTranslator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QUrlQuery>
#include <QtTest>

#include <functional>

using namespace ledgio;
using ledgio::test::await;

namespace {

// Gives the window manager a display area chosen by the test, so that sizes and positions can be
// checked which the machine running it does not have.
class FixedScreen : public ScreenInfo
{
public:
    explicit FixedScreen(QRect area) : m_area(area) {}
    QRect availableAreaUnderCursor() const override { return m_area; }

private:
    QRect m_area;
};

// Every file and folder under `root`, hidden ones included, as relative paths.
QStringList entriesUnder(const QString& root)
{
    // Hidden entries have to be included because main puts the configuration, data and cache
    // folders under names that begin with a dot. The iterator promises no order, so the list is
    // sorted before two of them can be compared.
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Looks at contents and not at names, each file read whole, and stops at the first one that holds
// the bytes.
bool anyFileHolds(const QString& root, const QByteArray& needle)
{
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

std::optional<Json> readJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Unlike Json::parse, parseJson reports a text it cannot read through its optional, so the
    // caller checks one value for both a missing and a broken file.
    return parseJson(file.readAll().toStdString());
}

}  // namespace

class HostPluginsTest : public QObject
{
    Q_OBJECT
public:
    explicit HostPluginsTest(QString home) : m_home(std::move(home)) {}

private slots:
    // Qt Test runs these in the order declared. Each slot ending in _data is no test of its own:
    // it supplies the rows for the one that shares its name.
    void registersTheUsedKindsInTheirOrder();
    void secureStoreWithoutKeychainKeepsValuesInMemoryOnly();
    void preferencesKeepTheKindOfEachValue_data();
    void preferencesKeepTheKindOfEachValue();
    void preferencesReplaceTheirFileWhole();
    void unreadablePreferencesAreKeptAsideEveryTime_data();
    void unreadablePreferencesAreKeptAsideEveryTime();
    void aPreferenceThatCannotBeWrittenIsReportedAndNotKept();
    void windowManagerSizesAndCentresTheWindow_data();
    void windowManagerSizesAndCentresTheWindow();
    void printingDrawsTheChosenPagesInOrder();
    void thePrintDialogIsNamedAndKeepsItsButtonsWhole_data();
    void thePrintDialogIsNamedAndKeepsItsButtonsWhole();
    void shareLinksCarryTheTextUnchanged_data();
    void shareLinksCarryTheTextUnchanged();
    void shareDialogSpeaksTheChosenLanguage_data();
    void shareDialogSpeaksTheChosenLanguage();
    void theShareDialogNamesTheFileAndItsFolderLeftToRight();

private:
    // The temporary folder that main also sets as HOME, so whatever the services write for the
    // user can be looked for beneath it.
    QString m_home;
};

void HostPluginsTest::registersTheUsedKindsInTheirOrder()
{
    PlatformRegistry registry;
    // Making the window fills the registry handed to it. That one is local to this test and apart
    // from PlatformRegistry::instance(), which other tests here use.
    MainWindow window(registry);

    // The Firebase services and camera scanning have no entry.
    const QStringList order{
            PluginKind::FileSelector, PluginKind::SerialPorts, PluginKind::LocalNotifications,
            PluginKind::SecureStore,  PluginKind::GoogleSignIn, PluginKind::LocalAuth,
            PluginKind::Folders,      PluginKind::Printing,     PluginKind::ScreenInfo,
            PluginKind::Share,        PluginKind::Preferences,  PluginKind::Sqlite,
            PluginKind::UrlLauncher,  PluginKind::WindowManager,
    };
    // The lists are compared element by element, so a service registered in another place fails as
    // surely as a missing one. A new kind must be added here and to the table below.
    QCOMPARE(registry.kinds(), order);

    // Each name holds a service of its own interface.
    const std::vector<std::pair<const char*, std::function<bool()>>> interfaces{
            {PluginKind::FileSelector, [&] { return registry.find<FileSelector>(PluginKind::FileSelector); }},
            {PluginKind::SerialPorts, [&] { return registry.find<SerialPorts>(PluginKind::SerialPorts); }},
            {PluginKind::LocalNotifications,
             [&] { return registry.find<LocalNotifications>(PluginKind::LocalNotifications); }},
            {PluginKind::SecureStore, [&] { return registry.find<SecureStore>(PluginKind::SecureStore); }},
            {PluginKind::GoogleSignIn, [&] { return registry.find<GoogleSignIn>(PluginKind::GoogleSignIn); }},
            {PluginKind::LocalAuth, [&] { return registry.find<LocalAuth>(PluginKind::LocalAuth); }},
            {PluginKind::Folders, [&] { return registry.find<Folders>(PluginKind::Folders); }},
            {PluginKind::Printing, [&] { return registry.find<Printing>(PluginKind::Printing); }},
            {PluginKind::ScreenInfo, [&] { return registry.find<ScreenInfo>(PluginKind::ScreenInfo); }},
            {PluginKind::Share, [&] { return registry.find<ShareSheet>(PluginKind::Share); }},
            {PluginKind::Preferences, [&] { return registry.find<JsonFilePreferences>(PluginKind::Preferences); }},
            {PluginKind::Sqlite, [&] { return registry.find<DefaultSqliteDatabases>(PluginKind::Sqlite); }},
            {PluginKind::UrlLauncher, [&] { return registry.find<UrlLauncher>(PluginKind::UrlLauncher); }},
            {PluginKind::WindowManager, [&] { return registry.find<WindowManager>(PluginKind::WindowManager); }},
    };
    // The kind is passed as the failure message; without it a failing row of the table could not
    // be told from the others.
    for (const auto& [kind, holdsIt] : interfaces)
        QVERIFY2(holdsIt(), kind);

    // The view the application fills is the window's content, and the window
    // manager moves this window.
    QCOMPARE(window.centralWidget(), window.contentView());
    QCOMPARE(registry.get<WindowManager>(PluginKind::WindowManager).window(), &window);

    // The stores live in the user's folders under the bare application name.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // QStandardPaths puts an organisation's name ahead of the application's when one is set. Here
    // only "Ledgio" may follow, since another path would leave existing stores behind.
    QCOMPARE(registry.get<JsonFilePreferences>(PluginKind::Preferences).filePath(),
             config + QStringLiteral("/Ledgio/preferences.json"));
    auto& folders = registry.get<Folders>(PluginKind::Folders);
    QCOMPARE(folders.applicationSupport(), data + QStringLiteral("/Ledgio"));
    // Asking for the path is what makes the folder; no other call is needed before using it.
    QVERIFY(QFileInfo(folders.applicationSupport()).isDir());
    // Only the two ends are checked, as the name of the documents folder between them depends on
    // the user's system.
    QVERIFY(folders.documents().endsWith(QStringLiteral("/Ledgio")));
    QVERIFY(folders.documents().startsWith(m_home));
    QVERIFY(QFileInfo(folders.documents()).isDir());
}

void HostPluginsTest::secureStoreWithoutKeychainKeepsValuesInMemoryOnly()
{
    // This program runs with a session bus address that leads nowhere: no
    // keychain can answer. The time-out only guards against a hang.
    const QString secret = QStringLiteral("grant-7f3a9c1e");
    // Listed before the store exists, so that whatever it leaves behind, at any moment of its
    // life, shows as a difference at the end.
    const QStringList before = entriesUnder(m_home);
    {
        KeychainSecureStore store(std::chrono::seconds(10));
        QCOMPARE(await(store.read(QStringLiteral("sync_grant"))), std::nullopt);
        // Asked after the first read, which has by then found out that no keychain answers. The
        // read itself gives an empty value and no error.
        QVERIFY(!store.keychainAnswers());

        await(store.write(QStringLiteral("sync_grant"), secret));
        QCOMPARE(await(store.read(QStringLiteral("sync_grant"))), std::optional<QString>(secret));
        await(store.write(QStringLiteral("sync_grant"), secret + QStringLiteral("-2")));
        // Writing to a key that is already there replaces its value, in memory as in a keychain.
        QCOMPARE(await(store.read(QStringLiteral("sync_grant"))), std::optional<QString>(secret + QStringLiteral("-2")));

        // Another run of the application finds nothing.
        KeychainSecureStore nextRun(std::chrono::seconds(10));
        QCOMPARE(await(nextRun.read(QStringLiteral("sync_grant"))), std::nullopt);

        await(store.remove(QStringLiteral("sync_grant")));
        QCOMPARE(await(store.read(QStringLiteral("sync_grant"))), std::nullopt);

        // This value is still held when the block ends, so the check below also covers what the
        // store does as it is destroyed.
        await(store.write(QStringLiteral("google_token"), secret));
    }
    QCOMPARE(entriesUnder(m_home), before);
    // The names alone would not show a secret added to a file that was already there, so the
    // contents are searched too.
    QVERIFY(!anyFileHolds(m_home, secret.toUtf8()));
}

void HostPluginsTest::preferencesKeepTheKindOfEachValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("json");  // as written and as it must read back

    // Kept as "3.0": a file holding a plain 3 would give back an integer.
    QTest::newRow("whole real") << "rate" << "3.0";
    QTest::newRow("real") << "vat" << "0.19";
    QTest::newRow("integer") << "count" << "3";
    QTest::newRow("boolean") << "dark_mode" << "true";
    QTest::newRow("text") << "language" << "\"fr\"";
    QTest::newRow("list of texts") << "recent" << "[\"عميل\",\"b/c\"]";
    // The slash is part of the key and must not open a nested object, nor may the & in the value
    // be escaped.
    QTest::newRow("key with a slash") << "shop/name" << "\"Ledgio & Co\"";
}

void HostPluginsTest::preferencesKeepTheKindOfEachValue()
{
    QFETCH(QString, key);
    QFETCH(QString, json);
    QTemporaryDir dir;
    // The folder "config" does not exist yet; the store has to make it on its first write.
    const QString path = dir.filePath(QStringLiteral("config/preferences.json"));
    const Json value = *parseJson(json.toStdString());
    {
        JsonFilePreferences preferences(path);
        await(preferences.setValue(key.toStdString(), value));
        // A second write makes the store put out its file again, so the first value must also
        // survive being written along with another.
        await(preferences.setInt("other", 1));
    }

    const JsonFilePreferences reloaded(path);
    const auto read = reloaded.value(key.toStdString());
    QVERIFY(read.has_value());
    // The kinds are compared as such because JSON numbers compare by value: 3 and 3.0 would pass
    // for equal.
    QCOMPARE(read->type(), value.type());
    QCOMPARE(QString::fromStdString(read->dump()), json);
    // Read once more without the store, to see that the key stands in the file under its plain
    // name.
    QCOMPARE(QString::fromStdString((*readJsonFile(path))[key.toStdString()].dump()), json);
}

void HostPluginsTest::preferencesReplaceTheirFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    JsonFilePreferences preferences(path);
    await(preferences.setInt("count", 1));

    // A reader that opened the file before a write still reads the whole
    // earlier object: the write makes a new file and puts it in place.
    QFile earlier(path);
    // Opened but not read yet. An open file goes on showing the old contents when another is put
    // in its place, whereas writing into it would change what this reader gets.
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    // Far longer than the object before it, so a write into the same file could not go unnoticed
    // by the earlier reader.
    await(preferences.setString("note", QString(200000, QLatin1Char('x'))));
    await(preferences.setInt("count", 2));

    const auto old = parseJson(earlier.readAll().toStdString());
    QVERIFY(old && old->is_object());
    // One key, still with the value 1: neither the note nor the second count reached the file
    // opened earlier.
    QCOMPARE(old->size(), std::size_t(1));
    QCOMPARE((*old)["count"].get<int>(), 1);

    const auto now = readJsonFile(path);
    QVERIFY(now && now->is_object());
    QCOMPARE((*now)["count"].get<int>(), 2);
    QCOMPARE((*now)["note"].get<std::string>().size(), std::size_t(200000));
    // Whatever file the write used on its way must be gone; only the preferences remain in the
    // folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("preferences.json")});
}

void HostPluginsTest::unreadablePreferencesAreKeptAsideEveryTime_data()
{
    QTest::addColumn<QByteArray>("damaged");
    // The three rows fail in different ways: the first is no JSON at all, the second is valid JSON
    // but no object, and the third closes all its brackets, so that its depth alone is the
    // trouble.
    QTest::newRow("cut short") << QByteArray(R"({"language":"en","isLogged)");
    QTest::newRow("not an object") << QByteArray("[1,2]");
    // Copying such a value would overflow the stack.
    QTest::newRow("nested 100000 deep")
        << (QByteArray(R"({"a":)") + QByteArray(100000, '[') + QByteArray(100000, ']') + QByteArray("}"));
}

void HostPluginsTest::unreadablePreferencesAreKeptAsideEveryTime()
{
    QFETCH(QByteArray, damaged);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    // Replaces the whole file, since WriteOnly cuts it to nothing first, and closes it on return,
    // so the next store reads all the bytes.
    auto writeDamaged = [&](const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    writeDamaged(damaged);
    {
        JsonFilePreferences first(path);
        // The store starts out empty instead of failing. The copy is made on reading, before the
        // write two lines down replaces the damaged file.
        QVERIFY(!first.contains("language"));
        QCOMPARE(first.unreadableCopy(), std::optional<QString>(path + QStringLiteral(".unreadable")));
        QVERIFY(await(first.setBool("isLoggedIn", false)));
    }
    // A readable file is read, and says nothing was kept aside.
    QVERIFY(!JsonFilePreferences(path).unreadableCopy());

    // A second damaged file does not replace the first copy.
    writeDamaged("second");
    JsonFilePreferences second(path);
    // ".unreadable" is taken by the first copy, so the second gets the number 2.
    QCOMPARE(second.unreadableCopy(), std::optional<QString>(path + QStringLiteral(".unreadable.2")));
    QFile firstCopy(path + QStringLiteral(".unreadable"));
    QVERIFY(firstCopy.open(QIODevice::ReadOnly));
    // The copy must hold the damaged bytes exactly, or what could still be saved by hand would be
    // lost.
    QCOMPARE(firstCopy.readAll(), damaged);
    QFile secondCopy(path + QStringLiteral(".unreadable.2"));
    QVERIFY(secondCopy.open(QIODevice::ReadOnly));
    QCOMPARE(secondCopy.readAll(), QByteArray("second"));
}

void HostPluginsTest::aPreferenceThatCannotBeWrittenIsReportedAndNotKept()
{
    QTemporaryDir dir;
    // The folder of the file is a file: nothing can be written there.
    QFile blocker(dir.filePath(QStringLiteral("config")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Closing leaves an ordinary, empty file called "config", so no folder of that name can be
    // made and nothing can be put below it.
    blocker.close();
    JsonFilePreferences preferences(dir.filePath(QStringLiteral("config/preferences.json")));
    QVERIFY(!await(preferences.setString("language", QStringLiteral("en"))));
    // The value must not stay in memory after a failed write: the application would show a choice
    // that is gone at the next start.
    QVERIFY(!preferences.contains("language"));

    // The same call where writing works, so that the false above is known to come from the blocked
    // folder. Removing a key is a write as well and reports its result alike.
    JsonFilePreferences writable(dir.filePath(QStringLiteral("preferences.json")));
    QVERIFY(await(writable.setString("language", QStringLiteral("en"))));
    QVERIFY(await(writable.remove("language")));
    QVERIFY(!writable.contains("language"));
}

void HostPluginsTest::windowManagerSizesAndCentresTheWindow_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("fits");

    QTest::newRow("display at the origin") << QRect(0, 0, 1920, 1080) << true;
    // The area does not begin at the top of the display, so centring has to add its origin: 32
    // pixels here, and in the next row -1920, where the window's own position is negative.
    QTest::newRow("panel above") << QRect(0, 32, 2560, 1408) << true;
    QTest::newRow("display left of the primary") << QRect(-1920, 0, 1920, 1080) << true;
    // Without a frame 641 pixels are spare across and 281 down. Neither can be halved evenly, so
    // one side gets a pixel more.
    QTest::newRow("odd spare pixels") << QRect(0, 0, 1921, 1081) << true;
    // Too small for 1280 × 800 but larger than the least size of 1000 × 640. In the next row even
    // the least size has to give way, or the window could not shrink to fit.
    QTest::newRow("area smaller than the window") << QRect(100, 50, 1024, 768) << true;
    QTest::newRow("area smaller than the least size") << QRect(0, 0, 960, 600) << true;
}

void HostPluginsTest::windowManagerSizesAndCentresTheWindow()
{
    QFETCH(QRect, area);
    QFETCH(bool, fits);
    QMainWindow window;
    // Both states are set beforehand so that leaveFullScreenAndRestore has something to undo.
    window.setWindowState(Qt::WindowMaximized | Qt::WindowFullScreen);
    MainWindowManager manager(&window, std::make_shared<FixedScreen>(area));

    // The application's start-up order.
    manager.setTitle(QStringLiteral("Ledgio"));
    manager.setNormalTitleBar();
    manager.leaveFullScreenAndRestore();
    manager.setSize(QSize(1280, 800));
    manager.setMinimumSize(QSize(1000, 640));
    await(manager.ensureInitialized());
    // Centred once the size is settled: resizing a window keeps its top left corner, so a later
    // change would push it off the middle.
    manager.center();

    QCOMPARE(window.windowState(), Qt::WindowNoState);
    QVERIFY(!(window.windowFlags() & Qt::FramelessWindowHint));
    // On a display smaller than 1280 × 800 the window, frame included,
    // takes the available area, and its least size no more than that.
    const QSize frameExtra = window.frameGeometry().size() - window.geometry().size();
    const QSize room = area.size() - frameExtra;
    // boundedTo takes the smaller width and the smaller height separately. For an area of 1024 ×
    // 768 and a title bar of 30 pixels the room is 1024 × 738, which is then the window's size.
    QCOMPARE(window.size(), QSize(1280, 800).boundedTo(room));
    QCOMPARE(window.minimumSize(), QSize(1000, 640).boundedTo(room));
    // The whole window, its frame included, is centred; one too large for
    // the area keeps its title bar at the area's corner.
    const QRect frame = window.frameGeometry();
    if (fits) {
        QVERIFY(area.contains(frame));
        // Compares the gaps left and right. In an area 1921 wide a frameless window of 1280 covers
        // 320 to 1599, which leaves 320 on the left and 1920 - 1599 = 321 on the right: one pixel
        // apart is as even as it gets.
        QVERIFY(qAbs((frame.left() - area.left()) - (area.right() - frame.right())) <= 1);
        QVERIFY(qAbs((frame.top() - area.top()) - (area.bottom() - frame.bottom())) <= 1);
    } else {
        QCOMPARE(frame.topLeft(), area.topLeft());
    }

    // show() and focus() have to bring back a minimized window, which show() alone on a plain
    // widget would leave in the task bar.
    window.setWindowState(Qt::WindowMinimized);
    manager.show();
    manager.focus();
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QCOMPARE(window.windowTitle(), QStringLiteral("Ledgio"));
}

void HostPluginsTest::printingDrawsTheChosenPagesInOrder()
{
    // Three A4 pages, each with the left, middle or right third black.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.pdf"));
    {
        QPdfWriter writer(source);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the writer's width is that of the paper, so the thirds drawn are thirds
        // of the page. The painter, declared after the writer, is destroyed first, and the PDF is
        // complete when the block ends.
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        const int third = writer.width() / 3;
        for (int page = 0; page < 3; ++page) {
            // The writer starts with a page already open, so a new one is begun only between
            // pages.
            if (page > 0)
                writer.newPage();
            painter.fillRect(QRect(page * third, 0, third, writer.height()), Qt::black);
        }
    }

    const QString output = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // Printing into a PDF file needs no printer and gives a result that can be read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);
    // Puts the origin at the paper's corner instead of the printable area's, so the black thirds
    // stay where the source has them.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // On a worker thread, as when printing for real.
    QVERIFY(QtConcurrent::run([&] { return QtPrinting::paintPages(printer, source, 2, 3); }).result());

    QPdfDocument printed;
    QCOMPARE(printed.load(output), QPdfDocument::Error::None);
    QCOMPARE(printed.pageCount(), 2);
    const auto darkThird = [&](int page) {
        // At 120 pixels across each third is 40 wide, and its middle is sampled: x = 20, 60 and
        // 100, halfway down the page. The result is the dark third's number, -1 when none is dark
        // and 99 when more than one is.
        const QImage image = printed.render(page, QSize(120, 170)).convertToFormat(QImage::Format_RGB32);
        int dark = -1;
        for (int third = 0; third < 3; ++third) {
            if (qGray(image.pixel(20 + third * 40, 85)) < 64)
                dark = dark == -1 ? third : 99;
        }
        return dark;
    };
    // Pages are counted from 1 when asked for: 2 to 3 leaves out the first. The printed page 0 is
    // thus the source's second, with the middle third black, and page 1 is its third.
    QCOMPARE(darkThird(0), 1);
    QCOMPARE(darkThird(1), 2);

    // A source that cannot be loaded is reported by the return value.
    QVERIFY(!QtPrinting::paintPages(printer, dir.filePath(QStringLiteral("missing.pdf")), 1, 1));
}

void HostPluginsTest::shareLinksCarryTheTextUnchanged_data()
{
    QTest::addColumn<QString>("text");
    // Left as they are, & would begin another field and # would end the query, so the text would
    // arrive cut.
    QTest::newRow("delimiters") << "Total = 150.0 DZD & paid; #3 ?ok";
    // A bare % begins an escape, and a bare + is read as a space by many receivers of web forms.
    // Both must come back as written.
    QTest::newRow("plus and percent") << "1+1 = 100%";
    QTest::newRow("arabic on two lines") << "فاتورة رقم 12\nالمبلغ: 300";
}

void HostPluginsTest::shareLinksCarryTheTextUnchanged()
{
    QFETCH(QString, text);

    const QUrl whatsApp = ShareChoicesDialog::whatsAppUrl(text);
    QVERIFY(whatsApp.isValid());
    QCOMPARE(whatsApp.host(), QStringLiteral("wa.me"));
    // Taking the link apart again and decoding it fully must give the very text that went in.
    QCOMPARE(QUrlQuery(whatsApp).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);

    const QUrl mail = ShareChoicesDialog::mailUrl(QStringLiteral("Invoice & receipt"), text);
    QVERIFY(mail.isValid());
    QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
    const QUrlQuery fields(mail);
    // Exactly two fields: an & left bare in "Invoice & receipt" would have split the subject and
    // made a third.
    QCOMPARE(fields.queryItems().size(), 2);
    QCOMPARE(fields.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Invoice & receipt"));
    QCOMPARE(fields.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);
}

void HostPluginsTest::shareDialogSpeaksTheChosenLanguage_data()
{
    QTest::addColumn<QString>("language"); // empty: no choice stored yet
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    // With no language stored the dialog speaks Arabic, the same default the application state
    // has.
    QTest::newRow("none chosen") << QString() << "مشاركة"
                                 << QStringList{"نسخ النص", "إرسال بالبريد الإلكتروني", "واتساب", "إغلاق"};
    QTest::newRow("fr") << "fr"
                        << "Partager" << QStringList{"Copier le texte", "Envoyer par e-mail", "WhatsApp", "Fermer"};
    QTest::newRow("en") << "en"
                        << "Share" << QStringList{"Copy the text", "Send by e-mail", "WhatsApp", "Close"};
}

void HostPluginsTest::shareDialogSpeaksTheChosenLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);

    QTemporaryDir dir;
    auto preferences = std::make_shared<JsonFilePreferences>(dir.filePath(QStringLiteral("preferences.json")));
    if (!language.isEmpty())
        QVERIFY(await(preferences->setString("language", language)));
    // The dialog is given no language; it finds it through the preferences in the shared registry,
    // which must therefore be filled before the dialog is made.
    PlatformRegistry::instance().registerPlugin(PluginKind::Preferences, preferences);
    std::unique_ptr<ShareChoicesDialog> dialog(ShareChoicesDialog::forText(QStringLiteral("Total: 300")));
    // The texts were settled while the dialog was built, so the registry can be emptied at once.
    // Nothing is left in it for later tests, even if a check below fails.
    PlatformRegistry::instance().clear();

    QCOMPARE(dialog->windowTitle(), title);
    QStringList shown;
    // The children come in the order they were added, so this checks the sequence of the buttons
    // along with their texts.
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        shown << button->text();
    QCOMPARE(shown, buttons);
}

// In Arabic a file name made of Latin and Arabic words and a number, and
// the folder it went to, read in their own order, left to right.
void HostPluginsTest::theShareDialogNamesTheFileAndItsFolderLeftToRight()
{
    QTemporaryDir dir;
    auto preferences = std::make_shared<JsonFilePreferences>(dir.filePath(QStringLiteral("preferences.json")));
    QVERIFY(await(preferences->setString("language", QStringLiteral("ar"))));
    // Latin letters, Arabic words and digits in one name: in a right-to-left line, without
    // isolation, its parts would change places on the screen.
    const QString name = QStringLiteral("invoice_فاتورة_خالد_1797426477232.pdf");
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    PlatformRegistry::instance().registerPlugin(PluginKind::Preferences, preferences);
    std::unique_ptr<ShareChoicesDialog> dialog(ShareChoicesDialog::forFile(file.fileName(), QStringLiteral("Invoice")));
    PlatformRegistry::instance().clear();

    // U+2066 opens an isolate that is always read left to right and U+2069 ends it. The direction
    // is forced because a name beginning with an Arabic word would otherwise turn the whole line
    // round.
    const QChar lri(0x2066), pdi(0x2069);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("sharedFileName"))->text(), lri + name + pdi);
    const QString folder = QDir::toNativeSeparators(QFileInfo(file.fileName()).absolutePath());
    // Only the folder is isolated; the Arabic words before it stay outside and follow the
    // direction of the dialog.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("sharedFileFolder"))->text(),
             QStringLiteral("حُفظ في ") + lri + folder + pdi);
}

void HostPluginsTest::thePrintDialogIsNamedAndKeepsItsButtonsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ar") << QStringLiteral("ar");
    QTest::newRow("en") << QStringLiteral("en");
}

void HostPluginsTest::thePrintDialogIsNamedAndKeepsItsButtonsWhole()
{
    QFETCH(QString, language);
    // The application's look and the toolkit's texts in that language.
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    LedgioTheme::apply(false, language);
    QTranslator toolkit;
    // Where the toolkit has no translation file for the language, load() gives false and its
    // built-in English texts remain.
    if (toolkit.load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkit);
    // A failing QVERIFY returns from the test at once; the guard runs then too, so the tests after
    // this one get the look they expect. The translator is declared before it and so still exists
    // when it is removed.
    const auto restore = qScopeGuard([&] {
        QCoreApplication::removeTranslator(&toolkit);
        qApp->setStyleSheet(QString());
        QApplication::setFont(font);
        QApplication::setPalette(palette);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });

    QPrinter printer(QPrinter::HighResolution);
    // The dialog has no parent, so the pointer owns it. Being declared after the guard, it is
    // destroyed before the look is restored.
    std::unique_ptr<QPrintDialog> dialog(QtPrinting::makeDialog(&printer, QStringLiteral("Ali"), 3, nullptr));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Ali"));
    QStringList cut;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        // A button narrower than the width it asks for cannot show its text whole. Hidden buttons
        // and those without a text are left out, as nothing of theirs could be cut.
        if (button->isVisible() && !button->text().isEmpty() && button->width() < button->sizeHint().width())
            cut << QStringLiteral("%1 (%2 of %3)").arg(button->text()).arg(button->width()).arg(button->sizeHint().width());
    }
    // On failure the message names each such button with both widths, in the form "Print (70 of
    // 82)".
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));
    dialog->reject();
}

// Qt Test's ready-made main would create the application before the environment could be changed,
// and could not hand the home's path to the test object.
int main(int argc, char** argv)
{
    // A home of its own, and a session bus address that leads nowhere, set
    // before anything reads them.
    QTemporaryDir home;
    // Without a temporary folder nothing is run, since the services would otherwise write into the
    // real user's home.
    if (!home.isValid())
        return 1;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    // All four folders lie beneath the same root, so one listing of the home sees everything
    // stored in them.
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_STATE_HOME", root + "/.local/state");
    // The address is well formed, but nothing listens at that path, so connecting fails at once
    // and the user's real keychain is never asked.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/no-session-bus");

    QApplication app(argc, argv);
    // This name becomes the last part of the folders checked in the first test.
    QApplication::setApplicationName(QStringLiteral("Ledgio"));
    HostPluginsTest test(home.path());
    // The result is 0 only when no test failed, so it can serve as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "test_host_plugins.moc"
