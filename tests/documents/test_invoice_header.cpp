// The institution's document header: how the form is written over the stored
// header, and the settings screen that edits it.
#include "core/date_time.h"
#include "core/detached.h"
#include "core/local_db.h"
#include "core/platform/file_selector.h"
#include "core/platform/platform_registry.h"
#include "documents/invoice_header.h"
#include "documents/screens/inst_invoice_settings_screen.h"
#include "core/number_text.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "support/succeeded.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Checks an invoice header on its own, loaded, changed and merged into stored JSON, and through
// its settings screen in an exposed window driven by simulated clicks and keys. Screen tests seed
// the "org_info" entry or leave it absent, open the screen, act on widgets found by object name,
// then read the raw entry back. The window, the fake file selector and the store are shared by the
// tests, so a cleanup after each one drops the window, forgets the picked file and wipes the
// stores. Saving and closing finish later through the event loop, which is why results are awaited
// with signal spies or retried checks.
LocalDb& store() { return LocalDb::named(LocalDb::kInstitutionStore); }

QString stored(const char* key)
{
    const auto text = await(store().getString(key));
    // The marker tells a missing entry from one stored as an empty text, so a test can prove that
    // nothing was written.
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// Waits for the write to finish, so a load or save that follows finds the new text.
void put(const char* key, const QString& text) { await(store().setString(key, text.toStdString())); }

class FakeFileSelector : public FileSelector
{
public:
    // Answers at once with the path a test has set, and with no value when none is set. The path
    // is not used up: a second pick would give it again.
    QCoro::Task<std::optional<QString>> pickImage() override { co_return picked; }
    std::optional<QString> picked;
};

// Compared as whole text, so the order of the keys counts as much as their values. Saving name
// "ACME" and rate "19" over no stored header must give exactly this, with tax on as "1" and the
// first serial as "1".
const QString kEmptySaved = QStringLiteral(
        R"({"name":"ACME","city":"","nif":"","rc":"","email":"","branch":"","iban":"","legalRep":"","legalNote":"",)"
        R"("paymentTerms":"","serialPrefix":"","taxEnabled":"1","defaultTaxRate":"19","logo":"","stamp":"",)"
        R"("signature":"","nextSerial":"1"})");

}  // namespace

class InvoiceHeaderTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::shared_ptr<FakeFileSelector> m_files = std::make_shared<FakeFileSelector>();
    std::unique_ptr<QWidget> m_window;
    InstitutionInvoiceSettingsScreen* m_screen = nullptr;

    // Replaces the current window, and the screen in it, with a fresh pair, so a test may call it
    // again. It returns once the screen has loaded or the wait has run out.
    InstitutionInvoiceSettingsScreen* open(const QString& language = QStringLiteral("en"))
    {
        m_window = screenWindow(QSize(1000, 640));
        Navigator* navigator = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        m_screen = new InstitutionInvoiceSettingsScreen(language);
        detached(navigator->push(m_screen));
        // Loading may already be over after the push, and then no signal would come and the wait
        // would run to its limit. No events are handled between this check and the wait, so the
        // signal cannot slip by in between.
        if (m_screen->isLoading()) {
            QSignalSpy loaded(m_screen, &InstitutionInvoiceSettingsScreen::loaded);
            loaded.wait(LEDGIO_TEST_WAIT_MS);
        }
        return m_screen;
    }

    // Searches the whole window and gives null when no widget has both this name and this type.
    // Line edits are the default, so buttons, labels and check boxes must name their type.
    template <typename T = QLineEdit>
    T* find(const QString& name) { return m_window->findChild<T*>(name); }

    // The button must exist and be visible. A failed check here returns from this helper only, and
    // Qt Test marks the running test as failed.
    void click(QAbstractButton* button)
    {
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Selecting everything first makes the keys replace the old text: typing "19" over "101"
    // leaves "19". The field must name an existing line edit.
    void type(const QString& field, const QString& text)
    {
        auto* line = find(field);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    // True only when the save finishes in time and reports success; a timeout and a reported
    // failure both give false. The spy is attached before the click, so the signal is recorded
    // from the start.
    bool saveAndWait()
    {
        QSignalSpy finished(m_screen, &InstitutionInvoiceSettingsScreen::saveFinished);
        click(find<QPushButton>(QStringLiteral("headerSaveButton")));
        return finished.wait(LEDGIO_TEST_WAIT_MS) && finished.first().first().toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        // The registry and the tests hold the same object, so setting its picked path later
        // changes what the screen receives.
        PlatformRegistry::instance().registerPlugin(PluginKind::FileSelector, m_files);
        await(LocalDb::instance().initAndMigrate());
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_platform.reset();
    }
    void cleanup()
    {
        m_window.reset();
        m_files->picked.reset();
        wipeStores();
    }

    void theFormIsWrittenOverTheStoredHeader()
    {
        InvoiceHeader form;
        form.name = QStringLiteral(" ACME ");
        form.taxEnabled = true;
        form.defaultTaxRate = QStringLiteral(" 19 ");
        // The spaces around the name and the rate are gone in the result, and an empty record gets
        // every key in the expected order.
        QCOMPARE(toQString(dumpJson(form.writtenOver(Json::object()))), kEmptySaved);

        form.taxEnabled = false;
        // With tax off the rate is written empty, though the form still holds " 19 ". The serial
        // "9" and the unknown key "extra" come from the stored record, and keys already there keep
        // their places: "nextQuoteSerial" first, "name" second.
        const Record stored = Json::parse(R"({"nextQuoteSerial":"3","name":"Old","nextSerial":"9","extra":4})");
        const Record written = form.writtenOver(stored);
        QCOMPARE(toQString(textOf(written, "taxEnabled")), QStringLiteral("0"));
        QCOMPARE(toQString(textOf(written, "defaultTaxRate")), QString());
        QCOMPARE(toQString(textOf(written, "nextSerial")), QStringLiteral("9"));
        QCOMPARE(toQString(textOf(written, "extra")), QStringLiteral("4"));
        QCOMPARE(written.begin().key(), std::string("nextQuoteSerial"));
        QCOMPARE(QString::fromStdString((++written.begin()).key()), QStringLiteral("name"));
    }

    void aCounterAdvancedMeanwhileIsKept()
    {
        put("org_info", QStringLiteral(R"({"nextSerial":"4","nextQuoteSerial":"2"})"));
        InvoiceHeader form = await(InvoiceHeader::load());
        QCOMPARE(form.nextSerial, QStringLiteral("4"));
        // The form still holds serial 4 while the store moves on to 6. Saving must keep 6, or
        // numbers already given out would be used again.
        put("org_info", QStringLiteral(R"({"nextSerial":"6","nextQuoteSerial":"3"})"));
        form.name = QStringLiteral("ACME");
        succeeded(await(form.save()));
        const Record now = Json::parse(stored("org_info").toStdString());
        QCOMPARE(toQString(textOf(now, "nextSerial")), QStringLiteral("6"));
        QCOMPARE(toQString(textOf(now, "nextQuoteSerial")), QStringLiteral("3"));
    }

    void theScreenSavesTrimmedTextsAndCloses()
    {
        open();
        // The two escapes are Unicode direction isolates, which keep the number's direction apart
        // from the text around it.
        QCOMPARE(find<QLabel>(QStringLiteral("headerNextSerial"))->text(), QStringLiteral("Next serial: \u20661\u2069"));
        QVERIFY(!find(QStringLiteral("headerTaxRate"))->isVisible());
        type(QStringLiteral("headerName"), QStringLiteral(" ACME "));
        click(find<QCheckBox>(QStringLiteral("headerTaxSwitch")));
        QVERIFY(find(QStringLiteral("headerTaxRate"))->isVisible());
        type(QStringLiteral("headerTaxRate"), QStringLiteral(" 19 "));
        QVERIFY(saveAndWait());
        QCOMPARE(stored("org_info"), kEmptySaved);
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("Saved"));
        QVERIFY(snackStyleIn(m_window.get()).contains(LedgioTheme::colour(ColourRole::Success).name(QColor::HexArgb)));
        QTRY_COMPARE(Navigator::find(m_window.get())->depth(), 0);
    }

    // The default tax rate takes 0 to 100 like every typed rate: a refused
    // one says why under the field and Save waits, unless tax is off.
    void aRefusedRateHoldsSave()
    {
        open();
        type(QStringLiteral("headerName"), QStringLiteral("ACME"));
        click(find<QCheckBox>(QStringLiteral("headerTaxSwitch")));
        auto* save = find<QPushButton>(QStringLiteral("headerSaveButton"));
        auto* icon = find<QToolButton>(QStringLiteral("headerSaveIcon"));
        // "1e2" is refused although it would equal 100 in exponent form. Each typed text replaces
        // the one before, so "101" is what remains after the loop.
        for (const auto& [typed, problem] : {std::pair{"-5", NumberProblem::Negative}, std::pair{"1e2", NumberProblem::NotANumber},
                                             std::pair{"101", NumberProblem::AboveHundred}}) {
            type(QStringLiteral("headerTaxRate"), QString::fromLatin1(typed));
            QCOMPARE(FieldProblem::shown(find(QStringLiteral("headerTaxRate"))), numberProblemText(problem, QStringLiteral("en")));
            QVERIFY(!save->isEnabled());
            QVERIFY(!icon->isEnabled());
        }
        // Return in the field must not get round the disabled buttons.
        QTest::keyClick(find(QStringLiteral("headerTaxRate")), Qt::Key_Return);
        QCOMPARE(stored("org_info"), QStringLiteral("<absent>"));
        // The refused "101" stays in the field throughout: switching tax off frees Save, and
        // switching it on again blocks it.
        click(find<QCheckBox>(QStringLiteral("headerTaxSwitch")));
        QVERIFY(save->isEnabled() && icon->isEnabled());
        click(find<QCheckBox>(QStringLiteral("headerTaxSwitch")));
        QVERIFY(!save->isEnabled());
        type(QStringLiteral("headerTaxRate"), QStringLiteral("19"));
        QVERIFY(FieldProblem::shown(find(QStringLiteral("headerTaxRate"))).isEmpty());
        QVERIFY(save->isEnabled() && icon->isEnabled());
        QVERIFY(saveAndWait());
        QCOMPARE(toQString(textOf(Json::parse(stored("org_info").toStdString()), "defaultTaxRate")), QStringLiteral("19"));
    }

    void aSecondClickWhileSavingSavesOnce()
    {
        open();
        type(QStringLiteral("headerName"), QStringLiteral("ACME"));
        auto* button = find<QPushButton>(QStringLiteral("headerSaveButton"));
        QSignalSpy finished(m_screen, &InstitutionInvoiceSettingsScreen::saveFinished);
        click(button);
        // The save is still under way when the click returns, so both save controls must already
        // be disabled.
        QVERIFY(!button->isEnabled());
        QVERIFY(!find<QToolButton>(QStringLiteral("headerSaveIcon"))->isEnabled());
        QVERIFY(finished.wait(LEDGIO_TEST_WAIT_MS));
        QCOMPARE(finished.size(), 1);
    }

    void aPickedLogoIsCopiedIntoTheDocumentsFolder()
    {
        const QString source = m_platform->root() + QStringLiteral("/Logo.PNG");
        QImage picture(1500, 30, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(source, "PNG"));
        m_files->picked = source;
        open();
        click(find<QPushButton>(QStringLiteral("logoUpload")));
        QTRY_VERIFY(find<QToolButton>(QStringLiteral("logoRemove"))->isVisible());
        QVERIFY(!find<QPushButton>(QStringLiteral("logoUpload"))->isVisible());
        QVERIFY(saveAndWait());
        const QString logo = toQString(textOf(Json::parse(stored("org_info").toStdString()), "logo"));
        const QString documents = m_platform->folders->documents();
        // The folder is escaped because a path may hold characters with a meaning in a pattern.
        // The stored name ends in lower-case ".png" although the source ends in ".PNG".
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(documents)
                                    + QStringLiteral("/org_logo_\\d+\\.png$"))
                         .match(logo)
                         .hasMatch(),
                 qPrintable(logo));
        // Both sides shrink by the same two thirds: 1500 by 30 becomes 1000 by 20.
        QCOMPARE(QImage(logo).size(), QSize(1000, 20));  // scaled down to fit the header
    }

    // A picture that cannot be copied into the documents folder leaves the
    // form as it was, and the user is told.
    void aPictureThatCannotBeCopiedSaysWhy()
    {
        // No file is ever made at this path, so the pick succeeds and the copy fails.
        m_files->picked = m_platform->root() + QStringLiteral("/gone.png");
        open();
        click(find<QPushButton>(QStringLiteral("logoUpload")));
        QTRY_COMPARE(snackTextIn(m_window.get()),
                     QStringLiteral("The picture could not be copied into the documents folder. Nothing was changed."));
        QVERIFY(find<QPushButton>(QStringLiteral("logoUpload"))->isVisible());
        QVERIFY(!find<QToolButton>(QStringLiteral("logoRemove"))->isVisible());
        QCOMPARE(stored("org_info"), QStringLiteral("<absent>"));
    }

    void anImageOutsideTheDocumentsFolderIsNotShownButKept()
    {
        const QString outside = m_platform->root() + QStringLiteral("/stamp.png");
        QImage picture(10, 10, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(outside, "PNG"));
        put("org_info", QStringLiteral(R"({"stamp":"%1"})").arg(outside));
        open();
        QVERIFY(find<QPushButton>(QStringLiteral("stampUpload"))->isVisible());
        QVERIFY(!find<QToolButton>(QStringLiteral("stampRemove"))->isVisible());
        // Saving without touching the picture must keep the stored path, even though the screen
        // offers an upload as if there were none.
        QVERIFY(saveAndWait());
        QCOMPARE(toQString(textOf(Json::parse(stored("org_info").toStdString()), "stamp")), outside);
    }

    void closingWithTypedInputAsksFirst()
    {
        open();
        Navigator* navigator = Navigator::find(m_window.get());
        detached(Navigator::dismissRoute(m_screen));  // nothing typed: closes at once
        QTRY_COMPARE(navigator->depth(), 0);

        open();
        // The second opening made a new window, so its navigator has to be looked up again.
        navigator = Navigator::find(m_window.get());
        type(QStringLiteral("headerCity"), QStringLiteral("Oran"));
        detached(Navigator::dismissRoute(m_screen));
        // Answering no keeps the screen open; the same question answered yes below closes it
        // without storing the city.
        QVERIFY(answerQuestionIn(m_window.get(), false));
        QCOMPARE(navigator->depth(), 1);
        detached(Navigator::dismissRoute(m_screen));
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_COMPARE(navigator->depth(), 0);
        QCOMPARE(stored("org_info"), QStringLiteral("<absent>"));
    }

    void anUnreadableHeaderIsNotWrittenOver()
    {
        // This text is not JSON. The screen still opens, but saving must fail, leave the entry as
        // it is and stay open with what was typed.
        put("org_info", QStringLiteral("oops"));
        open(QStringLiteral("fr"));
        type(QStringLiteral("headerName"), QStringLiteral("ACME"));
        QVERIFY(!saveAndWait());
        // The snack is read first: it goes after a while.
        QTRY_VERIFY(snackStyleIn(m_window.get()).contains(LedgioTheme::colour(ColourRole::Danger).name(QColor::HexArgb)));
        QTRY_VERIFY(snackTextIn(m_window.get()).contains(QStringLiteral("Rien n'a changé")));
        QCOMPARE(stored("org_info"), QStringLiteral("oops"));
        QCOMPARE(Navigator::find(m_window.get())->depth(), 1);
    }
};

// Supplies the main function with an application object, which widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(InvoiceHeaderTest)
#include "test_invoice_header.moc"
