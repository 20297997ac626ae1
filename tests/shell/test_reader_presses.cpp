// The switches, chips, tabs and sidebar items of every module, and the
// cards that open something (a dashboard's figures, a product's picture),
// pressed the way a screen reader presses them (the accessibility press or
// toggle action), in Arabic, French and English: each does what a mouse
// click does (the page shown, the fields shown, the filter applied, the
// setting stored), and a reader hears exactly one item of a group checked,
// and a card as a button named in the screen's language. Then the
// cash register's whole road by a reader: the box opened, a sale paid in
// part, the box closed.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/date_time.h"
#include "core/json_value.h"
#include "core/local_db.h"
#include "core/platform/preferences.h"
#include "core/server_sync_service.h"
#include "kit/app_lifecycle.h"
#include "kit/choice_button.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"
#include "merchant/customer_list_model.h"
#include "merchant/customer_record.h"
#include "merchant/invoice_save_service.h"
#include "merchant/party_transaction.h"
#include "merchant/period_report.h"
#include "merchant/screens/customers_screen.h"
#include "merchant/screens/merchant_dashboard_desktop.h"
#include "merchant/screens/product_form_sheet.h"
#include "merchant/screens/payment_dialog.h"
#include "merchant/screens/reports_screen.h"
#include "seller/merchant_seller_data_source.h"
#include "seller/screens/seller_cashbox_screen.h"
#include "seller/screens/seller_home_screen.h"
#include "seller/screens/seller_sale_dialog.h"
#include "seller/screens/seller_sale_pay_tab.h"
#include "seller/screens/seller_tiers_screen.h"
#include "seller/staff_silent_sync.h"
#include "shell/settings_screen.h"
#include "support/accessible_walk.h"
#include "support/reader_roads.h"
#include "support/screen_test_kit.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "support/waits.h"
#include "core/detached.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Null goes in and null comes out, so a failed lookup can be passed straight on. The interface
// belongs to Qt's accessibility cache: callers must not delete it, nor keep it past the life of
// the widget.
QAccessibleInterface* readerOf(QObject* object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// Presses `button` by `road`: "click" with the mouse, "reader" by its
// accessibility action.
bool press(QAbstractButton* button, const QString& road)
{
    // shownButton() gives null when nothing visible has the name. Returning false makes the
    // caller's QVERIFY fail at the press itself, with a warning, instead of crashing on a null
    // widget.
    if (!button) {
        qWarning() << "no button to press";
        return false;
    }
    // Only the exact word "click" takes the mouse; every other value of `road` falls through to
    // the reader's action.
    if (road == QLatin1String("click")) {
        QTest::mouseClick(button, Qt::LeftButton);
        // True means only that the click was sent. Whether it did anything is for the caller to
        // check on the screen or in the store.
        return true;
    }
    return pressByReader(button);
}

// Presses a card by `road`: "click" with the mouse at its middle, "reader"
// by its accessibility action.
bool pressCard(QWidget* card, const QString& road)
{
    if (!card) {
        qWarning() << "no card to press";
        return false;
    }
    if (road == QLatin1String("click")) {
        // The point is in the card's own coordinates, and the empty braces mean that no modifier
        // key is held.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        return true;
    }
    return pressByReader(card);
}

// Types `text` into `field` through its accessible text, as a reader's
// typing reaches it, in place of what it held.
bool typeByReader(QWidget* field, const QString& text)
{
    // Both interfaces are needed: the plain text one tells how many characters there are, the
    // editable one changes them. A widget that lacks either is reported and left untouched.
    QAccessibleInterface* node = readerOf(field);
    if (!node || !node->editableTextInterface() || !node->textInterface()) {
        qWarning() << "no editable accessible text on" << field;
        return false;
    }
    // The range from 0 to the character count covers the whole old text: a field holding "100" has
    // 0 to 3 replaced. In an empty field the range is 0 to 0, and the text is simply inserted.
    node->editableTextInterface()->replaceText(0, node->textInterface()->characterCount(), text);
    return true;
}

// The object names of the buttons that a screen reader hears as checked.
QStringList checkedToReader(const QList<QAbstractButton*>& buttons)
{
    // The answer comes from the accessible state, not from isChecked(), so a button that looks
    // checked but does not say so to a reader is left out. Names keep the order of `buttons`;
    // comparing with a list of one name therefore proves both which item is checked and that no
    // other is. Null buttons are skipped.
    QStringList names;
    for (QAbstractButton* button : buttons) {
        QAccessibleInterface* node = readerOf(button);
        if (node && node->state().checked)
            names << button->objectName();
    }
    return names;
}

// Collects the visible buttons in the order of `names`. Hidden ones are dropped, so a name that is
// missing or not on show makes the list shorter rather than failing; a test sees it only when the
// expected checked name does not come back.
template <typename T = QAbstractButton>
QList<QAbstractButton*> buttonsNamed(QWidget* root, const QStringList& names)
{
    QList<QAbstractButton*> found;
    for (const QString& name : names)
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>(name))
            if (button->isVisible())
                found << button;
    return found;
}

// The first visible button of that name, or null. Since a widget counts as visible only when its
// parents are shown too, a button on a hidden page is passed over. The null makes it fit for
// QTRY_VERIFY, which calls it again until the button appears.
QAbstractButton* shownButton(QWidget* root, const QString& name)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>(name))
        if (button->isVisible())
            return button;
    return nullptr;
}

// Reads the store anew at each call, so a QTRY_ macro can poll it while a save is under way. A key
// not yet written, or text that does not parse, reads as an empty array: its size() is 0, not an
// error.
Json stored(const char* key)
{
    return parseJson(await(LocalDb::instance().getString(key)).value_or("[]")).value_or(Json::array());
}

}  // namespace

// The private methods before the slots are plain helpers; the test runner calls the slots only. A
// failing QVERIFY returns from the helper it stands in and not from the slot that called it, so
// the slot must do nothing after the helper that relies on its success.
class ReaderPressesTest : public QObject, protected ReaderRoads
{
    Q_OBJECT

    // --- the controls, each pressed by `road` --------------------------------

    void sellerRail(const QString& road)
    {
        auto* home = show(new SellerHomeScreen(*m_state));
        const QStringList rail{QStringLiteral("nav_sell"), QStringLiteral("nav_caisse"), QStringLiteral("nav_tiers")};
        // Checked before any press: the rail starts on the selling page, so the later changes can
        // only come from the presses.
        QCOMPARE(checkedToReader(buttonsNamed(home, rail)), QStringList{"nav_sell"});
        QVERIFY(press(shownButton(home, QStringLiteral("nav_caisse")), road));
        QTRY_COMPARE(home->selected(), SellerHomeScreen::Cashbox);
        // The number of the selected item and the page itself are checked apart, since a rail that
        // moved its mark without changing the page would pass the first check alone.
        QTRY_VERIFY(qobject_cast<SellerCashboxScreen*>(home->page()) && home->page()->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(home, rail)), QStringList{"nav_caisse"});
        QVERIFY(press(shownButton(home, QStringLiteral("nav_tiers")), road));
        QTRY_VERIFY(qobject_cast<SellerTiersScreen*>(home->page()) && home->page()->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(home, rail)), QStringList{"nav_tiers"});
        // A second press on the page shown keeps it, and it stays checked.
        QVERIFY(press(shownButton(home, QStringLiteral("nav_tiers")), road));
        // Lets whatever the press queued run first. Without it, the two comparisons below could
        // pass before an unwanted change had arrived.
        QCoreApplication::processEvents();
        QCOMPARE(home->selected(), SellerHomeScreen::Tiers);
        QCOMPARE(checkedToReader(buttonsNamed(home, rail)), QStringList{"nav_tiers"});
    }

    // Opens the payment dialog for a total of 100 over an empty page, goes from paid to partial
    // and back, then saves. The round trip matters: the form must drop what the partial choice
    // brought in, and save as paid in full.
    void shopPaymentStatus(const QString& road)
    {
        auto* holder = show(new QWidget);
        // Form and dialog state are shared with the running dialog: the test reads the outcome
        // from the first and takes the save button from the second.
        auto form = std::make_shared<PaymentForm>();
        auto dialog = std::make_shared<PaymentDialogState>();
        int saves = 0;
        // The dialog's task is let go so that this method can go on and press its buttons. The
        // save callback writes to the local `saves`, which is why the method waits for the save
        // before it ends.
        detached(PaymentDialog::show(holder, form, dialog, false, 100.0, QStringLiteral("USD"), language(),
                                     [&saves] { ++saves; }));
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("paymentDialog")));
        const QStringList chips{QStringLiteral("status_paid"), QStringLiteral("status_partial"),
                                QStringLiteral("status_debt")};
        // The two fields exist from the start and are only shown or hidden by the chips, so these
        // pointers serve for the whole method.
        auto* paid = m_window->findChild<QLineEdit*>(QStringLiteral("paidAmountInput"));
        auto* customer = m_window->findChild<QLineEdit*>(QStringLiteral("customerNameInput"));
        QTRY_VERIFY(shownButton(m_window.get(), QStringLiteral("status_partial")));
        QVERIFY(!paid->isVisible());

        QVERIFY(press(shownButton(m_window.get(), QStringLiteral("status_partial")), road));
        QTRY_VERIFY(paid->isVisible());
        QVERIFY(customer->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(m_window.get(), chips)), QStringList{"status_partial"});
        // Back to paid: the form acts as paid, with the whole total.
        QVERIFY(press(shownButton(m_window.get(), QStringLiteral("status_paid")), road));
        QTRY_VERIFY(!paid->isVisible());
        QVERIFY(!customer->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(m_window.get(), chips)), QStringList{"status_paid"});
        QVERIFY(press(dialog->save, road));
        // The form is read only after the callback has run, and the count of 1 also shows that one
        // press saved once.
        QTRY_COMPARE(saves, 1);
        QCOMPARE(form->status, QStringLiteral("paid"));
        // 100 is the total handed to the dialog; nobody typed it, so the paid choice itself must
        // have filled it in.
        QCOMPARE(form->paidAmount.toDouble(), 100.0);
    }

    // Status and method are two separate groups on the same tab, each read with its own list of
    // names, so that one checked item in each is not taken for two in one group.
    void tillPaymentChips(const QString& road)
    {
        auto* tab = show(new SellerSalePayTab(std::make_shared<MerchantSellerDataSource>(), language(),
                                              QStringLiteral("USD")));
        tab->setTotal(80.0);
        const QStringList statuses{QStringLiteral("statusPaid"), QStringLiteral("statusPartial"),
                                   QStringLiteral("statusDebt")};
        const QStringList methods{QStringLiteral("methodCash"), QStringLiteral("methodCard")};
        auto* paid = tab->findChild<QLineEdit*>(QStringLiteral("paidField"));
        QVERIFY(!paid->isVisible());
        QVERIFY(press(shownButton(tab, QStringLiteral("statusPartial")), road));
        QTRY_VERIFY(paid->isVisible());
        QCOMPARE(checkedToReader(buttonsNamed(tab, statuses)), QStringList{"statusPartial"});
        QVERIFY(press(shownButton(tab, QStringLiteral("statusDebt")), road));
        QTRY_VERIFY(!paid->isVisible());
        // On a total of 80, debt means that nothing is paid now. An empty text would read as 0
        // here as well.
        QCOMPARE(tab->paidText().toDouble(), 0.0);
        QCOMPARE(checkedToReader(buttonsNamed(tab, statuses)), QStringList{"statusDebt"});
        // Card first and then cash, so that the mark is seen to move both ways and neither choice
        // passes merely by being there at the start.
        QVERIFY(press(shownButton(tab, QStringLiteral("methodCard")), road));
        QTRY_COMPARE(checkedToReader(buttonsNamed(tab, methods)), QStringList{"methodCard"});
        QVERIFY(press(shownButton(tab, QStringLiteral("methodCash")), road));
        QTRY_COMPARE(checkedToReader(buttonsNamed(tab, methods)), QStringList{"methodCash"});
    }

    void appLockSwitch(const QString& road)
    {
        m_platform->localAuth->supported = true;
        m_platform->localAuth->hold = true;
        auto* settings = show(new SettingsScreen(*m_state));
        auto* lock = settings->findChild<ChoiceButton*>(QStringLiteral("lockSwitch"));
        QVERIFY(lock && !lock->isChecked());

        // The question is asked first; cancelled, the switch stays off and
        // nothing is stored.
        QVERIFY(press(lock, road));
        QTRY_COMPARE(m_platform->localAuth->open, 1);
        QVERIFY(!lock->isChecked());
        QVERIFY(!readerOf(lock)->state().checked);
        m_platform->localAuth->answer(LocalAuthOutcome::Cancelled);
        QTRY_COMPARE(m_platform->localAuth->open, 0);
        // Watches for a while instead of looking once: a change that came late, after the
        // cancelled answer, would slip past a single check.
        QVERIFY(neverWithin([&] { return lock->isChecked() || m_state->lockEnabled(); }));
        // A setting never written and one stored as false are both accepted here; after the proof
        // below, only a stored true will do.
        QCOMPARE(m_platform->preferences->getBool("lockEnabled").value_or(false), false);

        // Proved, the setting is stored and only then does the switch show it.
        QVERIFY(press(lock, road));
        QTRY_COMPARE(m_platform->localAuth->open, 1);
        QVERIFY(!lock->isChecked());
        m_platform->localAuth->answer(LocalAuthOutcome::Authenticated);
        QTRY_VERIFY(m_state->lockEnabled());
        QCOMPARE(m_platform->preferences->getBool("lockEnabled"), std::optional<bool>(true));
        QTRY_VERIFY(lock->isChecked());
        QVERIFY(readerOf(lock)->state().checked);
        // One question for each of the two presses. The count starts from zero because init()
        // clears it before every row.
        QCOMPARE(m_platform->localAuth->prompts, 2);
    }

    // The sign of the balance decides the side: Ali at +50 owes the shop, Omar at -30 is owed by
    // it. The filter for what the shop owes must therefore leave one row of the two.
    void customerFilterChips(const QString& road)
    {
        Record owesMe = CustomerRecord::make(QStringLiteral("Ali"), QString());
        PartyTransaction::record(owesMe, "balance", 50.0, QString(), kNow);
        Record iOwe = CustomerRecord::make(QStringLiteral("Omar"), QString());
        PartyTransaction::record(iOwe, "balance", -30.0, QString(), kNow);
        RecordList customers{owesMe, iOwe};
        auto* screen = show(new CustomersScreen(*m_state, customers, [] {}, QStringLiteral("USD")));
        QTRY_COMPARE(screen->shownRows()->rowCount(), 2);
        QList<QAbstractButton*> chips;
        for (auto filter : {CustomerRecord::Filter::All, CustomerRecord::Filter::OwesMe, CustomerRecord::Filter::IOwe,
                            CustomerRecord::Filter::Overdue})
            chips << screen->chip(filter);
        QVERIFY(press(screen->chip(CustomerRecord::Filter::IOwe), road));
        QTRY_COMPARE(screen->shownRows()->rowCount(), 1);
        // One row alone would not prove the filter right, since the opposite filter also leaves
        // one; the name tells them apart.
        QCOMPARE(screen->shownRows()->index(0, 0).data().toString().contains(QStringLiteral("Omar")), true);
        QCOMPARE(checkedToReader(chips), QStringList{screen->chip(CustomerRecord::Filter::IOwe)->objectName()});
        QVERIFY(press(screen->chip(CustomerRecord::Filter::All), road));
        QTRY_COMPARE(screen->shownRows()->rowCount(), 2);
        QCOMPARE(checkedToReader(chips), QStringList{screen->chip(CustomerRecord::Filter::All)->objectName()});
    }

    // Two sales, 10 today and 90 forty days before, make 100 in all. The daily period must count
    // the first only, and the choice of all must bring back the first figure.
    void reportPeriodChips(const QString& road)
    {
        Record today = Json::object();
        today["total"] = 10.0;
        today["date"] = kNow.toIso();
        Record earlier = Json::object();
        earlier["total"] = 90.0;
        // The time is in microseconds: 40 x 24 x 3600 x 1000000 is 3456000000000, far beyond a
        // 32-bit int, so the LL on the first factor is needed to keep the whole product in 64
        // bits.
        earlier["date"] = kNow.addMicros(-40LL * 24 * 3600 * 1000000).toIso();
        const RecordList sales{today, earlier};
        const RecordList none;
        auto* screen = show(new ReportsScreen(*m_state, sales, none, none, language(), QStringLiteral("USD")));
        // Taken before any press, as the measure for both directions: the daily figure must differ
        // from it, and the last one must equal it again.
        const QString whole = screen->valueText(QStringLiteral("total_sales"));
        QList<QAbstractButton*> chips;
        for (const QString& key : PeriodReport::periodKeys())
            chips << screen->periodChip(key);
        QVERIFY(press(screen->periodChip(QStringLiteral("daily")), road));
        QTRY_COMPARE(screen->period(), QStringLiteral("daily"));
        // Needed beside the next check: the text of the whole, 100, contains "10" too, so only the
        // two together show that the figure went down to today's sale.
        QVERIFY(screen->valueText(QStringLiteral("total_sales")) != whole);
        QVERIFY(screen->valueText(QStringLiteral("total_sales")).contains(QStringLiteral("10")));
        QCOMPARE(checkedToReader(chips), QStringList{screen->periodChip(QStringLiteral("daily"))->objectName()});
        QVERIFY(press(screen->periodChip(QStringLiteral("all")), road));
        QTRY_COMPARE(screen->valueText(QStringLiteral("total_sales")), whole);
        QCOMPARE(checkedToReader(chips), QStringList{screen->periodChip(QStringLiteral("all"))->objectName()});
    }

    // The figures of the shop's dashboard that open a page: each a button
    // to a reader, named by its figure in the screen's language; the
    // figures that open nothing offer no press.
    void dashboardFigureCards(const QString& road)
    {
        // Each press adds its key here, so the list shows the order of the presses and any that
        // fired twice.
        QStringList opened;
        auto* dashboard = show(new MerchantDashboardDesktop(
                language(), QStringLiteral("USD"), QStringLiteral("Shop"), QString(), 120.0, 3, RecordList(), 50.0,
                [&opened](const QString& key) { opened << key; }, [] {}, [] {}));
        QList<QWidget*> links;
        QList<QWidget*> figures;
        // A card with a kpiKey opens a page; one whose property is empty or not set is a figure
        // only. The two counts below keep the loops from passing over empty lists.
        for (QWidget* card : dashboard->findChildren<QWidget*>(QStringLiteral("kpiCard")))
            (card->property("kpiKey").toString().isEmpty() ? figures : links) << card;
        QCOMPARE(links.size(), 2);
        QCOMPARE(figures.size(), 2);
        // Only the start of the name is compared, which leaves room for the card to read out more
        // after its title.
        QVERIFY(readerOf(links[0])->text(QAccessible::Name)
                        .startsWith(LedgioLocalizations::t(language(), QStringLiteral("dashboard.new_sale"))));
        for (QWidget* card : links) {
            QCOMPARE(readerOf(card)->role(), QAccessible::Button);
            // A card that a reader can press must also be reachable with the Tab key.
            QVERIFY(card->focusPolicy() & Qt::TabFocus);
            QVERIFY(pressCard(card, road));
        }
        QTRY_COMPARE(opened, (QStringList{QStringLiteral("sales"), QStringLiteral("inventory:low")}));
        for (QWidget* card : figures) {
            QAccessibleActionInterface* actions = readerOf(card)->actionInterface();
            // Having no action interface at all is as good as having one that does not list the
            // press.
            QVERIFY(!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // Clicked with the mouse on either road, as there is no reader's press to try. The
            // result is not looked at: what counts is that `opened` still holds two keys
            // afterwards.
            pressCard(card, QStringLiteral("click"));
        }
        QCoreApplication::processEvents();
        QCOMPARE(opened.size(), 2);
    }

    // The picture of a product's form takes a photo, which a desktop
    // cannot: it says so.
    void productPicture(const QString& road)
    {
        RecordList items;
        auto* form = show(new ProductFormSheet(items, std::nullopt, QString(), *m_state, {}));
        auto* picture = form->findChild<QWidget*>(QStringLiteral("pictureBox"));
        QVERIFY(picture);
        QCOMPARE(readerOf(picture)->role(), QAccessible::Button);
        QCOMPARE(readerOf(picture)->text(QAccessible::Name),
                 LedgioLocalizations::t(language(), QStringLiteral("take_photo")));
        // No message may be on show beforehand, or the text found after the press could be an old
        // one.
        QVERIFY(snackTextIn(m_window.get()).isEmpty());
        QVERIFY(pressCard(picture, road));
        QTRY_COMPARE(snackTextIn(m_window.get()),
                     LedgioLocalizations::t(language(), QStringLiteral("product_form.no_camera")));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startRoads()); }
    void cleanupTestCase() { stopRoads(); }
    void init()
    {
        QVERIFY(beginRoad());
        m_platform->localAuth->hold = false;
        m_platform->localAuth->prompts = 0;
    }
    void cleanup()
    {
        // The order matters. The window goes first, so no screen is alive while the session and
        // the stores change under it; then the sync comes to rest, so that it does not work on
        // stores being wiped.
        m_window.reset();
        QVERIFY(syncSettles());
        // Undoes what a row may have left: the seller's session, the lock that appLockSwitch()
        // turned on, the stored records and a fixed clock.
        await(m_state->setOwnerSession());
        await(m_state->setLockEnabled(false));
        wipeStores();
        Clock::setFixed(std::nullopt);
    }

    // Three languages, eight controls and two roads give 48 rows, named like "ar seller rail by
    // click". Each control's text must match a branch of the test below exactly.
    void aReadersPressDoesWhatAClickDoes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("road");
        for (const char* language : {"ar", "fr", "en"})
            for (const char* control : {"seller rail", "shop payment status", "till payment chips", "app lock switch",
                                        "customer filter chips", "report period chips", "dashboard figure cards",
                                        "product picture"})
                for (const char* road : {"click", "reader"})
                    QTest::addRow("%s %s by %s", language, control, road) << language << control << road;
    }
    void aReadersPressDoesWhatAClickDoes()
    {
        QFETCH(QString, language);
        QFETCH(QString, control);
        QFETCH(QString, road);
        // Set before a screen is built, because the helpers hand language() to the screens and
        // compare with texts in that language.
        await(m_state->setLanguage(language));
        if (control == QLatin1String("seller rail")) {
            // The rail needs both a staff section and a signed-in seller, the till's payment tab
            // only the section. The other controls run in the owner's session that cleanup()
            // restores.
            await(m_state->setStaffSection(QStringLiteral("merchant")));
            await(m_state->setSellerSession(QStringLiteral("Sara"), QStringLiteral("17")));
            sellerRail(road);
        } else if (control == QLatin1String("shop payment status")) {
            shopPaymentStatus(road);
        } else if (control == QLatin1String("till payment chips")) {
            await(m_state->setStaffSection(QStringLiteral("merchant")));
            tillPaymentChips(road);
        } else if (control == QLatin1String("app lock switch")) {
            appLockSwitch(road);
        } else if (control == QLatin1String("customer filter chips")) {
            customerFilterChips(road);
        } else if (control == QLatin1String("report period chips")) {
            reportPeriodChips(road);
        } else if (control == QLatin1String("dashboard figure cards")) {
            dashboardFigureCards(road);
        } else if (control == QLatin1String("product picture")) {
            productPicture(road);
        } else {
            // A control added to the table without a branch here fails, where it would otherwise
            // pass without having pressed anything.
            QFAIL(qPrintable(QStringLiteral("no case for ") + control));
        }
    }

    // The seller's whole road by a screen reader: every button, chip, tab
    // and rail item pressed by its accessibility action, every field typed
    // into through its accessible text, and in the results list the keys a
    // reader passes on: the cash box opened with a float, a sale paid in
    // part, the box closed.
    void theCashRegisterByAReaderAlone_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* language : {"ar", "fr", "en"})
            QTest::newRow(language) << language;
    }
    // One long chain in which each step needs the one before, so every press is followed by a wait
    // for its result, in the store or on the screen, before the next one.
    void theCashRegisterByAReaderAlone()
    {
        QFETCH(QString, language);
        await(m_state->setLanguage(language));
        await(m_state->setStaffSection(QStringLiteral("merchant")));
        await(m_state->setSellerSession(QStringLiteral("Sara"), QStringLiteral("17")));
        // Stored before the home screen is built, so the tea is there when the sale looks for it.
        // Its selling price of 20 gives the total checked further down.
        await(LocalDb::instance().setString(
                "ledgio_inventory",
                R"([{"id":"p1","name":"Tea","quantity":10,"sold":0,"buyPrice":1,"sellPrice":20,"barcode":"123"}])"));
        auto* home = show(new SellerHomeScreen(*m_state));
        // Dialogs and sheets are looked up from the window, which holds them whether or not they
        // are children of the home page.
        QWidget* window = m_window.get();

        // The cash box page, and the box opened with a float of 50.
        QVERIFY(pressByReader(shownButton(home, QStringLiteral("nav_caisse"))));
        QTRY_VERIFY(shownButton(window, QStringLiteral("openButton")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("openButton"))));
        QTRY_VERIFY(window->findChild<QLineEdit*>(QStringLiteral("openingFloat")));
        QVERIFY(typeByReader(window->findChild<QLineEdit*>(QStringLiteral("openingFloat")), QStringLiteral("50")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("openNowButton"))));
        // The store first, then the button: the session must be written, and the page must also
        // have turned from offering to open the box to offering to close it.
        QTRY_COMPARE(stored("seller_cash_sessions").size(), std::size_t(1));
        QTRY_VERIFY(shownButton(window, QStringLiteral("closeButton")));

        // A sale of two teas, 40 in all, of which 15 paid.
        QVERIFY(pressByReader(shownButton(home, QStringLiteral("nav_sell"))));
        QTRY_VERIFY(shownButton(window, QStringLiteral("newSaleButton")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("newSaleButton"))));
        QTRY_VERIFY(window->findChild<SellerSaleDialog*>());
        auto* dialog = window->findChild<SellerSaleDialog*>();
        QVERIFY(typeByReader(dialog->searchField(), QStringLiteral("Tea")));
        // Waits for the search to narrow the list to the tea, so that the keys below cannot land
        // on another row.
        QTRY_COMPARE(dialog->resultsView()->model()->rowCount(), 1);
        QListView* results = dialog->resultsView();
        QTRY_VERIFY(results->isVisible());
        // A list's rows offer a reader no press of their own: the reader
        // passes its arrows and Return to the list it is on.
        results->setFocus(Qt::TabFocusReason);
        // The keys mean what a user's would only if the list really has the keyboard, so this is
        // waited for before they are sent.
        QTRY_VERIFY(results->hasFocus());
        QTest::keyClick(results, Qt::Key_Down);
        QTest::keyClick(results, Qt::Key_Return);
        QTRY_VERIFY(window->findChild<QLineEdit*>(QStringLiteral("saleQtyInput")));
        QVERIFY(typeByReader(window->findChild<QLineEdit*>(QStringLiteral("saleQtyInput")), QStringLiteral("2")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("saleAddButton"))));
        // The sheet must be gone before the tabs behind it are used.
        QTRY_VERIFY(!window->findChild<QWidget*>(QStringLiteral("saleAddSheet")));

        // The payment tab, chosen by its tab's press.
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("saleTabs"));
        QAccessibleInterface* tabBar = readerOf(tabs->tabBar());
        QVERIFY(tabBar && tabBar->childCount() > 1);
        // The tabs come first among the tab bar's accessible children, so child 1 is the tab at
        // index 1, the second one.
        QAccessibleInterface* payTab = tabBar->child(1);
        QVERIFY(payTab && payTab->actionInterface());
        payTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(tabs->currentIndex(), 1);
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("statusPartial"))));
        QTRY_VERIFY(window->findChild<QLineEdit*>(QStringLiteral("paidField"))->isVisible());
        QVERIFY(typeByReader(window->findChild<QLineEdit*>(QStringLiteral("paidField")), QStringLiteral("15")));
        QVERIFY(typeByReader(window->findChild<QLineEdit*>(QStringLiteral("customerName")), QStringLiteral("Omar")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("saveButton"))));
        // The save runs on its own after the press; the record is read only once it is in the
        // store.
        QTRY_COMPARE(stored("ledgio_sales").size(), std::size_t(1));
        const Json sale = stored("ledgio_sales")[0];
        // Two teas at 20 make 40. With 15 paid, 25 stays open, which is why the status must be
        // partial and a customer's name is typed in.
        QCOMPARE(sale["total"].get<double>(), 40.0);
        QCOMPARE(sale["paymentStatus"].get<std::string>(), std::string("partial"));
        QCOMPARE(sale["paidAmount"].get<double>(), 15.0);
        QTRY_VERIFY(!window->findChild<SellerSaleDialog*>());

        // Back to the cash box, closed.
        QVERIFY(pressByReader(shownButton(home, QStringLiteral("nav_caisse"))));
        QTRY_VERIFY(shownButton(window, QStringLiteral("closeButton")));
        QVERIFY(pressByReader(shownButton(window, QStringLiteral("closeButton"))));
        // Index 0 is the session opened at the start: closing must mark that same record, not
        // merely change the page.
        QTRY_VERIFY(stored("seller_cash_sessions")[0].contains("closedAt"));
        QTRY_VERIFY(shownButton(window, QStringLiteral("openButton")));
    }
};

// Makes the application object and runs the slots. The moc file is included after it because a
// class with Q_OBJECT declared in a .cpp needs its generated code in the same unit.
QTEST_MAIN(ReaderPressesTest)
#include "test_reader_presses.moc"
