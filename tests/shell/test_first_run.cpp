// The first-run pages driven through their real widgets, from the language
// to the home window, and the institution type choice.
#include "json_file_preferences.h"
#include "core/app_state.h"
#include "core/local_db.h"
#include "kit/app_lifecycle.h"
#include "kit/choice_tile.h"
#include "kit/navigator.h"
#include "kit/selectable_card.h"
#include "shell/home_screen.h"
#include "shell/ledgio_app.h"
#include "shell/lock_gate.h"
#include "shell/select_account_type_screen.h"
#include "shell/select_institution_type_screen.h"
#include "support/accessible_walk.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QAccessible>
#include <QApplication>
#include <QFloat16>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ledgio;
using namespace ledgio::test;

namespace {

// Searches the whole subtree and returns the first match, or nullptr if none. A widget without the
// property reads as an empty string, so an empty value would match it. Callers pass the result
// straight to clicks and getters, so the value asked for has to exist on the page.
template <typename T>
T* childByProperty(QWidget* root, const char* name, const QString& value)
{
    for (T* child : root->findChildren<T*>()) {
        if (child->property(name).toString() == value)
            return child;
    }
    return nullptr;
}

// A missing label gives a null string rather than a crash, so a comparison with real text fails
// cleanly. Null and empty strings compare equal, however, so expecting an empty text would not
// notice that the label is gone.
QString labelText(QWidget* page, const QString& name)
{
    auto* label = page->findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

}  // namespace

class FirstRunTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<AppState> m_state;
    // Built on a reference to *m_state, so it has to be destroyed first. Declaring it after
    // m_state gives that order on destruction, and open() and cleanup() keep to it by hand.
    std::unique_ptr<LedgioApp> m_root;
    Standin m_standin;

    JsonFilePreferences& prefs() { return *m_platform->preferences; }

    // Starts the application from whatever is stored, so preferences a test depends on, the
    // sign-in included, must be written before this call. A second call within a test discards the
    // running window and state and reads the preferences again.
    LedgioApp* open()
    {
        // The next line destroys the previous state, which the old root still refers to, so the
        // root goes first.
        m_root.reset();
        m_state = std::make_unique<AppState>();
        // The load has to finish before the root is built: tests look at the first page right
        // after open() returns, without waiting, and that page depends on the stored values.
        await(m_state->loadPreferences());
        m_root = std::make_unique<LedgioApp>(*m_state);
        m_root->resize(1280, 800);
        m_root->show();
        return m_root.get();
    }

    // Only pages pushed over the root are listed, bottom to top; the root's own page is never
    // counted. A size of 1 therefore means one page lies over the root's page. An empty list also
    // results when no navigator is found.
    QList<RouteFrame*> routes() const
    {
        Navigator* navigator = Navigator::find(m_root.get());
        return navigator ? navigator->routes() : QList<RouteFrame*>();
    }

    // The page the user sees: the top route's, else the root's own.
    QWidget* shown() const
    {
        const auto list = routes();
        return list.isEmpty() ? m_root->currentPage() : list.last()->content();
    }

    // Writes to the store, not to a running state, so it takes effect at the next open(). A test
    // that signs in while the window is up goes through m_state instead.
    void signInOwner()
    {
        await(prefs().setBool("isLoggedIn", true));
        await(prefs().setString("userRole", QStringLiteral("owner")));
    }

    // Works on the root's page rather than shown(), so it is valid only while the language page is
    // uncovered. It returns once the currency page is on top. If that wait fails, only this helper
    // returns and the calling test carries on.
    void chooseLanguage(const QString& code)
    {
        QWidget* page = m_root->currentPage();
        QTest::mouseClick(childByProperty<ChoiceTile>(page, "code", code), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("nextButton")), Qt::LeftButton);
        QTRY_COMPARE(shown()->objectName(), QStringLiteral("SelectCurrencyScreen"));
    }

    // Looks on the page on top at the moment of the call, so the same arguments can find another
    // card, or none, after navigation. Account type cards are found by "type", institution type
    // cards by "key".
    SelectableCard* card(const char* property, const QString& value)
    {
        return childByProperty<SelectableCard>(shown(), property, value);
    }

    // Presses Escape where the keyboard is, or on the window when it is nowhere.
    void pressEscape()
    {
        // The focus widget can be null or belong to a window other than the root. In both cases
        // the key goes to the root itself, so the press still lands in the application under test.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && m_root->isAncestorOf(focus) ? focus : m_root.get(), Qt::Key_Escape);
    }

    // Leaves the page shown by its way back: its back button, or Escape from
    // its first choice. The button is there at the start side (the right in
    // Arabic), named in the page's language, and Tab reaches it right after
    // the page's last control, as it comes first in reading order.
    void goBack(bool byEscape, const QString& name)
    {
        QWidget* page = shown();
        auto* back = page->findChild<QToolButton*>(QStringLiteral("backButton"));
        QVERIFY2(back, qPrintable(page->objectName()));
        QVERIFY(back->isVisible());
        QCOMPARE(back->accessibleName(), name);
        QCOMPARE(back->toolTip(), name);
        // Compares the half of the page that holds the button's centre with the layout direction.
        // On a page 1280 wide the middle is 640: a centre at 1250 gives true, as Arabic needs, and
        // a centre at 30 gives false, as English needs.
        QCOMPARE(back->mapTo(page, back->rect().center()).x() > page->width() / 2, page->isRightToLeft());
        // A widget gets the keyboard focus only in the active window, so without this wait the
        // focus checks below could time out.
        QApplication::setActiveWindow(m_root.get());
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        // The currency page ends in nextButton and the welcome page in startButton, so one of the
        // two is the last control.
        QPushButton* last = page->findChild<QPushButton*>(QStringLiteral("nextButton"));
        if (!last)
            last = page->findChild<QPushButton*>(QStringLiteral("startButton"));
        // A disabled button cannot take the focus. On the currency page the button is enabled only
        // after a choice, so a tile must be chosen before calling goBack() there.
        QVERIFY(last && last->isEnabled());
        last->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(last->hasFocus());
        QTest::keyClick(last, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), back);
        if (byEscape) {
            // On a page without tiles the focus stays on the back button, where Tab has just put
            // it, and Escape is pressed from there.
            auto* first = page->findChild<ChoiceTile*>();
            if (first) {
                first->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(first->hasFocus());
            }
            pressEscape();
        } else {
            QTest::mouseClick(back, Qt::LeftButton);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        // The home window at the end of the road talks to the service.
        QVERIFY(startStandin(m_standin));
        AppLifecycle::instance().setFollowsSystem(false);
    }
    void cleanupTestCase()
    {
        m_root.reset();
        m_platform.reset();
    }
    // Runs before every test function and every data row, so each starts with reset preferences
    // and a prompt count of zero. The lock test relies on that zero for its exact counts.
    void init()
    {
        m_platform->resetPreferences();
        m_platform->localAuth->prompts = 0;
    }
    // Also runs after a failed test, so a half-finished walk leaves no window behind for the next
    // one. The root goes before the state it refers to.
    void cleanup()
    {
        m_root.reset();
        m_state.reset();
    }

    // The subtitle repeats the title in a second language: Arabic under the English title, English
    // under the French and the Arabic ones.
    void theLanguageLeadsToTheCurrencyInThatLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");
        QTest::newRow("en") << "en" << "Select your currency" << "اختر عملتك" << "Next";
        QTest::newRow("fr") << "fr" << "Choisissez votre devise" << "Select your currency" << "Suivant";
        QTest::newRow("ar") << "ar" << "اختر عملتك" << "Select your currency" << "التالي";
    }
    void theLanguageLeadsToTheCurrencyInThatLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);
        LedgioApp* root = open();
        QCOMPARE(root->currentScreen(), QStringLiteral("SelectLanguageScreen"));
        QWidget* page = root->currentPage();
        auto* next = page->findChild<QPushButton*>(QStringLiteral("nextButton"));
        // No language is stored yet, so the button carries both Arabic and English.
        QCOMPARE(next->text(), QStringLiteral("التالي / Next"));
        QVERIFY(!next->isEnabled());
        // Clicking the disabled button must have no effect: the language stays unset.
        QTest::mouseClick(next, Qt::LeftButton);
        QVERIFY(!prefs().getString("language"));

        QTRY_COMPARE(textsCutOff(page), QStringList());
        const auto tiles = page->findChildren<ChoiceTile*>();
        QCOMPARE(tiles.size(), 3);
        QCOMPARE(tiles[0]->name(), QStringLiteral("العربية"));
        chooseLanguage(code);
        QCOMPARE(prefs().getString("language"), std::optional<QString>(code));
        // The currency page lies over the language page, which remains the root's page but is
        // hidden. That is what lets the way back return to the very same widget.
        QCOMPARE(routes().size(), 1);
        QVERIFY(!page->isVisible());
        QCOMPARE(labelText(shown(), "title"), title);
        QCOMPARE(labelText(shown(), "subtitle"), subtitle);
        QCOMPARE(shown()->findChild<QPushButton*>(QStringLiteral("nextButton"))->text(), button);
        QCOMPARE(root->layoutDirection(), code == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        QTRY_COMPARE(textsCutOff(shown()), QStringList());
    }

    void theCurrencyListIsFixedAndItsChoiceIsStored()
    {
        // A currency stored earlier must not preselect its tile: the loop below expects every tile
        // unselected, EUR among them, and Next disabled.
        await(prefs().setString("currency", QStringLiteral("EUR")));
        open();
        chooseLanguage(QStringLiteral("en"));
        QWidget* page = shown();
        QStringList codes;
        for (ChoiceTile* tile : page->findChildren<ChoiceTile*>()) {
            codes << tile->property("code").toString();
            QVERIFY(!tile->isSelected());
        }
        // The order counts as well as the content. The codes are gathered in the order
        // findChildren() walks the page, so moving a tile fails this just as removing one does.
        QCOMPARE(codes, (QStringList{"USD", "SAR", "AED", "MRU", "EGP", "DZD", "MAD", "TND", "EUR", "GBP", "QAR", "KWD"}));
        QCOMPARE(childByProperty<ChoiceTile>(page, "code", "SAR")->name(), QStringLiteral("Saudi Riyal"));
        auto* next = page->findChild<QPushButton*>(QStringLiteral("nextButton"));
        QVERIFY(!next->isEnabled());

        // A screen reader's press chooses a tile as a click does; the reader
        // hears it selected, by its name alone: neither its flag nor the
        // tick drawn on it is read.
        auto* dollar = childByProperty<ChoiceTile>(page, "code", "USD");
        // Fetched once and asked again after each change: state() is read afresh, so the same
        // interface reports the tile selected after the press and unselected once another tile is
        // chosen.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(dollar);
        QCOMPARE(reader->role(), QAccessible::Button);
        QVERIFY(!reader->state().selected);
        QVERIFY(pressByReader(dollar));
        QVERIFY(dollar->isSelected());
        QVERIFY(next->isEnabled());
        QVERIFY(reader->state().selected);
        QCOMPARE(reader->text(QAccessible::Name), dollar->accessibleName());
        QVERIFY(reader->text(QAccessible::Name).startsWith(dollar->name()));
        QVERIFY(reader->text(QAccessible::Description).isEmpty());
        QCOMPARE(reader->childCount(), 0);

        // The choice is exclusive: picking SAR has to clear USD, both on the tile and in what the
        // reader reports.
        QTest::mouseClick(childByProperty<ChoiceTile>(page, "code", "SAR"), Qt::LeftButton);
        QVERIFY(childByProperty<ChoiceTile>(page, "code", "SAR")->isSelected());
        QVERIFY(!dollar->isSelected());
        QVERIFY(!reader->state().selected);
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_COMPARE(shown()->objectName(), QStringLiteral("WelcomeFeaturesScreen"));
        // SAR replaces the EUR stored at the start, and the running state has to agree with the
        // store.
        QCOMPARE(prefs().getString("currency"), std::optional<QString>(QStringLiteral("SAR")));
        QCOMPARE(m_state->currency(), QStringLiteral("SAR"));
        // The count stays at 1 because the welcome page takes the currency page's place instead of
        // piling up on it. The wait allows the old page time to leave.
        QTRY_COMPARE(routes().size(), 1);
        QCOMPARE(labelText(shown(), "title"), QStringLiteral("Welcome to Ledgio"));

        // The login takes the welcome page's place: nothing earlier is left above the root.
        QTest::mouseClick(shown()->findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);
        QTRY_COMPARE(shown()->objectName(), QStringLiteral("LoginScreen"));
        QTRY_COMPARE(routes().size(), 1);

        // Signing in moves the root to the account type and drops the pages over it.
        await(m_state->setOwnerSession());
        await(m_state->setLoggedIn(true));
        QTRY_COMPARE(shown()->objectName(), QStringLiteral("SelectAccountTypeScreen"));
        QTRY_VERIFY(routes().isEmpty());
    }

    // Each first-run page after the language goes back to the one before
    // it, by its back button or Escape, in Arabic and in English: the
    // welcome to the currency, the currency to the language, each as it
    // first came, with nothing chosen.
    void thePagesAfterTheLanguageGoBack_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<QString>("name");
        QTest::newRow("ar, back button") << "ar" << false << "رجوع";
        QTest::newRow("ar, Escape") << "ar" << true << "رجوع";
        QTest::newRow("en, back button") << "en" << false << "Back";
        QTest::newRow("en, Escape") << "en" << true << "Back";
    }
    void thePagesAfterTheLanguageGoBack()
    {
        QFETCH(QString, language);
        QFETCH(bool, byEscape);
        QFETCH(QString, name);
        LedgioApp* root = open();
        // Kept to check later that going back reveals this same widget and not a new language
        // page.
        QWidget* languagePage = root->currentPage();
        chooseLanguage(language);
        QTest::mouseClick(childByProperty<ChoiceTile>(shown(), "code", "SAR"), Qt::LeftButton);
        QTest::mouseClick(shown()->findChild<QPushButton*>(QStringLiteral("nextButton")), Qt::LeftButton);
        QTRY_COMPARE(shown()->objectName(), QStringLiteral("WelcomeFeaturesScreen"));

        goBack(byEscape, name);
        // A failed check inside goBack() returns only from goBack(). Without this test the
        // function would go on with a page that never changed.
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(shown()->objectName(), QStringLiteral("SelectCurrencyScreen"));
        QTRY_COMPARE(routes().size(), 1);
        // SAR is in the store by now, yet the currency page comes back with no tile selected.
        for (ChoiceTile* tile : shown()->findChildren<ChoiceTile*>())
            QVERIFY(!tile->isSelected());
        QVERIFY(!shown()->findChild<QPushButton*>(QStringLiteral("nextButton"))->isEnabled());

        // The currency page goes back by its own way, the stored choice staying.
        QTest::mouseClick(childByProperty<ChoiceTile>(shown(), "code", "EUR"), Qt::LeftButton);
        // EUR is selected but Next is not pressed, so leaving must discard it. The store is
        // expected to hold SAR afterwards.
        goBack(byEscape, name);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(routes().isEmpty());
        QCOMPARE(root->currentPage(), languagePage);
        QTRY_VERIFY(languagePage->isVisible());
        for (ChoiceTile* tile : languagePage->findChildren<ChoiceTile*>())
            QVERIFY(!tile->isSelected());
        QVERIFY(!languagePage->findChild<QPushButton*>(QStringLiteral("nextButton"))->isEnabled());
        QCOMPARE(prefs().getString("language"), std::optional<QString>(language));
        QCOMPARE(prefs().getString("currency"), std::optional<QString>(QStringLiteral("SAR")));

        // And forward again.
        chooseLanguage(language);
        QCOMPARE(routes().size(), 1);
        QVERIFY(!languagePage->isVisible());
    }

    // An empty "last" means the preference is left unset, not stored as an empty string; the page
    // then falls back to "personal".
    void theAccountTypeStartsOnTheLastOne_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("selected");
        QTest::newRow("none stored") << "" << "personal";
        QTest::newRow("merchant") << "merchant" << "merchant";
    }
    void theAccountTypeStartsOnTheLastOne()
    {
        QFETCH(QString, last);
        QFETCH(QString, selected);
        signInOwner();
        if (!last.isEmpty())
            await(prefs().setString("lastAccountType", last));
        LedgioApp* root = open();
        auto* page = qobject_cast<SelectAccountTypeScreen*>(root->currentPage());
        QVERIFY(page);
        QCOMPARE(page->selected(), selected);
        QVERIFY(card("type", selected)->isSelected());
        // No language is stored in this test, so the card's title is in Arabic.
        QCOMPARE(card("type", "merchant")->title(), QStringLiteral("تاجر"));
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("continueButton"))->isEnabled());
    }

    // With the lock enabled, choosing an account type leads straight to the home window without a
    // prompt, while the next start from the same preferences meets the gate and prompts once.
    void continuingOpensTheHomeWithoutTheGateOnce()
    {
        signInOwner();
        await(prefs().setBool("lockEnabled", true));
        await(prefs().setString("language", QStringLiteral("en")));
        LedgioApp* root = open();
        QCOMPARE(labelText(root->currentPage(), "title"), QStringLiteral("Choose Your Account Type"));
        QTest::mouseClick(card("type", "merchant"), Qt::LeftButton);
        QTest::mouseClick(root->currentPage()->findChild<QPushButton*>(QStringLiteral("continueButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(root->currentScreen(), QStringLiteral("HomeScreen"));
        // currentScreen() says "HomeScreen" with or without the gate, as the restart below shows.
        // Only the type of the current page tells the two apart.
        QVERIFY(qobject_cast<HomeScreen*>(root->currentPage()));
        // Watches for a while instead of checking once, so a prompt that arrives late is caught
        // too.
        QVERIFY(neverWithin([&] { return m_platform->localAuth->prompts > 0; }));
        QCOMPARE(prefs().getString("activeSection"), std::optional<QString>(QStringLiteral("merchant")));
        QCOMPARE(prefs().getStringList("accountTypes"), std::optional<QStringList>(QStringList{"merchant"}));
        QCOMPARE(prefs().getString("lastAccountType"), std::optional<QString>(QStringLiteral("merchant")));
        // Only an institution has a type, so a merchant must leave this unset.
        QVERIFY(!prefs().getString("institutionType"));

        // The next start puts the gate in front.
        root = open();
        QCOMPARE(root->currentScreen(), QStringLiteral("HomeScreen"));
        auto* gate = qobject_cast<LockGate*>(root->currentPage());
        QVERIFY(gate);
        QTRY_COMPARE(m_platform->localAuth->prompts, 1);
    }

    // Goes to the type page three times: left by the back button, left by Escape, then completed.
    // Until the last Continue nothing may be stored, even if a card was tapped. The button held in
    // "proceed" stays usable throughout, because the account type page remains the root's page
    // underneath.
    void anInstitutionAsksForItsTypeFirst()
    {
        signInOwner();
        LedgioApp* root = open();
        QTest::mouseClick(card("type", "institution"), Qt::LeftButton);
        auto* proceed = root->currentPage()->findChild<QPushButton*>(QStringLiteral("continueButton"));
        QTest::mouseClick(proceed, Qt::LeftButton);
        QTRY_COMPARE(shown()->objectName(), QStringLiteral("SelectInstitutionTypeScreen"));
        auto* typeContinue = shown()->findChild<QPushButton*>(QStringLiteral("continueButton"));
        QVERIFY(!typeContinue->isEnabled());

        // Back after tapping a card: nothing stored, still on the account type.
        QTest::mouseClick(card("key", "both"), Qt::LeftButton);
        QTest::mouseClick(shown()->findChild<QToolButton*>(QStringLiteral("backButton")), Qt::LeftButton);
        QTRY_VERIFY(routes().isEmpty());
        // Continue has to become usable again after the type page is left, or the next attempt
        // could not start. This is awaited, as it may follow the page's removal.
        QTRY_VERIFY(proceed->isEnabled());
        QCOMPARE(root->currentScreen(), QStringLiteral("SelectAccountTypeScreen"));
        QVERIFY(!prefs().getString("institutionType"));
        QVERIFY(!prefs().getString("activeSection"));
        QCOMPARE(qobject_cast<SelectAccountTypeScreen*>(root->currentPage())->selected(), QStringLiteral("institution"));

        // Escape goes back the same way.
        QTest::mouseClick(proceed, Qt::LeftButton);
        QTRY_COMPARE(shown()->objectName(), QStringLiteral("SelectInstitutionTypeScreen"));
        QTest::mouseClick(card("key", "commercial"), Qt::LeftButton);
        pressEscape();
        QTRY_VERIFY(routes().isEmpty());
        QTRY_VERIFY(proceed->isEnabled());
        QVERIFY(!prefs().getString("institutionType"));
        QVERIFY(!prefs().getString("activeSection"));

        QTest::mouseClick(proceed, Qt::LeftButton);
        QTRY_COMPARE(shown()->objectName(), QStringLiteral("SelectInstitutionTypeScreen"));
        QTest::mouseClick(card("key", "services"), Qt::LeftButton);
        QTest::mouseClick(shown()->findChild<QPushButton*>(QStringLiteral("continueButton")), Qt::LeftButton);
        QTRY_COMPARE(root->currentScreen(), QStringLiteral("HomeScreen"));
        QCOMPARE(prefs().getString("institutionType"), std::optional<QString>(QStringLiteral("services")));
        QCOMPARE(prefs().getStringList("accountTypes"), std::optional<QStringList>(QStringList{"institution"}));
        // Checked without waiting: once the home window is the current screen, the type page must
        // already be gone.
        QVERIFY(routes().isEmpty());
    }

    // German stands for a language without texts of its own here: its row expects the Arabic ones.
    void theInstitutionTypePageTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("bothTitle");
        QTest::addColumn<QString>("button");
        QTest::newRow("fr") << "fr" << "Type d'institution" << "Les deux" << "Continuer";
        QTest::newRow("en") << "en" << "Choose your institution type" << "Both" << "Continue";
        QTest::newRow("de") << "de" << "حدّد نوع مؤسستك" << "الاثنان معاً" << "متابعة";
    }
    // Pushes the page directly, without signing in or passing through the account type, so what it
    // shows and what it returns are tested apart from the code that stores the result.
    void theInstitutionTypePageTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, heading);
        QFETCH(QString, bothTitle);
        QFETCH(QString, button);
        await(prefs().setString("language", language));
        LedgioApp* root = open();
        // Opened with a stored type: selected, and Continue gives it back at once.
        auto* page = new SelectInstitutionTypeScreen(*m_state, QStringLiteral("services"));
        // The pending result is taken before Continue is pressed and awaited afterwards. The texts
        // are read at once, and card() searches the top page, so push() must have put the page on
        // top by the time it returns.
        auto pending = Navigator::rootOf(root)->push(page);
        QCOMPARE(labelText(page, "heading"), heading);
        QCOMPARE(card("key", "both")->title(), bothTitle);
        QVERIFY(card("key", "services")->isSelected());
        auto* proceed = page->findChild<QPushButton*>(QStringLiteral("continueButton"));
        QCOMPARE(proceed->text(), button);
        QVERIFY(proceed->isEnabled());
        QTest::mouseClick(proceed, Qt::LeftButton);
        const Navigator::Result result = await(std::move(pending));
        // The result can be empty, so it is checked before being dereferenced.
        QVERIFY(result);
        QCOMPARE(result->toString(), QStringLiteral("services"));
        // The page only hands its choice back. Storing it is left to whoever opened the page, as
        // the walk from the account type shows, where "services" does end up in the preferences.
        QVERIFY(!prefs().getString("institutionType"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FirstRunTest)
#include "test_first_run.moc"
