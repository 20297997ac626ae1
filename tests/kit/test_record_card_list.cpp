// The card list: rows offer some of the actions, packed at the end in the
// reading direction; a click, Return and Delete reach what the row offers
// and nothing else; headings and rows that wait take no action.
#include "kit/record_card_list.h"
#include "kit/row_roles.h"
#include "support/screen_test_kit.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Builds one row of the list. The numbers in `actions` are positions in the action list that
// open() gives to RecordCardList, so {2} offers only "C" and {} offers nothing. The caller must
// append the item to a model, which then owns it.
QStandardItem* card(const QString& title, const QList<int>& actions)
{
    auto* item = new QStandardItem(title);
    item->setData(QVariant::fromValue(actions), CardRoles::ShownActionsRole);
    item->setData(true, CardRoles::ChevronRole);
    return item;
}

}  // namespace

// Each test calls open() for the same five rows and refers to them by number: 0 is the heading, 1
// offers all three actions, 2 only the last, 3 none, and 4 is disabled. Adding or moving a row in
// open() changes what the numbers in both tests mean.
class RecordCardListTest : public QObject
{
    Q_OBJECT

    QStandardItemModel m_model;
    // Declared after m_model, so it is destroyed first and the view never outlives the model it
    // shows.
    std::unique_ptr<RecordCardList> m_list;

    // Refills the shared model and builds a new list over it. The returned pointer stays owned by
    // m_list and is valid until cleanup() or the next open().
    RecordCardList* open(Qt::LayoutDirection direction)
    {
        m_model.clear();
        auto* heading = new QStandardItem(QStringLiteral("Section"));
        heading->setData(true, CardRoles::HeadingRole);
        // Enabled but without the selectable flag, unlike the rows made by card() with their
        // default flags.
        heading->setFlags(Qt::ItemIsEnabled);
        m_model.appendRow(heading);
        m_model.appendRow(card(QStringLiteral("All three"), {0, 1, 2}));
        m_model.appendRow(card(QStringLiteral("Last only"), {2}));
        m_model.appendRow(card(QStringLiteral("None"), {}));
        auto* waiting = card(QStringLiteral("Waiting"), {0, 1, 2});
        // The row still carries all three actions, so it is the missing flags, not an empty action
        // list, that must keep it from reacting.
        waiting->setFlags(Qt::NoItemFlags);
        m_model.appendRow(waiting);
        m_list = std::make_unique<RecordCardList>(
            QList<RecordCardDelegate::Action>{{QStringLiteral("A"), Qt::red, QStringLiteral("First")},
                                              {QStringLiteral("B"), Qt::green, QStringLiteral("Second")},
                                              {QStringLiteral("C"), Qt::blue, QStringLiteral("Remove")}},
            true, 2);
        m_list->setModel(&m_model);
        m_list->setLayoutDirection(direction);
        m_list->resize(600, 500);
        showExposed(m_list.get());
        return m_list.get();
    }

private Q_SLOTS:
    void cleanup() { m_list.reset(); }

    void eachRowOffersItsOwnActionsAtItsEnd_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void eachRowOffersItsOwnActionsAtItsEnd()
    {
        QFETCH(Qt::LayoutDirection, direction);
        RecordCardList* list = open(direction);
        QSignalSpy actions(list, &RecordCardList::actionTriggered);
        QSignalSpy opened(list, &RecordCardList::openRequested);
        const bool rtl = direction == Qt::RightToLeft;

        // The one action of a row sits where the last of three sits: at the end.
        QVERIFY(clickCardAction(list, 2, 2));
        // Row 2 offers one action and row 1 three, yet action 2 has the same x in both: a lone
        // action does not slide towards the start.
        QCOMPARE(list->actionRect(2, 2).x(), list->actionRect(1, 2).x());
        // A null rectangle means that the row does not offer that action; the heading offers none
        // at all.
        QVERIFY(list->actionRect(2, 0).isNull());
        QVERIFY(list->actionRect(3, 2).isNull());
        QVERIFY(list->actionRect(0, 0).isNull());
        const int middle = list->viewport()->width() / 2;
        // Both sides are bools. Left to right, action 0 lies past the middle, so the comparison
        // gives false, which equals rtl; right to left it gives true.
        QCOMPARE(list->actionRect(1, 0).center().x() < middle, rtl);
        QCOMPARE(list->actionRect(1, 0).center().x() < list->actionRect(1, 2).center().x(), !rtl);
        QVERIFY(clickCardAction(list, 1, 0));
        // The spy keeps signals in click order: entry 0 is from row 2 with action 2, entry 1 from
        // row 1 with action 0.
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0).at(0).toModelIndex().row(), 2);
        QCOMPARE(actions.at(0).at(1).toInt(), 2);
        QCOMPARE(actions.at(1).at(0).toModelIndex().row(), 1);
        QCOMPARE(actions.at(1).at(1).toInt(), 0);
        QCOMPARE(opened.size(), 0);

        // A click beside the buttons opens the row; a heading and a waiting row do not open.
        QVERIFY(clickCard(list, 3));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toModelIndex().row(), 3);
        QVERIFY(clickCard(list, 0));
        QVERIFY(clickCard(list, 4));
        QVERIFY(clickCardAction(list, 4, 0));
        // Both counts are unchanged from before the clicks on the heading and the waiting row.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(actions.size(), 2);
    }

    void theKeyboardReachesWhatTheCurrentRowOffers()
    {
        RecordCardList* list = open(Qt::LeftToRight);
        QSignalSpy actions(list, &RecordCardList::actionTriggered);
        QSignalSpy opened(list, &RecordCardList::openRequested);
        list->setFocus();
        list->setCurrentIndex(m_model.index(2, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(actions.size(), 1);
        // Row 2 offers only action 2, and Delete reports that number, just as a click on its
        // button does.
        QCOMPARE(actions.at(0).at(1).toInt(), 2);
        // A row without the delete action: Delete does nothing.
        list->setCurrentIndex(m_model.index(3, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(actions.size(), 1);
        // The heading opens nothing.
        list->setCurrentIndex(m_model.index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
    }
};

QTEST_MAIN(RecordCardListTest)
#include "test_record_card_list.moc"
