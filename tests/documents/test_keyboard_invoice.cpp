// An invoice by keyboard alone: the client typed, a line added through the
// line sheet, the invoice saved and printed, with the keyboard never behind
// the topmost sheet and Escape leaving one level at a time.
#include "core/app_state.h"
#include "core/json_value.h"
#include "core/local_db.h"
#include "documents/screens/inst_document_editor.h"
#include "kit/keyboard_habits.h"
#include "kit/navigator.h"
#include "support/fake_document_services.h"
#include "support/keyboard_driver.h"
#include "support/screen_test_kit.h"
#include "support/test_platform.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace ledgio;
using namespace ledgio::test;

class KeyboardInvoiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<FakeDocumentServices> m_services;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;

    KeyboardDriver m_keys{[this] { return m_window.get(); }};

    static QWidget* focused() { return KeyboardDriver::focused(); }
    bool keyboardOnTop() const { return m_keys.keyboardOnTop(); }
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return m_keys.press(key, modifiers); }
    bool type(const QString& text) { return m_keys.type(text); }
    bool tabTo(const std::function<bool(QWidget*)>& wanted) { return m_keys.tabTo(wanted); }
    static auto called(const char* objectName) { return KeyboardDriver::called(objectName); }
    static Json stored(const char* key)
    {
        return parseJson(await(LocalDb::named(LocalDb::kInstitutionStore).getString(key)).value_or("[]"))
            .value_or(Json::array());
    }
    QWidget* shown(const char* objectName) const
    {
        auto* widget = m_window->findChild<QWidget*>(QString::fromLatin1(objectName));
        return widget && widget->isVisible() ? widget : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        m_services = std::make_unique<FakeDocumentServices>();
        m_state = startEnglishState();
        await(m_state->setOwnerSession());
        KeyboardHabits::install();
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_state.reset();
        m_services.reset();
        m_platform.reset();
    }

    void anInvoiceMadeAndPrintedByKeys()
    {
        await(LocalDb::named(LocalDb::kInstitutionStore).setString("org_info", R"({"name":"Atlas"})"));
        m_window = screenWindow({1280, 800});
        Navigator* root = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* editor = new InstDocumentEditor(*m_state, QStringLiteral("invoice"), std::nullopt, false, true);
        std::ignore = root->push(editor);
        QTRY_VERIFY(editor->refsLoaded());
        QTRY_VERIFY(keyboardOnTop());

        QVERIFY(tabTo(called("clientField")));
        QVERIFY(type(QStringLiteral("ACME")));

        // The line sheet: Escape closes it alone, then a line is added by Return.
        QVERIFY(tabTo(called("addServiceButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(shown("lineDescription"));
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(press(Qt::Key_Escape));
        QTRY_VERIFY(!shown("lineDescription"));
        QCOMPARE(root->depth(), 1);
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("addServiceButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(shown("lineDescription"));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("lineDescription"));
        QVERIFY(type(QStringLiteral("Audit")));
        QVERIFY(tabTo(called("linePrice")));
        QVERIFY(type(QStringLiteral("150")));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(editor->document().lines.size(), std::size_t(1));
        QTRY_VERIFY(!shown("lineDescription"));
        QTRY_VERIFY(keyboardOnTop());

        // Saved, then printed through the print or share choice.
        QVERIFY(tabTo(called("saveButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_COMPARE(stored("inst_documents").size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(stored("inst_documents")[0]["clientName"].get<std::string>()),
                 QStringLiteral("ACME"));
        QTRY_VERIFY(editor->printButton()->isEnabled());
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("printButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(shown("printEntry"));
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("printEntry")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_COMPARE(m_services->printing->jobs.size(), 1);
        QTRY_VERIFY(!shown("printEntry"));
        QTRY_VERIFY(keyboardOnTop());

        // The printed invoice stays open, the keyboard on it; Escape then
        // leaves it at once, as nothing is left unsaved.
        QTRY_VERIFY(editor->printButton()->isEnabled());
        QCOMPARE(root->depth(), 1);
        QPointer<InstDocumentEditor> left(editor);
        QVERIFY(press(Qt::Key_Escape));
        QTRY_COMPARE(root->depth(), 0);
        QTRY_VERIFY(!left);
        QCOMPARE(stored("inst_documents").size(), std::size_t(1));
    }

    // Escape on an editor opened as a plain page goes back one level, asking
    // first about what was typed: kept, the typed client stays; thrown away,
    // nothing is stored.
    void escapeAsksBeforeLeavingTypedInput()
    {
        m_window = screenWindow({1280, 800});
        Navigator* root = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* editor = new InstDocumentEditor(*m_state, QStringLiteral("quote"), std::nullopt, false, true);
        std::ignore = root->push(editor);
        QTRY_VERIFY(editor->refsLoaded());
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("clientField")));
        QVERIFY(type(QStringLiteral("Nour")));

        QVERIFY(press(Qt::Key_Escape));
        QVERIFY(answerQuestionIn(m_window.get(), false));
        QCOMPARE(root->depth(), 1);
        QCOMPARE(editor->clientField()->text(), QStringLiteral("Nour"));
        QTRY_VERIFY(keyboardOnTop());

        QPointer<InstDocumentEditor> left(editor);
        QVERIFY(press(Qt::Key_Escape));
        QVERIFY(answerQuestionIn(m_window.get(), true));
        QTRY_COMPARE(root->depth(), 0);
        QTRY_VERIFY(!left);
        const Json quotes = stored("inst_documents");
        for (std::size_t i = 0; i < quotes.size(); ++i)
            QVERIFY(quotes[i]["clientName"].get<std::string>() != "Nour");
    }

    // Tab goes through the editor as it reads, top to bottom: the client,
    // phone and project, the dates, the line button, the line and its
    // delete, then the tax rate and the notes under the lines.
    void tabFollowsTheReadingOrder()
    {
        m_window = screenWindow({1280, 800});
        Navigator* root = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        InstDocument existing("t1", "invoice");
        existing.clientName = "Nour";
        existing.lines = {InstDocLine{"service", "Audit", std::nullopt, 1, "", 100}};
        auto* editor = new InstDocumentEditor(*m_state, QStringLiteral("invoice"), existing, false, true);
        std::ignore = root->push(editor);
        QTRY_VERIFY(editor->refsLoaded());
        QTRY_VERIFY(shown("lineRow0"));  // the line's row, laid out anew once the references came
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("clientField")));
        QStringList walked{focused()->objectName()};
        while (walked.size() < 12 && walked.last() != QLatin1String("notesField")) {
            QVERIFY(press(Qt::Key_Tab));
            walked << focused()->objectName();
        }
        const QStringList reading{"clientField", "phoneField", "projectField", "issueDateTile", "dueDateTile",
                                  "addServiceButton", "lineRow0", "removeLine", "taxField", "notesField"};
        QVERIFY2(walked == reading, qPrintable(walked.join(QLatin1Char(' '))));
        root->remove(root->top());
        QTRY_COMPARE(root->depth(), 0);
    }

    // A line edited through its sheet is built again; once the sheet is
    // saved, the keyboard is back on that line's row, not at the top of the
    // page.
    void aLineSavedFromItsSheetKeepsTheKeyboard()
    {
        m_window = screenWindow({1280, 800});
        Navigator* root = Navigator::attach(m_window.get());
        showExposed(m_window.get());
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        InstDocument existing("t2", "invoice");
        existing.clientName = "Nour";
        existing.lines = {InstDocLine{"service", "Audit", std::nullopt, 1, "", 100},
                          InstDocLine{"service", "Design", std::nullopt, 1, "", 200}};
        auto* editor = new InstDocumentEditor(*m_state, QStringLiteral("invoice"), existing, false, true);
        std::ignore = root->push(editor);
        QTRY_VERIFY(editor->refsLoaded());
        QTRY_VERIFY(shown("lineRow1"));
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("lineRow1")));
        QPointer<QWidget> before(focused());
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(shown("linePrice"));
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("linePrice")));
        QVERIFY(type(QStringLiteral("250")));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(!shown("linePrice"));
        QCOMPARE(editor->document().lines.at(1).unitPrice, 250.0);
        // The row was built anew: another widget, in the same place.
        QTRY_VERIFY(!before || !before->isVisible());
        QTRY_VERIFY(focused() && focused()->objectName() == QLatin1String("lineRow1"));
        QVERIFY(focused()->isVisible());
        QVERIFY(keyboardOnTop());
        root->remove(root->top());
        QTRY_COMPARE(root->depth(), 0);
    }
};

QTEST_MAIN(KeyboardInvoiceTest)
#include "test_keyboard_invoice.moc"
