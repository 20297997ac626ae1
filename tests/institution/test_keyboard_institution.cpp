// The institution by keyboard alone: an employee added and paid from the
// employees popup, with the keyboard never behind the topmost popup and
// Escape leaving one level at a time (the employee's page back to the list,
// the list out of the popup).
#include "institution/screens/inst_screen.h"
#include "kit/desktop_nav.h"
#include "kit/navigator.h"
#include "support/keyboard.h"
#include "support/screen_test_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace ledgio;
using namespace ledgio::test;

class KeyboardInstitutionTest : public QObject, protected KeyboardFixture
{
    Q_OBJECT

    static Json stored(const char* key) { return KeyboardFixture::stored(key, LocalDb::kInstitutionStore); }

    // The institution's frame in an active window of that size, its lists
    // read and the module's popup open over it; nullptr when any of it fails.
    Navigator* openModule(QSize size, const QString& module)
    {
        m_window = screenWindow(size);
        auto* screen = new InstitutionScreen(*m_state, m_window.get());
        m_window->layout()->addWidget(screen);
        if (!showActive()
            || !QTest::qWaitFor([screen] { return !screen->lists().loading(); }, LEDGIO_TEST_WAIT_MS))
            return nullptr;
        Navigator* root = Navigator::rootOf(screen);
        desktopInstitutionModule().setValue(module);
        if (!root || !QTest::qWaitFor([root] { return root->top() != nullptr; }, LEDGIO_TEST_WAIT_MS))
            return nullptr;
        return root;
    }

private Q_SLOTS:
    void initTestCase() { startKeys({.owner = true}); }
    void cleanupTestCase() { stopKeys(); }

    void anEmployeeAddedAndPaidByKeys()
    {
        Navigator* root = openModule({1280, 800}, QStringLiteral("employees"));
        QVERIFY2(root, "the employees popup did not open");
        QTRY_VERIFY(keyboardOnTop());

        // Tab walks the popup's controls only, never the shade under them:
        // from Add round through the close button back to Add.
        QVERIFY(tabTo(called("addEmployeeButton")));
        QVERIFY(press(Qt::Key_Tab));
        QCOMPARE(focused()->objectName(), QStringLiteral("windowCloseButton"));
        QVERIFY(press(Qt::Key_Tab));
        QCOMPARE(focused()->objectName(), QStringLiteral("addEmployeeButton"));

        // Add: the sheet's fields in reading order, Return saves.
        QVERIFY(tabTo(called("addEmployeeButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("employeeSheet")));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("nameField"));
        QVERIFY(type(QStringLiteral("Sami")));
        QVERIFY(tabTo(called("salaryField")));
        QVERIFY(type(QStringLiteral("500")));
        QVERIFY(tabTo(called("saveButton")));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("employeeSheet")));
        QTRY_COMPARE(stored("employees").size(), std::size_t(1));
        QCOMPARE(stored("employees")[0]["salary"].get<double>(), 500.0);
        QTRY_VERIFY(keyboardOnTop());

        // The employee's page from the list, and a pay through its sheet.
        QVERIFY(tabTo(called("employeeRows")));
        auto* rows = qobject_cast<QTableView*>(focused());
        QVERIFY(rows);
        if (!rows->currentIndex().isValid())
            QVERIFY(press(Qt::Key_Down));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("payButton")));
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("payButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("payrollEntrySheet")));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("amountField"));
        QVERIFY(type(QStringLiteral("200")));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("payrollEntrySheet")));
        QTRY_COMPARE(stored("employees")[0]["transactions"].size(), std::size_t(1));
        QCOMPARE(stored("employees")[0]["transactions"][0]["amount"].get<double>(), 200.0);
        QTRY_VERIFY(keyboardOnTop());

        // Escape: the page goes back to the list, then the popup closes.
        QVERIFY(press(Qt::Key_Escape));
        QTRY_VERIFY(!m_window->findChild<QWidget*>(QStringLiteral("payButton")));
        QCOMPARE(root->depth(), 1);
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(press(Qt::Key_Escape));
        QTRY_COMPARE(root->depth(), 0);
    }

    // A sheet opened and saved with the mouse leaves the keyboard in the
    // popup it came from: Escape then closes that popup.
    void aSheetSavedWithTheMouseLeavesTheKeyboardInItsPopup()
    {
        Navigator* root = openModule({1000, 640}, QStringLiteral("contracts"));
        QVERIFY2(root, "the contracts popup did not open");
        QAbstractButton* add = nullptr;
        QTRY_VERIFY((add = root->top()->findChild<QAbstractButton*>(QStringLiteral("addContractButton")))
                    && add->isVisible());
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        QTest::mouseClick(add, Qt::LeftButton);
        QLineEdit* client = nullptr;
        QTRY_VERIFY((client = m_window->findChild<QLineEdit*>(QStringLiteral("clientField"))) && client->isVisible());
        QVERIFY(waitForOpenedRoutes(m_window.get()));
        QTest::keyClicks(client, QStringLiteral("Omar"));
        auto* title = m_window->findChild<QLineEdit*>(QStringLiteral("titleField"));
        QVERIFY(title);
        QTest::keyClicks(title, QStringLiteral("Roof"));
        auto* value = m_window->findChild<QLineEdit*>(QStringLiteral("valueField"));
        QVERIFY(value);
        QTest::keyClicks(value, QStringLiteral("1000"));
        QAbstractButton* save = nullptr;
        for (auto* button : m_window->findChildren<QAbstractButton*>(QStringLiteral("saveButton"))) {
            if (button->isVisible())
                save = button;
        }
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(stored("contracts").size(), std::size_t(1));
        QTRY_VERIFY(!m_window->findChild<QLineEdit*>(QStringLiteral("clientField")));
        QTRY_COMPARE(root->depth(), 1);
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(press(Qt::Key_Escape));
        QTRY_COMPARE(root->depth(), 0);
    }
};

QTEST_MAIN(KeyboardInstitutionTest)
#include "test_keyboard_institution.moc"
