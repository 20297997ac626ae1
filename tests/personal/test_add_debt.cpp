// The add-debt form and the attachment pieces: what the form starts with,
// which amounts it takes, how it finds the person, what one save stores,
// and the picked pictures, their thumbnails and the viewer.
#include "core/app_state.h"
#include "core/local_db.h"
#include "core/platform/file_selector.h"
#include "core/platform/platform_registry.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/route_frame.h"
#include "personal/add_debt_rules.h"
#include "personal/debt_format.h"
#include "personal/debts_service.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/attachment.h"
#include "personal/debt_rows_model.h"
#include "personal/screens/debts_list_screen.h"
#include "support/fake_document_services.h"
#include "support/screen_test_kit.h"
#include "support/succeeded.h"
#include "support/store_saboteur.h"
#include "support/test_platform.h"
#include "support/waits.h"
#include "support/zone_guard.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QAbstractItemView>
#include <QCompleter>
#include <QTest>
#include <QToolButton>

#include <ctime>

Q_DECLARE_METATYPE(ledgio::DateTime)

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Takes the place of the system's file dialog. A test sets picked to the path the user would
// choose, or leaves it empty for a cancelled dialog, and asked tells whether the dialog was
// requested at all.
class FakeFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> pickImage() override
    {
        ++asked;
        std::optional<QString> answer = picked;  // given as a copy: the member stays for the next pick
        co_return answer;
    }
    std::optional<QString> picked;
    int asked = 0;
};

LocalDb& personal()
{
    return LocalDb::named(LocalDb::kPersonalStore);
}

// Reads the raw text from the store and not through the service, so tests see exactly what was
// written. The marker for a missing key keeps it apart from an empty text.
QString stored(const char* key)
{
    const auto text = await(personal().getString(key));
    return text ? toQString(*text) : QStringLiteral("<absent>");
}

// The parts are local time, so the moment depends on the time zone in force when it is called.
DateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return DateTime::fromLocalParts(year, month, day, hour, minute);
}

// Removes the direction isolates U+2066 to U+2069, so expectations can be plain text. A missing
// label gives a marker, which makes a failed comparison readable where a null pointer would crash.
QString text(const QWidget* in, const QString& name)
{
    const auto* label = in->findChild<QLabel*>(name);
    return label ? label->text().remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")))
                 : QStringLiteral("<none>");
}


}  // namespace

// Platform, plugins and app state are set up once, because every screen refers to the same state.
// The window, the clock and the stores are fresh for each test. Most tests open a form through
// openForm, fill it with type, close it with saveAndClose and then read the store.
class AddDebtTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<FakeDocumentServices> m_documents;
    std::shared_ptr<FakeFileSelector> m_files = std::make_shared<FakeFileSelector>();
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    // Holds the task each push returns until cleanup, which drops them after the window and its
    // pages are gone.
    std::vector<QCoro::Task<Navigator::Result>> m_pages;

    QString documents() const { return m_platform->folders->documents(); }

    // The spy is set up before the push, so a load that ends at once is not missed; the wait runs
    // only if nothing has arrived yet. A form that does not load gives a warning here, and the
    // checks of the test then fail.
    AddDebtScreen* openForm(std::optional<std::string> personId = std::nullopt)
    {
        auto* form = new AddDebtScreen(*m_state, std::move(personId));
        QSignalSpy loaded(form, &AddDebtScreen::personsLoaded);
        m_pages.push_back(Navigator::attach(m_window.get())->push(form));
        if (loaded.isEmpty() && !loaded.wait(LEDGIO_TEST_WAIT_MS))
            qWarning("the form did not load");
        return form;
    }

    // Goes through key events, so the form reacts as it does to a user. Selecting all and pressing
    // Delete clears the field first, which also makes an empty text a way to clear it.
    static void type(AddDebtScreen* form, const char* field, const QString& typed)
    {
        auto* edit = form->findChild<QLineEdit*>(field);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : typed) {
            // keyClick takes a plain char, and an Arabic digit would be lost in toLatin1, so such
            // characters are sent as the text of an unknown key.
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // The known names offered as the name is typed are put away, as a user does with Escape.
        if (form->personCompleter() && form->personCompleter()->popup()->isVisible())
            QTest::keyClick(form->personCompleter()->popup(), Qt::Key_Escape);
    }

    static QPushButton* save(AddDebtScreen* form) { return form->findChild<QPushButton*>("saveButton"); }

    // Clicks Save and waits until the page has closed.
    bool saveAndClose(AddDebtScreen* form)
    {
        // The page may be hidden or already deleted by the time it is checked. The guard turns
        // null on deletion, so both count as closed.
        QPointer<AddDebtScreen> guard(form);
        QTest::mouseClick(save(form), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, LEDGIO_TEST_WAIT_MS);
    }

    // Writes a one-coloured picture; the suffix of the path decides the file format. Returns the
    // path so that it can be assigned to picked directly.
    QString picture(const QString& path, int width = 60, int height = 90)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        if (!image.save(path))
            qWarning("picture not written");
        return path;
    }

    // Picks through the source sheet, with the tile of that name.
    void pickWith(AddDebtScreen* form, const char* tile)
    {
        // attachEnded also comes after the camera and Cancel tiles, so one wait serves every tile.
        // The checks in here end only this helper, and the calling test goes on.
        QSignalSpy ended(form, &AddDebtScreen::attachEnded);
        // Once an earlier sheet has gone, the form is on top again.
        Navigator* navigator = Navigator::find(m_window.get());
        QTRY_VERIFY(navigator->top() && navigator->top()->content() == form);
        QTRY_VERIFY(form->findChild<QPushButton*>("attachButton"));
        QTest::mouseClick(form->findChild<QPushButton*>("attachButton"), Qt::LeftButton);
        QPushButton* button = nullptr;
        // The sheet opens a little later and belongs to the window, not to the form, so the tile
        // is looked up there again until it exists.
        QVERIFY(QTest::qWaitFor([&] { return (button = m_window->findChild<QPushButton*>(tile)) != nullptr; }));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(ended.size() > 0, LEDGIO_TEST_WAIT_MS);
    }

    // The pictures copied into the documents folder. Tests count them to see whether a pick made a
    // copy and whether the copy is still there.
    QStringList attachCopies() const
    {
        return QDir(documents()).entryList({QStringLiteral("debt_attach_*")}, QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_documents = std::make_unique<FakeDocumentServices>();
        // The registry and the test share this one selector, so a path set in m_files later
        // reaches the form.
        PlatformRegistry::instance().registerPlugin(PluginKind::FileSelector, m_files);
        m_state = startEnglishState();
        // Some tests write pictures straight into this folder, so it must exist before the first
        // one.
        QDir().mkpath(documents());
    }
    void cleanupTestCase()
    {
        // The state goes first, while the platform it was started on still exists.
        m_state.reset();
        m_platform.reset();
    }
    void init()
    {
        // The default dates and the names of copied pictures come from this clock, so fixed values
        // can be expected.
        Clock::setFixed(at(2025, 3, 5, 22, 30));
        m_window = screenWindow(QSize(1000, 800));
        showExposed(m_window.get());
        m_files->picked.reset();
        m_files->asked = 0;
    }
    void cleanup()
    {
        // The window goes first so that no page is left when its task is dropped and the stores
        // are wiped. The copies are removed because the tests count them from zero.
        m_window.reset();
        m_pages.clear();
        Clock::setFixed(std::nullopt);
        wipeStores();
        for (const QString& name : attachCopies())
            QFile::remove(QDir(documents()).filePath(name));
    }

    void theListOpensTheFormWithItsDefaults()
    {
        auto* list = new DebtsListScreen(*m_state);
        m_pages.push_back(Navigator::attach(m_window.get())->push(list));
        QTRY_VERIFY(list->snapshot());
        QTest::mouseClick(list->findChild<QPushButton*>("addDebtButton"), Qt::LeftButton);
        AddDebtScreen* form = nullptr;
        // The inner parentheses allow the assignment inside the macro. The form is used only once
        // loading has ended, since the completer is checked below.
        QTRY_VERIFY((form = m_window->findChild<AddDebtScreen*>()) && !form->loading());
        QCOMPARE(form->type(), QStringLiteral("owe"));
        QCOMPARE(form->reminderOffset(), QStringLiteral("1d"));
        QCOMPARE(form->findChild<QPushButton*>("startDateButton")->text(), QStringLiteral("05/03/2025"));
        // The due date lies 30 days after the start: 26 days take 5 March to the 31st, and 4 more
        // give 4 April. The time of day stays 22:30.
        QCOMPARE(form->findChild<QPushButton*>("dueDateButton")->text(), QStringLiteral("04/04/2025"));
        QCOMPARE(form->dueDate(), at(2025, 4, 4, 22, 30));
        QVERIFY(!save(form)->isEnabled());
        // The store is empty, so there are no names to offer and no completer is made.
        QVERIFY(!form->personCompleter());

        // Save closes with true and the list shows the new debt.
        QSignalSpy reloaded(list, &DebtsListScreen::reloaded);
        type(form, "nameField", QStringLiteral("Ali"));
        type(form, "amountField", QStringLiteral("40"));
        QVERIFY(saveAndClose(form));
        QTRY_VERIFY_WITH_TIMEOUT(reloaded.size() > 0, LEDGIO_TEST_WAIT_MS);
        QCOMPARE(list->rows()->rowCount(), 2);  // its section's heading and its card
        // Row 0 is the heading, so the debt is at row 1 and must have an id.
        QCOMPARE(list->rows()->debtIdAt(1).empty(), false);
    }

    void theDueDateKeepsItsTimeAcrossSummerTime()
    {
        const ZoneGuard paris("Europe/Paris");
        // Summer time starts on 30 March, so adding 30 times 24 hours would end at 00:30 on 29
        // April. The date moves by calendar days and keeps 23:30.
        QCOMPARE(AddDebtRules::defaultDueDate(at(2025, 3, 29, 23, 30)), at(2025, 4, 28, 23, 30));
        // The clocks go back on 26 October, and a fixed count of hours would give 23:15 on 23
        // November.
        QCOMPARE(AddDebtRules::defaultDueDate(at(2025, 10, 25, 0, 15)), at(2025, 11, 24, 0, 15));
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saves");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-3" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("infinity") << "inf" << false;
        QTest::newRow("not a number") << "nan" << false;
        QTest::newRow("too large") << "1e400" << false;
        // A million million is already refused, so the limit is not above it. This guards the
        // upper end well before 1e400, which no double can hold.
        QTest::newRow("trillion") << "1000000000000" << false;
        // The number would be a valid 100000, but this field refuses the notation itself.
        QTest::newRow("an exponent") << "1e5" << false;
        // Commas group thousands only in threes. Two digits followed by one fit neither a group
        // nor a decimal comma.
        QTest::newRow("grouping out of place") << "1,00,0" << false;
        QTest::newRow("blanks around") << " 7 " << true;
        QTest::newRow("decimal point") << "12.5" << true;
        QTest::newRow("arabic-indic digits") << "٧٫٥" << true;
        // One digit after the comma makes it a decimal comma, so this reads as 12.5.
        QTest::newRow("decimal comma") << "12,5" << true;
        QTest::newRow("arabic-indic with comma") << "١٢,٥" << true;
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saves);
        AddDebtScreen* form = openForm();
        type(form, "nameField", QStringLiteral("Ali"));
        type(form, "amountField", typed);
        QCOMPARE(save(form)->isEnabled(), saves);
        // The summary shows an amount only when it could be saved, so the label exists exactly
        // when Save is on.
        QCOMPARE(form->findChild<QLabel*>("summary_amount") != nullptr, saves);
        // The line under the field tells why Save stays off.
        auto* amount = form->findChild<QLineEdit*>("amountField");
        QCOMPARE(FieldProblem::shown(amount).isEmpty(), saves);
        QCOMPARE(amount->accessibleDescription().isEmpty(), saves);
    }

    // While Save is off, the line under it says what it waits for, the
    // name first, then an amount above 0; the button's tooltip says the
    // same. Once both are there, the line goes and Save is on.
    void aGreyedSaveSaysWhatItWaitsFor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reason");
        const QString name = QStringLiteral("Type the person's name to save the debt.");
        const QString amount = QStringLiteral("Type an amount above 0 to save the debt.");
        // With both fields empty the name is asked for first, and the amount is not mentioned
        // until a name is there.
        QTest::newRow("nothing typed") << "" << "" << name;
        QTest::newRow("no name") << "" << "12" << name;
        QTest::newRow("no amount") << "Ali" << "" << amount;
        QTest::newRow("an amount of 0") << "Ali" << "0" << amount;
        QTest::newRow("letters for an amount") << "Ali" << "abc" << amount;
        QTest::newRow("both") << "Ali" << "12" << "";
    }
    void aGreyedSaveSaysWhatItWaitsFor()
    {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        AddDebtScreen* form = openForm();
        type(form, "nameField", name);
        type(form, "amountField", amount);
        QCOMPARE(save(form)->isEnabled(), reason.isEmpty());
        QCOMPARE(FieldProblem::shown(save(form)), reason);
        QCOMPARE(save(form)->toolTip(), reason);
        QCOMPARE(save(form)->accessibleDescription(), reason);
        // Other fields have a problem line of the same name, such as the amount. The last one
        // found is taken as the line of the Save button.
        auto* line = form->findChildren<QLabel*>(QStringLiteral("fieldProblem")).last();
        // isVisibleTo asks whether the line would show along with the form, so the answer does not
        // wait for the layout.
        QCOMPARE(line->isVisibleTo(form), !reason.isEmpty());
        if (!reason.isEmpty()) {
            // Right under the button, where the eye looks for it.
            QTRY_VERIFY(line->isVisible());
            // Both points are mapped to the form. The top of the line must not lie above the
            // bottom edge of the button, which is at its height.
            QVERIFY(line->mapTo(form, QPoint()).y() >= save(form)->mapTo(form, QPoint(0, save(form)->height())).y());
        }
    }

    void aTrimmedAmountIsStoredAsAReal()
    {
        AddDebtScreen* form = openForm();
        type(form, "nameField", QStringLiteral("Ali"));
        type(form, "amountField", QStringLiteral(" 7 "));
        QVERIFY(saveAndClose(form));
        // The typed 7 is written as 7.0, so the stored amount is a real even without decimals. An
        // empty note and a missing picture leave their keys out.
        QVERIFY(stored("debts").contains(QStringLiteral(R"("amount":7.0)")));
        QVERIFY(!stored("debts").contains(QStringLiteral("attachmentPath")));
        QVERIFY(!stored("debts").contains(QStringLiteral("note")));
    }

    void aDecimalCommaIsStoredAsItsValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("amount");
        QTest::newRow("comma") << "12,5" << R"("amount":12.5)";
        QTest::newRow("arabic separator") << "١٢٫٥" << R"("amount":12.5)";
        // Two digits after the comma make it a decimal comma, so the value is 3.25 and not 325.
        QTest::newRow("arabic-indic with comma") << "٣,٢٥" << R"("amount":3.25)";
        // In English a comma before three digits groups thousands.
        QTest::newRow("thousands") << "1,000" << R"("amount":1000.0)";
        // With both marks present the comma groups and the point starts the fraction.
        QTest::newRow("thousands and a fraction") << "1,250.5" << R"("amount":1250.5)";
        // Arabic has separate marks for the two uses: the first here groups thousands, the second
        // starts the decimals.
        QTest::newRow("arabic thousands mark") << "١٬٠٠٠٫٥" << R"("amount":1000.5)";
    }
    void aDecimalCommaIsStoredAsItsValue()
    {
        QFETCH(QString, typed);
        QFETCH(QString, amount);
        AddDebtScreen* form = openForm();
        type(form, "nameField", QStringLiteral("Ali"));
        type(form, "amountField", typed);
        QVERIFY(saveAndClose(form));
        // Prints the stored text on failure, since a plain "contains" would not show what was
        // written.
        QVERIFY2(stored("debts").contains(amount), qPrintable(stored("debts")));
    }

    void aKnownNameInOtherCaseReusesThePerson()
    {
        await(personal().setString("persons", R"([{"id":"p1","name":"Ali"}])"));
        AddDebtScreen* form = openForm();
        // Blanks and case are ignored in the search, so this finds p1. The stored text is the same
        // afterwards: no second person is added, and the spelling "Ali" is not replaced by the
        // typed one.
        type(form, "nameField", QStringLiteral(" ALI "));
        type(form, "amountField", QStringLiteral("5"));
        QVERIFY(saveAndClose(form));
        QCOMPARE(stored("persons"), QStringLiteral(R"([{"id":"p1","name":"Ali"}])"));
        QCOMPARE(succeeded(await(DebtsService::instance().load())).debts().front().personId, std::string("p1"));
    }

    void theChosenPersonDecidesUntilTheNameIsTyped()
    {
        // Two persons are called Ali, so the name cannot tell them apart and only the chosen id
        // leads to p2.
        await(personal().setString("persons", R"([{"id":"p1","name":"Ali"},{"id":"p2","name":"Ali"},)"
                                              R"({"id":"p3","name":"Sara"}])"));
        AddDebtScreen* form = openForm(std::string("p2"));
        QCOMPARE(form->findChild<QLineEdit*>("nameField")->text(), QStringLiteral("Ali"));
        QCOMPARE(form->personCompleter()->model()->rowCount(), 3);
        QCOMPARE(form->selectedPersonId(), std::optional<std::string>("p2"));
        type(form, "amountField", QStringLiteral("5"));
        // Typing in the amount field leaves the choice alone, so the debt goes to p2.
        QVERIFY(saveAndClose(form));
        QCOMPARE(succeeded(await(DebtsService::instance().load())).debts().front().personId, std::string("p2"));

        // Typing offers the known names; choosing one from the keyboard takes that person.
        AddDebtScreen* second = openForm();
        auto* name = second->findChild<QLineEdit*>("nameField");
        name->setFocus();
        // Types the keys directly, because the type helper would close the popup this part needs.
        QTest::keyClicks(name, QStringLiteral("sa"));
        QAbstractItemView* choices = second->personCompleter()->popup();
        QTRY_VERIFY(choices->isVisible());
        QCOMPARE(choices->model()->rowCount(), 1);
        QTest::keyClick(choices, Qt::Key_Down);
        QTest::keyClick(choices, Qt::Key_Return);
        QTRY_COMPARE(second->selectedPersonId(), std::optional<std::string>("p3"));
        QCOMPARE(name->text(), QStringLiteral("Sara"));
        // The name is now "Sarah" and no longer the chosen person's, so the choice is dropped. The
        // save then adds a new person, though p3 was chosen a moment before.
        QTest::keyClicks(name, QStringLiteral("h"));
        QVERIFY(!second->selectedPersonId());
        if (choices->isVisible())
            QTest::keyClick(choices, Qt::Key_Escape);
        type(second, "amountField", QStringLiteral("6"));
        QVERIFY(saveAndClose(second));
        const DebtsData data = succeeded(await(DebtsService::instance().load()));
        QCOMPARE(data.personName(data.debts().back().personId), std::string("Sarah"));
    }

    void aDoubleClickStoresOneDebtAndOnePerson()
    {
        AddDebtScreen* form = openForm();
        type(form, "nameField", QStringLiteral("Nour"));
        type(form, "amountField", QStringLiteral("15"));
        QPointer<AddDebtScreen> guard(form);
        QTest::mouseClick(save(form), Qt::LeftButton);
        // The first click may already have closed the page, and then there is no button for the
        // second.
        if (guard)
            QTest::mouseClick(save(form), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !guard || !guard->isVisible(); }, 20000));
        // Keeps watching after the page has closed, so a second debt written late would still be
        // noticed.
        QVERIFY(neverWithin([] { return succeeded(await(DebtsService::instance().load())).debts().size() > 1; }));
        const DebtsData data = succeeded(await(DebtsService::instance().load()));
        QCOMPARE(data.debts().size(), std::size_t(1));
        QCOMPARE(data.persons().size(), std::size_t(1));
    }

    void theSummaryFollowsTheForm()
    {
        AddDebtScreen* form = openForm();
        QCOMPARE(text(form, "summary_type"), QStringLiteral("I owe"));
        QCOMPARE(text(form, "summary_due"), QStringLiteral("Due date: 04/04/2025"));
        // The summary has no empty lines: labels for name, amount and picture do not exist until
        // there is something to show. A name of blanks counts as nothing, and " Lina " is shown
        // trimmed.
        QVERIFY(!form->findChild<QLabel*>("summary_name"));
        QVERIFY(!form->findChild<QLabel*>("summary_amount"));
        QVERIFY(!form->findChild<QLabel*>("summary_attachment"));
        type(form, "nameField", QStringLiteral("   "));
        QVERIFY(!form->findChild<QLabel*>("summary_name"));
        type(form, "nameField", QStringLiteral(" Lina "));
        QCOMPARE(text(form, "summary_name"), QStringLiteral("Lina"));
        type(form, "amountField", QStringLiteral("1234.5"));
        QCOMPARE(text(form, "summary_amount"), QStringLiteral("1,234.50 USD"));
        QCOMPARE(text(form, "startDateLabel"), QStringLiteral("Borrow date"));

        // Moving the start to 1 February leaves the due date at 4 April. The 30 days apply only to
        // the date the form opens with.
        form->setStartDate(at(2025, 2, 1));
        QTest::mouseClick(form->findChild<QPushButton*>("typeLend"), Qt::LeftButton);
        QCOMPARE(form->type(), QStringLiteral("lend"));
        QCOMPARE(text(form, "startDateLabel"), QStringLiteral("Lend date"));
        QCOMPARE(text(form, "summary_type"), QStringLiteral("Owed to me"));
        QCOMPARE(form->findChild<QPushButton*>("startDateButton")->text(), QStringLiteral("01/02/2025"));
        QCOMPARE(form->findChild<QPushButton*>("dueDateButton")->text(), QStringLiteral("04/04/2025"));
        QTest::mouseClick(form->findChild<QPushButton*>("rem1w"), Qt::LeftButton);
        QCOMPARE(form->reminderOffset(), QStringLiteral("1w"));
    }

    void picksAreCopiedAndTheLastOneIsSaved()
    {
        m_files->picked = picture(QDir(m_platform->root()).filePath("Receipt.PNG"));
        AddDebtScreen* form = openForm();
        type(form, "nameField", QStringLiteral("Ali"));
        type(form, "amountField", QStringLiteral("20"));
        pickWith(form, "sourceLastShot");
        // The copy is named after the clock's milliseconds, and the suffix is in lower case
        // although the picked file ends in .PNG.
        const QString first = QDir(documents()).filePath(
            QStringLiteral("debt_attach_%1.png").arg(Clock::now().millisSinceEpoch()));
        QCOMPARE(form->attachmentPath(), std::optional<QString>(first));
        QVERIFY(QFileInfo::exists(first));
        QCOMPARE(text(form, "summary_attachment"), QStringLiteral("Attachment: 1 file"));
        QCOMPARE(text(form, "attachName"), QFileInfo(first).fileName());

        // With the clock standing still, the second copy would get the same name as the first, so
        // it is moved on by a second.
        Clock::advance(1000);
        QTest::mouseClick(form->findChild<QPushButton*>("attachRemove"), Qt::LeftButton);
        QTRY_VERIFY(form->findChild<QPushButton*>("attachButton"));
        pickWith(form, "sourceGallery");
        // Removing a picture takes it off the form but leaves its copy on disk, so there are two.
        // The save does not delete the first one either.
        QCOMPARE(attachCopies().size(), 2);
        const QString second = *form->attachmentPath();
        QVERIFY(second != first);
        // The last-shot tile and the gallery tile both ask the file selector.
        QCOMPARE(m_files->asked, 2);
        QVERIFY(saveAndClose(form));
        QVERIFY(stored("debts").contains(QStringLiteral("\"attachmentPath\":\"") + second + QLatin1Char('"')));
        QVERIFY(QFileInfo::exists(first));
    }

    void removingThePictureSavesWithoutIt()
    {
        m_files->picked = picture(QDir(m_platform->root()).filePath("shot.jpg"));
        AddDebtScreen* form = openForm();
        type(form, "nameField", QStringLiteral("Ali"));
        type(form, "amountField", QStringLiteral("20"));
        pickWith(form, "sourceGallery");
        QVERIFY(form->attachmentPath());
        QTest::mouseClick(form->findChild<QPushButton*>("attachRemove"), Qt::LeftButton);
        QTRY_VERIFY(!form->attachmentPath());
        QVERIFY(!form->findChild<QLabel*>("summary_attachment"));
        QVERIFY(saveAndClose(form));
        QVERIFY(!stored("debts").contains(QStringLiteral("attachmentPath")));
        // The debt is stored without the picture, yet the copy made at the pick remains.
        QCOMPARE(attachCopies().size(), 1);
    }

    void theCameraAndCancelAttachNothing()
    {
        m_files->picked = picture(QDir(m_platform->root()).filePath("shot.jpg"));
        AddDebtScreen* form = openForm();
        pickWith(form, "sourceCamera");
        QVERIFY(!form->attachmentPath());
        // The camera tile ends without opening the file selector, so even the path waiting in
        // picked is not attached, and no message appears.
        QCOMPARE(m_files->asked, 0);
        QCOMPARE(snackTextIn(m_window.get()), QString());
        pickWith(form, "sourceCancel");
        QVERIFY(!form->attachmentPath());
        QVERIFY(attachCopies().isEmpty());
    }

    void aFailedCopyAttachesNothingAndSaysSo()
    {
        // No such file is written, so the pick itself succeeds and the copying is what fails.
        m_files->picked = QDir(m_platform->root()).filePath("gone.png");
        AddDebtScreen* form = openForm();
        pickWith(form, "sourceGallery");
        QVERIFY(!form->attachmentPath());
        QVERIFY(form->findChild<QPushButton*>("attachButton"));
        QCOMPARE(snackTextIn(m_window.get()), QStringLiteral("The picture could not be copied, so nothing was attached."));
        QVERIFY(snackStyleIn(m_window.get()).contains(QStringLiteral("#fff44336")));
    }

    void backStoresNothing()
    {
        m_files->picked = picture(QDir(m_platform->root()).filePath("shot.jpg"));
        AddDebtScreen* form = openForm();
        type(form, "nameField", QStringLiteral("Ali"));
        type(form, "amountField", QStringLiteral("20"));
        pickWith(form, "sourceGallery");
        QTest::mouseClick(form->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        // The form has input, so Back asks. Answering no keeps the page with the typed amount; the
        // second time, yes closes it.
        QVERIFY(answerQuestionIn(m_window.get(), false));
        QVERIFY(m_window->findChild<AddDebtScreen*>());
        QCOMPARE(form->findChild<QLineEdit*>("amountField")->text(), QStringLiteral("20"));
        QTest::mouseClick(form->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_VERIFY(!m_window->findChild<AddDebtScreen*>());
        QCOMPARE(stored("debts"), QStringLiteral("<absent>"));
        QCOMPARE(stored("persons"), QStringLiteral("<absent>"));
        // The copy is made when the picture is picked and not at the save, so it is there even
        // though nothing was stored.
        QCOMPARE(attachCopies().size(), 1);
    }

    void anUntouchedFormClosesWithoutAQuestion()
    {
        await(personal().setString("persons", R"([{"id":"p1","name":"Ali"}])"));
        // The name comes from the person the form was opened for. It is no input by the user, so
        // Back must close without asking.
        AddDebtScreen* form = openForm(std::string("p1"));
        QCOMPARE(form->findChild<QLineEdit*>("nameField")->text(), QStringLiteral("Ali"));
        QTest::mouseClick(form->findChild<PageTitleBar*>()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<AddDebtScreen*>());
        QVERIFY(!m_window->findChild<QPushButton*>("confirmButton"));
    }

    void theDatePickersKeepToTheirDays()
    {
        AddDebtScreen* form = openForm();
        QTest::mouseClick(form->findChild<QPushButton*>("dueDateButton"), Qt::LeftButton);
        QCalendarWidget* calendar = nullptr;
        QTRY_VERIFY((calendar = m_window->findChild<QCalendarWidget*>("calendar")));
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        QCOMPARE(calendar->selectedDate(), QDate(2025, 4, 4));
        // Emits the signal a click on a day would send, which spares finding the cell in the
        // calendar.
        Q_EMIT calendar->clicked(QDate(2025, 2, 20));
        // A picked day starts at midnight, so the 22:30 of the default is gone. A due date before
        // the start of 5 March is accepted, and the start stays as it was.
        QTRY_COMPARE(form->dueDate(), at(2025, 2, 20));
        QCOMPARE(form->findChild<QPushButton*>("dueDateButton")->text(), QStringLiteral("20/02/2025"));
        QCOMPARE(form->startDate(), at(2025, 3, 5, 22, 30));
    }

    void aRefusedSaveKeepsTheInputAndWritesNothing()
    {
        AddDebtScreen* form = openForm();
        type(form, "nameField", QStringLiteral("Nour"));
        type(form, "amountField", QStringLiteral("15"));
        {
            // The block limits how long writes are refused: the store must work again before its
            // contents are read below.
            StoreSaboteur saboteur(QDir(m_platform->folders->applicationSupport()).filePath("personal.db"));
            saboteur.refuseWrites("debts");
            QSignalSpy ended(form, &AddDebtScreen::saveEnded);
            QTest::mouseClick(save(form), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(ended.size() > 0, LEDGIO_TEST_WAIT_MS);
        }
        QVERIFY(snackTextIn(m_window.get()).startsWith(QStringLiteral("Nothing was changed")));
        QCOMPARE(form->findChild<QLineEdit*>("nameField")->text(), QStringLiteral("Nour"));
        QVERIFY(save(form)->isEnabled());
        // Only writes to the debts are refused, yet the new person is not stored either. Both go
        // in together or not at all.
        QCOMPARE(stored("persons"), QStringLiteral("<absent>"));
        QCOMPARE(stored("debts"), QStringLiteral("<absent>"));
    }

    void aFailedReadOfThePersonsIsToldAndATypedNameStillSaves()
    {
        await(personal().setString("persons", R"([{"id":"p1","name":"Ali"}])"));
        // Held by pointer so that it can be let go in the middle of the test, when the store has
        // to work again.
        auto saboteur = std::make_unique<StoreSaboteur>(
            QDir(m_platform->folders->applicationSupport()).filePath("personal.db"));
        saboteur->refuseReads();
        auto* form = new AddDebtScreen(*m_state, std::nullopt);
        QSignalSpy loaded(form, &AddDebtScreen::personsLoaded);
        m_pages.push_back(Navigator::attach(m_window.get())->push(form));
        // The store gives up on the locked file after its busy wait.
        QVERIFY(loaded.wait(30000));
        QVERIFY2(snackTextIn(m_window.get()).startsWith(QStringLiteral("The debts could not be read:")),
                 qPrintable(snackTextIn(m_window.get())));
        QVERIFY(!form->personCompleter());  // no names are offered
        saboteur.reset();
        // The form knows no names now, so the match with p1 can only come from the save, which
        // reads the persons again and ignores case.
        type(form, "nameField", QStringLiteral("ali"));
        type(form, "amountField", QStringLiteral("5"));
        QVERIFY(saveAndClose(form));
        // The name still finds the stored person when the save reads the book.
        QCOMPARE(stored("persons"), QStringLiteral(R"([{"id":"p1","name":"Ali"}])"));
        QCOMPARE(succeeded(await(DebtsService::instance().load())).debts().front().personId, std::string("p1"));
    }

    void thumbLines_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("size");
        // Sizes are rounded to whole kilobytes: 1536 / 1024 = 1.5 gives 2, and 300 / 1024 = 0.29
        // gives 0. An empty file shows no size at all, only the day.
        QTest::newRow("1536 bytes") << 1536 << "2 KB · ";
        QTest::newRow("300 bytes") << 300 << "0 KB · ";
        QTest::newRow("empty") << 0 << "";
    }
    void thumbLines()
    {
        QFETCH(int, bytes);
        QFETCH(QString, size);
        const QString path = QDir(documents()).filePath(QStringLiteral("debt_attach_1.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        file.close();
        // The file gets its time from the system and not from the fixed clock, so the expected day
        // is read back from it. Milliseconds times 1000 give the microseconds fromMicros takes.
        const QString day = fmtDate(DateTime::fromMicros(QFileInfo(path).lastModified().toMSecsSinceEpoch() * 1000));
        AttachThumb thumb(path, QStringLiteral("en"), {});
        QCOMPARE(text(&thumb, "attachInfo"), size + day);
        QCOMPARE(text(&thumb, "attachName"), QStringLiteral("debt_attach_1.png"));
    }

    void aMissingOrOutsidePictureShowsThePlaceholder()
    {
        const QString outside = picture(QDir(m_platform->root()).filePath("elsewhere.png"));
        // The three cases are a missing file in the documents folder, a real picture outside it,
        // and a bare relative name. All keep their file name but show neither size nor day.
        for (const QString& path : {QDir(documents()).filePath("debt_attach_9.png"), outside,
                                    QStringLiteral("no-folder.png")}) {
            AttachThumb thumb(path, QStringLiteral("en"), {});
            QVERIFY(thumb.findChild<QLabel*>("attachPicture")->property("placeholder").toBool());
            QCOMPARE(text(&thumb, "attachInfo"), QString());
            QCOMPARE(text(&thumb, "attachName"), QFileInfo(path).fileName());
        }
        const QString inside = picture(QDir(documents()).filePath("debt_attach_2.png"), 200, 100);
        AttachThumb thumb(inside, QStringLiteral("en"), {});
        QVERIFY(!thumb.findChild<QLabel*>("attachPicture")->property("placeholder").toBool());
        // The thumbnail has a fixed size: a picture of 200 by 100 still gives 48 by 60.
        QCOMPARE(thumb.findChild<QLabel*>("attachPicture")->pixmap().size(), QSize(48, 60));
    }

    void theViewerSharesOnlyAPictureItMayOpen()
    {
        auto* host = new QWidget;
        // The viewer is opened from this widget, which must be inside the window for the navigator
        // there to show it.
        m_window->layout()->addWidget(host);
        Navigator::attach(m_window.get());
        const QString inside = picture(QDir(documents()).filePath("debt_attach_3.png"));
        openAttachmentViewer(host, inside, QStringLiteral("en"));
        QWidget* viewer = nullptr;
        QTRY_VERIFY((viewer = m_window->findChild<QWidget*>("attachmentViewer")));
        QVERIFY(viewer->findChild<QWidget*>("viewerCanvas"));
        QCOMPARE(viewer->findChild<QPushButton*>("viewerClose")->text(), QStringLiteral("Close"));
        QTest::mouseClick(viewer->findChild<QPushButton*>("viewerShare"), Qt::LeftButton);
        QTRY_COMPARE(m_documents->share->files.size(), 1);
        QCOMPARE(m_documents->share->files.front().first, inside);
        QTest::mouseClick(viewer->findChild<QPushButton*>("viewerClose"), Qt::LeftButton);
        // The first viewer has to be gone before the next one opens, or the search by name could
        // find the old one.
        QTRY_VERIFY(!m_window->findChild<QWidget*>("attachmentViewer"));

        // This file exists and is a good picture, so its place outside the documents folder is
        // what keeps it closed. The viewer still opens, but with a broken-image label, no canvas
        // and Share greyed out.
        const QString outside = picture(QDir(m_platform->root()).filePath("elsewhere.png"));
        openAttachmentViewer(host, outside, QStringLiteral("en"));
        QTRY_VERIFY((viewer = m_window->findChild<QWidget*>("attachmentViewer")));
        QVERIFY(viewer->findChild<QLabel*>("brokenImage"));
        QVERIFY(!viewer->findChild<QWidget*>("viewerCanvas"));
        QVERIFY(!viewer->findChild<QPushButton*>("viewerShare")->isEnabled());
    }

    void theChipOpensTheViewer()
    {
        // The file need not exist, since the chip opens the viewer either way. The last argument
        // chooses the wording: true for a receipt, false for a screenshot.
        auto* chip = new AttachChip(QStringLiteral("x.png"), QStringLiteral("en"), true);
        m_window->layout()->addWidget(chip);
        Navigator::attach(m_window.get());
        QCOMPARE(chip->text(), QStringLiteral("View receipt ‹"));
        QTest::mouseClick(static_cast<QWidget*>(chip), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QWidget*>("attachmentViewer"));
        QCOMPARE(AttachChip(QStringLiteral("x.png"), QStringLiteral("en"), false).text(),
                 QStringLiteral("View screenshot ‹"));
    }
};

// Widgets, key events and popups need the full application this main creates.
QTEST_MAIN(AddDebtTest)
#include "test_add_debt.moc"
