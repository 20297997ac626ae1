// An invoice by keyboard alone: the client typed, a line added through the
// line sheet, the invoice saved and printed, with the keyboard never behind
// the topmost sheet and Escape leaving one level at a time.
#include "documents/screens/inst_document_editor.h"
#include "kit/navigator.h"
#include "support/keyboard.h"
#include "support/screen_test_kit.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

class KeyboardInvoiceTest : public QObject, protected KeyboardFixture
{
    Q_OBJECT

    static Json stored(const char* key) { return KeyboardFixture::stored(key, LocalDb::kInstitutionStore); }

private Q_SLOTS:
    void initTestCase() { startKeys({.documentServices = true, .owner = true}); }
    void cleanupTestCase() { stopKeys(); }

    void anInvoiceMadeAndPrintedByKeys()
    {
        await(LocalDb::named(LocalDb::kInstitutionStore).setString("org_info", R"({"name":"Atlas"})"));
        Navigator* root = openWindow();
        QVERIFY(root);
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
        Navigator* root = openWindow();
        QVERIFY(root);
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
        Navigator* root = openWindow();
        QVERIFY(root);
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
        Navigator* root = openWindow();
        QVERIFY(root);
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
