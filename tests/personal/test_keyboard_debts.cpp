// The debts book by keyboard alone: from the personal portal a debt is added
// through the add-debt form and paid from its page, with the keyboard never
// behind the topmost page and Escape leaving one level at a time.
#include "kit/navigator.h"
#include "kit/record_card_list.h"
#include "personal/debts_service.h"
#include "personal/screens/add_debt_screen.h"
#include "personal/screens/debt_detail_screen.h"
#include "personal/screens/debts_list_screen.h"
#include "personal/screens/person_profile_screen.h"
#include "personal/screens/personal_screen.h"
#include "support/keyboard.h"
#include "support/screen_test_kit.h"
#include "support/succeeded.h"

#include <QApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace ledgio;
using namespace ledgio::test;

class KeyboardDebtsTest : public QObject, protected KeyboardFixture
{
    Q_OBJECT

    template <typename Page>
    Page* page() const
    {
        return m_window->findChild<Page*>();
    }
    static DebtsData book() { return succeeded(await(DebtsService::instance().load())); }

    // Moves the current card of the focused list down to the first card
    // that opens (past the section headings).
    bool currentOnACard()
    {
        auto* list = qobject_cast<RecordCardList*>(focused());
        if (!list)
            return false;
        for (int i = 0; i < 6; ++i) {
            const QModelIndex current = list->currentIndex();
            if (current.isValid() && !current.data(CardRoles::HeadingRole).toBool())
                return true;
            if (!press(Qt::Key_Down))
                return false;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase() { startKeys({}); }
    void cleanupTestCase() { stopKeys(); }

    void aDebtAddedAndPaidByKeys()
    {
        m_window = screenWindow({1280, 800});
        auto* portal = new PersonalScreen(*m_state);
        QSignalSpy badge(portal, &PersonalScreen::badgeLoaded);
        m_window->layout()->addWidget(portal);
        Navigator* root = Navigator::attach(m_window.get());
        QVERIFY(showActive());
        QTRY_VERIFY(!badge.isEmpty());

        // The portal's cards are buttons the keyboard reaches and Space presses.
        portal->setFocus();
        QVERIFY(tabTo(called("debtsCard")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(page<DebtsListScreen>() && page<DebtsListScreen>()->snapshot());
        QCOMPARE(root->depth(), 1);
        QTRY_VERIFY(keyboardOnTop());

        // The add-debt form: its fields in reading order, the picture
        // between the note and Save.
        QVERIFY(tabTo(called("addDebtButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(page<AddDebtScreen>() && !page<AddDebtScreen>()->loading());
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("nameField"));
        QVERIFY(type(QStringLiteral("Nadia")));
        QVERIFY(tabTo(called("amountField")));
        QVERIFY(type(QStringLiteral("300")));
        QVERIFY(tabTo(called("noteField")));
        QVERIFY(type(QStringLiteral("Rent")));
        QVERIFY(press(Qt::Key_Tab));
        QCOMPARE(focused()->objectName(), QStringLiteral("attachButton"));
        QVERIFY(press(Qt::Key_Tab));
        QCOMPARE(focused()->objectName(), QStringLiteral("saveButton"));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(!page<AddDebtScreen>());
        QTRY_COMPARE(book().debts().size(), std::size_t(1));
        const Debt added = book().debts().front();
        QCOMPARE(added.amount, 300.0);
        QCOMPARE(added.note.value_or(std::string()), std::string("Rent"));
        QCOMPARE(root->depth(), 1);
        QTRY_VERIFY(keyboardOnTop());

        // The person's page from the list, the debt's page from the person's.
        QTRY_VERIFY(page<DebtsListScreen>()->list()->isVisible());
        QVERIFY(tabTo(called("debtsList")));
        QVERIFY(currentOnACard());
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(page<PersonProfileScreen>());
        QTRY_VERIFY(keyboardOnTop());
        QTRY_VERIFY(page<PersonProfileScreen>()->findChild<RecordCardList*>(QStringLiteral("timelineList"))
                        ->model()->rowCount() > 0);
        QVERIFY(tabTo(called("timelineList")));
        QVERIFY(currentOnACard());
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(page<DebtDetailScreen>());
        QTRY_VERIFY(shown("paymentAmount"));
        QTRY_VERIFY(keyboardOnTop());

        // A part paid by the amount and Return, which goes back to the
        // person; the rest by "Mark as paid" on the debt's page again.
        QVERIFY(tabTo(called("paymentAmount")));
        QVERIFY(type(QStringLiteral("100")));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(book().payments().size(), std::size_t(1));
        QCOMPARE(book().payments().front().amount, 100.0);
        QTRY_VERIFY(!page<DebtDetailScreen>());
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("timelineList")));
        QVERIFY(currentOnACard());
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(shown("settleButton") && shown("settleButton")->isEnabled());
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(tabTo(called("settleButton")));
        QVERIFY(press(Qt::Key_Space));
        QTRY_VERIFY(book().debts().front().isDone());
        QTRY_VERIFY(keyboardOnTop());

        // Escape: one page at a time, back to the portal.
        QVERIFY(press(Qt::Key_Escape));
        QTRY_VERIFY(!page<DebtDetailScreen>());
        QTRY_VERIFY(keyboardOnTop());
        QVERIFY(page<PersonProfileScreen>());
        QVERIFY(press(Qt::Key_Escape));
        QTRY_VERIFY(!page<PersonProfileScreen>());
        QTRY_VERIFY(keyboardOnTop());
        QCOMPARE(root->depth(), 1);
        QVERIFY(press(Qt::Key_Escape));
        QTRY_COMPARE(root->depth(), 0);
    }
};

QTEST_MAIN(KeyboardDebtsTest)
#include "test_keyboard_debts.moc"
