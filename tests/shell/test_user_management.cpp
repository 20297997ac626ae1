// The staff accounts screen: the dialog's check, the refusals shown, and
// adding, editing and deleting accounts through the real widgets.
#include "shell/user_management.h"
#include "l10n/app_localizations.h"
#include "core/app_state.h"
#include "shell/user_management_screen.h"
#include "core/local_db.h"
#include "seller/seller_service.h"
#include "support/screen_test_kit.h"
#include "support/succeeded.h"
#include "support/test_platform.h"
#include "kit/theme.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ledgio;
using namespace ledgio::test;

namespace {
// What the store must hold for the password 1234. The test that adds an account expects it to be
// written, and the test that edits without a password expects it to stay.
const QString k1234Digest = QStringLiteral("03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4");
}  // namespace

class UserManagementTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    // The screen is built on a reference to this state, so the state has to outlive the window
    // that holds the screen.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its Qt parent, not by the fixture. It dangles once the window is reset,
    // which is why cleanup() sets it to null.
    UserManagementScreen* m_screen = nullptr;

    // Builds the screen on the current m_state, so a test sets the language and seeds accounts
    // before it calls this. Returns true only when the window is exposed and the screen has
    // finished loading.
    bool open()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 640);
        m_screen = new UserManagementScreen(*m_state, m_window.get());
        m_screen->resize(m_window->size());
        m_window->show();
        // The accounts may already be there when the store answered at once.
        return QTest::qWaitForWindowExposed(m_window.get())
               && QTest::qWaitFor([this] { return !m_screen->isLoading(); });
    }

    // Looks for a child by type and object name until it appears, for widgets that come a little
    // after the action that causes them. Gives null when the wait runs out, so the caller has to
    // check before using it where absence is possible.
    template <typename T>
    T* find(const QString& name)
    {
        T* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = m_window->findChild<T*>(name)) != nullptr; }, LEDGIO_TEST_WAIT_MS);
        return found;
    }

    // Looked up afresh on each call and null when no dialog is there. A dialog that is still
    // fading out is found too, so a test waits for null before it opens the next one.
    QWidget* dialog() { return m_window->findChild<QWidget*>(QStringLiteral("sellerAccountDialog")); }

    // Fills the open account dialog and presses Save.
    void fillAndSave(const QString& name, const QString& password, bool replaceName = false)
    {
        QWidget* form = nullptr;
        // A QVERIFY that fails in a helper leaves only the helper. The test is marked as failed,
        // but its next statements still run.
        QVERIFY(QTest::qWaitFor([&] { return (form = dialog()) != nullptr; }));
        auto* nameField = form->findChild<QLineEdit*>(QStringLiteral("name"));
        if (replaceName)
            nameField->clear();
        // Typed keys are added to what the field already holds. In an edit dialog opened on "Ali",
        // typing "ALI B" without clearing first would give both names run together.
        QTest::keyClicks(nameField, name);
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("password")), password);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    }

    QString snackText() { return snackTextIn(m_window.get()); }

    // Waits for the whole text to match. A message already showing the same text satisfies it at
    // once, so steps that follow each other are told apart by their different texts.
    bool waitForSnack(const QString& text)
    {
        return QTest::qWaitFor([&] { return snackText() == text; }, LEDGIO_TEST_WAIT_MS);
    }

    // Opens a new dialog, fills it in and presses Save, then returns without waiting for the
    // outcome. The caller waits for the message it expects or looks at the dialog that stayed
    // open.
    void add(const QString& name, const QString& password)
    {
        // The previous dialog is gone once its closing fade has ended.
        QVERIFY(QTest::qWaitFor([&] { return dialog() == nullptr; }));
        QTest::mouseClick(m_screen->findChild<QPushButton*>(QStringLiteral("addSeller")), Qt::LeftButton);
        fillAndSave(name, password);
    }

    // The raw text in the store, read past the service, so a test can tell that nothing was
    // written at all. No entry gives a null string, which compares equal to QString().
    QString stored()
    {
        const auto text = await(LocalDb::instance().getString(SellerService::kStoreKey));
        return text ? QString::fromStdString(*text) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        // The tests reach the database through the screen, the service and directly, so it is set
        // up once before the first of them.
        await(LocalDb::instance().initAndMigrate());
        LedgioTheme::loadFonts();
    }
    void cleanupTestCase() { m_platform.reset(); }
    void init()
    {
        // Each test starts from empty preferences and a new state, in English because most of the
        // texts compared below are English ones.
        m_platform->resetPreferences();
        m_state = std::make_unique<AppState>();
        await(m_state->loadPreferences());
        await(m_state->setLanguage(QStringLiteral("en")));
    }
    void cleanup()
    {
        // The order matters: the window takes the screen with it while the state that screen
        // refers to is still alive, and only then is the state released.
        m_window.reset();
        m_screen = nullptr;
        m_state.reset();
        // A clock left fixed, or accounts left in the stores, would carry over into the next test.
        Clock::setFixed(std::nullopt);
        wipeStores();
    }

    void dialogCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("accepted");
        // A name is judged after trimming and a password as typed: three spaces are no name, but
        // two spaces are a password. An empty password is accepted only when editing, where it
        // means that the old one stays.
        QTest::newRow("name and password") << " Ali " << "1234" << false << true;
        QTest::newRow("no password when adding") << "Ali" << "" << false << false;
        QTest::newRow("blank name") << "   " << "1234" << false << false;
        QTest::newRow("blank password when adding") << "Ali" << "  " << false << true;
        QTest::newRow("no password when editing") << "Ali" << "" << true << true;
        QTest::newRow("blank name when editing") << " " << "" << true << false;
    }
    void dialogCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, editing);
        QFETCH(bool, accepted);
        const auto result = UserManagement::checkDialog(name, password, QStringLiteral("seller"), editing);
        QCOMPARE(result.has_value(), accepted);
        if (result) {
            // The result is read only for accepted rows; for " Ali " the name must come back as
            // "Ali".
            QCOMPARE(result->name, name.trimmed());
            QCOMPARE(result->password, password);  // never trimmed
        }
    }

    void textsAndInitials()
    {
        // A request for German is answered with the Arabic title, so a language code without texts
        // of its own still gives readable text.
        QCOMPARE(LedgioLocalizations::t("de", QStringLiteral("staff.title")), QStringLiteral("إدارة البائعين"));
        QCOMPARE(LedgioLocalizations::t("fr", QStringLiteral("staff.dup_pwd")),
                 QStringLiteral("Ce mot de passe est utilisé par un autre vendeur"));
        // A key that does not exist comes back as itself instead of as an empty string.
        QCOMPARE(LedgioLocalizations::t("en", QStringLiteral("staff"), QStringLiteral("no_such_key")),
                 QStringLiteral("no_such_key"));
        QCOMPARE(UserManagement::refusalKey(ServiceOutcome<>::failed(ServiceFailure::Refused,
                                                                     SellerAccountRefusal::kDuplicatePassword)),
                 QStringLiteral("dup_pwd"));
        QCOMPARE(UserManagement::refusalKey(ServiceOutcome<>::failed(ServiceFailure::Refused,
                                                                     SellerAccountRefusal::kDuplicateName)),
                 QStringLiteral("dup_name"));
        // Only the two duplicate refusals have texts of their own in these checks; a list that
        // could not be read is reported as a failed save.
        QCOMPARE(UserManagement::refusalKey(ServiceOutcome<>::failed(ServiceFailure::Unreadable, {},
                                                                     QStringLiteral("ledgio_app_users"))),
                 QStringLiteral("save_failed"));
        QCOMPARE(UserManagement::initial(QString(), QStringLiteral("M")), QStringLiteral("M"));
        QCOMPARE(UserManagement::initial(QStringLiteral("amina@example.com"), QStringLiteral("M")), QStringLiteral("A"));
    }

    void addingShowsTheOutcome()
    {
        // The id and the creation time are both taken from the clock. Fixing it lets the stored
        // JSON below be compared as one exact text.
        Clock::setFixed(DateTime::fromLocalParts(2024, 5, 1, 10, 0));
        QVERIFY(open());
        QCOMPARE(m_screen->findChild<QLabel*>(QStringLiteral("avatar"))->text(), QStringLiteral("M"));
        QVERIFY(m_screen->findChild<QWidget*>(QStringLiteral("noSellers")));

        add(QStringLiteral("Ali"), QStringLiteral("1234"));
        QVERIFY(waitForSnack(QStringLiteral("Seller added")));
        const QString micros = QString::number(Clock::now().microsSinceEpoch());
        // The password goes in as 1234 and must be stored only as its digest; the id is the fixed
        // time in microseconds.
        QCOMPARE(stored(), QStringLiteral(R"([{"id":"%1","name":"Ali","password":"%2",)"
                                          R"("createdAt":"2024-05-01T10:00:00.000","role":"seller"}])")
                               .arg(micros, k1234Digest));
        auto* name = find<QLabel>(QStringLiteral("accountName"));
        QVERIFY(name);
        // U+2068 and U+2069 isolate the name's writing direction, so a Latin name in an Arabic
        // line, or the reverse, does not reorder the text around it.
        QCOMPARE(name->text(), QChar(0x2068) + QStringLiteral("Ali") + QChar(0x2069));

        // Moves the fixed clock on, so that an account added later does not read the same time as
        // Ali's, from which his id was made.
        Clock::advance(10);
        // The password is new, so only the name can be the reason: " ali " clashes with "Ali"
        // whatever its case and outer spaces.
        add(QStringLiteral(" ali "), QStringLiteral("5678"));
        QVERIFY(waitForSnack(QStringLiteral("A seller with this name already exists")));
        // Now the name is new and only the password repeats.
        add(QStringLiteral("Omar"), QStringLiteral("1234"));
        QVERIFY(waitForSnack(QStringLiteral("This password is used by another seller — choose another")));
        // Both clash here, and the name is the one reported.
        add(QStringLiteral("ali"), QStringLiteral("1234"));
        QVERIFY(waitForSnack(QStringLiteral("A seller with this name already exists")));
        // Three refusals later Ali is still the only account.
        QCOMPARE(succeeded(await(SellerService::instance().all())).size(), std::size_t(1));

        // A supervisor, chosen with the role chip; its card reads "Sellers" too.
        QVERIFY(QTest::qWaitFor([&] { return dialog() == nullptr; }));
        QTest::mouseClick(m_screen->findChild<QPushButton*>(QStringLiteral("addSeller")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return dialog() != nullptr; }));
        // A screen reader's toggle chooses as a click does.
        const auto toggleByReader = [](QWidget* chip) {
            // Goes through the accessibility interface rather than a click. The QVERIFY leaves
            // only the lambda, but it keeps a missing interface from being dereferenced.
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(chip);
            QVERIFY(node && node->actionInterface());
            node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
        toggleByReader(dialog()->findChild<QPushButton*>(QStringLiteral("roleSupervisor")));
        QCOMPARE(dialog()->findChild<QLabel*>(QStringLiteral("roleHint"))->text(),
                 QStringLiteral("Full operations (inventory/purchases/customers/expenses) — no profit, no reports"));
        // Choosing the seller has to release the supervisor chip, as the two roles exclude each
        // other. The mouse then chooses the supervisor again and must bring back the same hint.
        toggleByReader(dialog()->findChild<QPushButton*>(QStringLiteral("roleSeller")));
        QVERIFY(!dialog()->findChild<QPushButton*>(QStringLiteral("roleSupervisor"))->isChecked());
        QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("roleSupervisor")), Qt::LeftButton);
        QCOMPARE(dialog()->findChild<QLabel*>(QStringLiteral("roleHint"))->text(),
                 QStringLiteral("Full operations (inventory/purchases/customers/expenses) — no profit, no reports"));
        // The dialog is already open with its role chosen, so this skips add(), which would wait
        // for the dialog to be gone.
        fillAndSave(QStringLiteral("Sara"), QStringLiteral("  "));
        QVERIFY(waitForSnack(QStringLiteral("Seller added")));
        const auto accounts = succeeded(await(SellerService::instance().all()));
        QCOMPARE(accounts.size(), std::size_t(2));
        QVERIFY(accounts[1].isSupervisor());
        // The two spaces are hashed as typed; trimming them would have stored the digest of an
        // empty password.
        QCOMPARE(accounts[1].password, SellerAccount::hashPassword(QStringLiteral("  ")));
        // The list is redrawn after the message may already be showing, so the count of cards is
        // retried.
        QTRY_COMPARE(m_screen->findChildren<QWidget*>(QStringLiteral("accountCard")).size(), 2);
        for (QWidget* card : m_screen->findChildren<QWidget*>(QStringLiteral("accountCard"))) {
            bool readsSellers = false;
            for (QLabel* label : card->findChildren<QLabel*>())
                readsSellers = readsSellers || label->text() == QStringLiteral("Sellers");
            QVERIFY(readsSellers);
        }
    }

    // The seller's role line and the hint under the list name the seller's
    // pages as the seller's home names them, in every language.
    void theRoleLineNamesTheSellersPages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << QStringLiteral("ar");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("fr") << QStringLiteral("fr");
    }
    void theRoleLineNamesTheSellersPages()
    {
        QFETCH(QString, language);
        // Set before open(), so the screen is built in the row's language.
        await(m_state->setLanguage(language));
        QVERIFY(open());
        // Gives the end of the bracketed page list, "caisse/tiers)" with each name translated. The
        // texts are taken from the seller's home, so renaming a page there without changing the
        // staff texts fails here.
        const QString pages = LedgioLocalizations::t(language, QStringLiteral("seller_home.caisse")) + QLatin1Char('/')
                              + LedgioLocalizations::t(language, QStringLiteral("seller_home.tiers")) + QLatin1Char(')');
        QVERIFY2(find<QLabel>(QStringLiteral("hint"))->text().contains(pages), qPrintable(pages));
        QTest::mouseClick(m_screen->findChild<QPushButton*>(QStringLiteral("addSeller")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return dialog() != nullptr; }));
        // No role chip has been touched, so this is the line for the role a new account starts
        // with, the seller.
        const QString line = dialog()->findChild<QLabel*>(QStringLiteral("roleHint"))->text();
        QVERIFY2(line.endsWith(pages), qPrintable(line));
    }

    // A refusal shows in one slim line under the list and leaves the add
    // button in sight and taking its clicks, on a large window and the smallest.
    void aRefusalLeavesTheAddButtonInSight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1000x640") << QSize(1000, 640);
    }
    void aRefusalLeavesTheAddButtonInSight()
    {
        QFETCH(QSize, size);
        // Stored through the service before the screen opens, so that Omar's password clashes on
        // the first try.
        await(SellerService::instance().add(QStringLiteral("Ali"), QStringLiteral("1234"), QStringLiteral("seller")));
        QVERIFY(open());
        // open() always starts at 1000x640, so the row's size is applied afterwards. The screen is
        // resized as well because no layout in the window does it.
        m_window->resize(size);
        m_screen->resize(size);
        add(QStringLiteral("Omar"), QStringLiteral("1234"));
        QVERIFY(waitForSnack(QStringLiteral("This password is used by another seller — choose another")));
        QFrame* bar = nullptr;
        // The bar can exist before it is shown, so both are waited for.
        QTRY_VERIFY((bar = m_window->findChild<QFrame*>(QStringLiteral("appSnack"))) && bar->isVisible());
        auto* text = bar->findChild<QLabel*>(QStringLiteral("appSnackText"));
        // Less than two lines of text plus 24 pixels: with a line spacing of 16 the bar must stay
        // under 56. It is retried because the height may still be settling.
        QTRY_VERIFY(bar->height() < 2 * text->fontMetrics().lineSpacing() + 24);
        auto* addButton = m_screen->findChild<QPushButton*>(QStringLiteral("addSeller"));
        // The bar and the button may have different parents, so both rectangles are brought into
        // the window's coordinates before they are compared.
        const QRect barRect(bar->mapTo(m_window.get(), QPoint()), bar->size());
        const QRect addRect(addButton->mapTo(m_window.get(), QPoint()), addButton->size());
        QTRY_VERIFY(!barRect.intersects(QRect(addButton->mapTo(m_window.get(), QPoint()), addButton->size())));
        QVERIFY(addRect.bottom() < m_window->height());
        // childAt() gives the topmost visible child at that point. Getting the button itself shows
        // that no overlay, even a transparent one, would take the click.
        QCOMPARE(m_window->childAt(addButton->mapTo(m_window.get(), addButton->rect().center())),
                 static_cast<QWidget*>(addButton));
    }

    void anIncompleteDialogStaysOpen()
    {
        QVERIFY(open());
        add(QStringLiteral("   "), QStringLiteral("1234"));
        // The dialog has to be still there right after Save, with its error showing, so no wait is
        // needed here.
        auto* error = dialog()->findChild<QLabel*>(QStringLiteral("error"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Please fill in the required fields"));
        QVERIFY(dialog());
        // Cancel closes it with nothing stored.
        QTest::mouseClick(dialog()->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(dialog() == nullptr);
        // Compared with a null string: neither the refused Save nor Cancel may have created an
        // entry in the store.
        QCOMPARE(stored(), QString());
    }

    void escapeAsksBeforeTypedInputIsLost_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("add") << false;
        QTest::newRow("edit") << true;
    }
    void escapeAsksBeforeTypedInputIsLost()
    {
        QFETCH(bool, editing);
        // The edit action belongs to an account, so that row needs one in the store before the
        // screen loads.
        if (editing)
            await(SellerService::instance().add(QStringLiteral("Ali"), QStringLiteral("1234"), QStringLiteral("seller")));
        QVERIFY(open());
        // Empty in the add row and Ali's record in the edit row; discarding must leave exactly
        // this text.
        const QString before = stored();
        auto openDialog = [&] {
            QVERIFY(QTest::qWaitFor([&] { return dialog() == nullptr; }));
            if (editing)
                m_screen->findChild<QAction*>(QStringLiteral("editAccount"))->trigger();
            else
                QTest::mouseClick(m_screen->findChild<QPushButton*>(QStringLiteral("addSeller")), Qt::LeftButton);
            // Waits until the dialog is visible too, as keys are sent to its name field straight
            // away.
            QVERIFY(QTest::qWaitFor([&] { return dialog() != nullptr && dialog()->isVisible(); }));
        };
        // Both are looked up on every call: the dialogs are closed and built again during the
        // test, so a kept pointer would go stale.
        auto question = [this] { return m_window->findChild<QWidget*>(QStringLiteral("confirmDialog")); };
        auto nameField = [this] { return dialog()->findChild<QLineEdit*>(QStringLiteral("name")); };

        // Untouched, Escape closes it at once.
        openDialog();
        QTest::keyClick(nameField(), Qt::Key_Escape);
        QTRY_VERIFY(dialog() == nullptr);
        QVERIFY(!question());

        // Typed, Escape asks; keeping the input keeps the dialog and what was typed.
        openDialog();
        QTest::keyClicks(nameField(), QStringLiteral("Sam"));
        QTest::keyClick(nameField(), Qt::Key_Escape);
        QTRY_VERIFY(question());
        QCOMPARE(question()->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Exit?"));
        QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QVERIFY(dialog());
        // The typed letters follow the name already in the field, so the edit row expects
        // "AliSam". It also shows that the field was not reset while the question was open.
        QCOMPARE(nameField()->text(), editing ? QStringLiteral("AliSam") : QStringLiteral("Sam"));

        // Discarding closes it with nothing stored.
        QTest::keyClick(nameField(), Qt::Key_Escape);
        // Having kept the input once does not switch the question off; the second Escape must ask
        // again.
        QTRY_VERIFY(question());
        QTest::mouseClick(question()->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QTRY_VERIFY(dialog() == nullptr);
        QCOMPARE(stored(), before);
    }

    void editingWithoutAPasswordKeepsIt()
    {
        await(SellerService::instance().add(QStringLiteral("Ali"), QStringLiteral("1234"), QStringLiteral("seller")));
        QVERIFY(open());
        m_screen->findChild<QAction*>(QStringLiteral("editAccount"))->trigger();
        QVERIFY(QTest::qWaitFor([&] { return dialog() != nullptr; }));
        QCOMPARE(dialog()->findChild<QLineEdit*>(QStringLiteral("name"))->text(), QStringLiteral("Ali"));
        // The name is replaced and the password field is left empty, which in an edit means no
        // change.
        fillAndSave(QStringLiteral("ALI B"), QString(), true);
        QVERIFY(waitForSnack(QStringLiteral("Seller updated")));
        const auto accounts = succeeded(await(SellerService::instance().all()));
        QCOMPARE(accounts[0].name, QStringLiteral("ALI B"));
        // Still the digest of 1234; hashing the empty field instead would lock the seller out.
        QCOMPARE(accounts[0].password, k1234Digest);
        // Found again on each try, because the card may be rebuilt after the save.
        QTRY_COMPARE(find<QLabel>(QStringLiteral("accountName"))->text(),
                     QChar(0x2068) + QStringLiteral("ALI B") + QChar(0x2069));
    }

    void deletingAsksFirst()
    {
        await(SellerService::instance().add(QStringLiteral("Ali"), QStringLiteral("1234"), QStringLiteral("seller")));
        QVERIFY(open());

        m_screen->findChild<QAction*>(QStringLiteral("deleteAccount"))->trigger();
        auto* text = find<QLabel>(QStringLiteral("dialogText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("Delete seller \"") + QChar(0x2068) + QStringLiteral("Ali") + QChar(0x2069)
                                      + QStringLiteral("\"? They will no longer be able to log in."));
        // A click beside the question closes it without an answer.
        QWidget* route = m_window->findChild<QWidget*>(QStringLiteral("appDialog"));
        // The point (5,5) lies in the corner of the full route, outside the question box in its
        // middle.
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("appDialog")) == nullptr);
        // Closing the question unanswered has to count as a no. The Cancel button below is held to
        // the same result.
        QCOMPARE(succeeded(await(SellerService::instance().all())).size(), std::size_t(1));

        m_screen->findChild<QAction*>(QStringLiteral("deleteAccount"))->trigger();
        // find() waits for the question to appear before the click, since the action only starts
        // opening it.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(m_window->findChild<QWidget*>(QStringLiteral("appDialog")) == nullptr);
        QCOMPARE(succeeded(await(SellerService::instance().all())).size(), std::size_t(1));

        m_screen->findChild<QAction*>(QStringLiteral("deleteAccount"))->trigger();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("confirmButton")), Qt::LeftButton);
        QVERIFY(waitForSnack(QStringLiteral("Seller deleted")));
        QVERIFY(succeeded(await(SellerService::instance().all())).empty());
        // With the last account gone the screen returns to its empty state by itself, without
        // being opened again.
        QVERIFY(find<QWidget>(QStringLiteral("noSellers")));
    }

    void anUnreadableListIsLeftAlone()
    {
        // JSON cut off after the colon, so it cannot be parsed as a list of accounts.
        await(LocalDb::instance().setString(SellerService::kStoreKey, "{\"broken\":"));
        QVERIFY(open());
        // The screen looks just as it does with no accounts, so only the failed save below tells
        // the user that something is wrong.
        QVERIFY(m_screen->findChild<QWidget*>(QStringLiteral("noSellers")));
        add(QStringLiteral("Ali"), QStringLiteral("1234"));
        QVERIFY(waitForSnack(QStringLiteral("The accounts could not be saved; nothing was changed")));
        // The text must survive unchanged: saving a new list with only Ali in it would destroy
        // whatever could still be recovered.
        QCOMPARE(stored(), QStringLiteral("{\"broken\":"));
    }
};

QTEST_MAIN(UserManagementTest)
#include "test_user_management.moc"
