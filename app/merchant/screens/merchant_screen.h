#pragma once

#include "core/pulled_writes.h"
#include "kit/open_screens.h"
#include "merchant/merchant_dashboard_cache.h"
#include "merchant/merchant_lists.h"
#include "merchant/sales_cart.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ledgio {

class AppState;
class MerchantDashboardDesktop;

// The frame of the merchant module. It loads the merchant lists, owns them
// while it lives and lends them, with a save callback, to the module
// screens it builds: as full pages from its module cards, and in the module
// popup when the sidebar chooses a module.
//
// The lists read themselves again after a pull or a restore changed the
// store, but never under a module screen: every module screen (with what it
// opened) and every save run holds the lists busy, and a module screen waits
// until the lists are read and not older than the store. A restore closes
// the module screens, whose lists it made obsolete; so does a save refused
// because a pull changed its lists while a module screen held them: the pull
// is kept, the lists are read again, and the user is asked to redo the change.
class MerchantScreen : public QWidget
{
    Q_OBJECT

public:
    // The dashboard shows in a window wider than this, the module cards in a
    // narrower one. The window counts, not the frame: beside the sidebar of
    // the smallest window (1000 wide) the frame is under 900 wide, and there
    // too the shop's home shows its figures.
    static constexpr int kWideWidth = 900;
    static constexpr int kThreeColumnWidth = 580;

    explicit MerchantScreen(AppState& state, QWidget* parent = nullptr);
    ~MerchantScreen() override;

    MerchantLists& lists() { return *m_lists; }

    // The module cards shown to the signed-in role, in their order.
    QStringList cardKeys() const;
    // The count text under a card's label ("" for none).
    QString countText(const QString& key) const;

    // The module screen of a key, built over the frame's lists.
    QWidget* screenFor(const QString& key, const QString& language, const QString& currency);
    // The callback a module screen calls after it changed the lent lists:
    // it asks the lists to save the lists named by the words. Whoever asks
    // for a save, the frame shows the change when it starts and reports its
    // failures when the lists tell its outcome.
    std::function<void()> saveCallback(QStringList words);

    // The dashboard's navigate action: "inventory:low" opens the products
    // with the low-stock filter on, any other key opens that module.
    static void navigate(const QString& key);

    // Module popups and pages opened from this frame and not gone yet.
    int openScreens() const { return m_screens.count(); }

Q_SIGNALS:
    // A save of the lists ended (and its failures were shown).
    void saveFinished(const MerchantSaveOutcome& outcome);
    // A load, a save run or a module screen ended: what waited on it may go on.
    void settled();
    // A list was read, or what settled() tells happened: a screen waiting
    // for its lists looks again.
    void listsRead();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Reads the lists; meanwhile the dashboard shows what it showed last,
    // when the store is still as it was then.
    QCoro::Task<> start();
    void onLoaded();
    // Shows the dashboard ahead of the sales once the glance at them and
    // every other list are in, when nothing was remembered.
    void showGlanced();
    // A pull wrote one of the lists while the remembered facts show: they
    // follow what it changed, when that can be followed.
    void followPull();
    // What the dashboard shows: the lists' figures, or the remembered ones
    // while the lists are read.
    MerchantDashboardFacts shownFacts() const;
    // Keeps what the dashboard shows for the next start, once the lists are
    // as stored.
    void rememberDashboardSoon();
    // `facts`, when given, are those of the lists as they stand.
    void rememberDashboard(std::optional<MerchantDashboardFacts> facts = std::nullopt);
    std::vector<std::string> storeKeys() const;
    void settle();
    void report(const MerchantSaveOutcome& outcome);
    QCoro::Task<> showScreen(QString key, bool asPopup);
    void onDesktopModuleSelected(const QVariant& value);
    void openMerchantModulePopup(const QString& key);
    void onStoreReplaced();
    void rebuild();
    // Shows the facts of now on the dashboard as it stands, when only its
    // figures changed (a pull's sales); builds it again otherwise.
    void showFigures();
    // Whether the dashboard page shown is laid out as it would be built now
    // (its figures aside).
    bool pageStands() const;
    // Whether the page is to carry the notice of lists that could not be read.
    bool noticeDue() const;
    // The dashboard built from `shown` shows the figures of `facts` as they
    // are, in the layout it would be built in now.
    bool showsAlready(const MerchantDashboardFacts& shown, const MerchantDashboardFacts& facts) const;
    // Marks the dashboard's moments, as a rebuild does.
    void markShown(const MerchantDashboardFacts& facts);
    // Shows the lists as a save starts.
    void showSaveStarting();
    // Rebuilds once at the next turn of the event loop, however often asked
    // meanwhile.
    void rebuildSoon();
    void layoutCards();
    // The cards, with the counts of the facts the dashboard shows.
    void addCards(QVBoxLayout* column, QWidget* content, const MerchantDashboardFacts& facts);
    QString countText(const QString& key, const MerchantDashboardFacts& facts) const;
    bool ownerOnly(const QString& key) const;
    // Whether the window is wide enough for the dashboard.
    bool wideWindow() const;
    QString listNames(const QStringList& storeKeys) const;

    AppState& m_state;
    MerchantLists* m_lists;
    QStackedWidget* m_pages = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QPointer<MerchantDashboardDesktop> m_desktop;  // in m_content, on a wide window
    bool m_noticeShown = false;  // the unreadable lists' notice, in m_content
    int m_columns = 0;
    bool m_wide = false;
    OpenScreens m_screens;  // the open module screens; declared after m_lists: it holds them
    bool m_rebuildDue = false;
    bool m_rememberDue = false;
    // Shown while the lists are read: the facts remembered by the last
    // session, or else those of the lists read so far with the sales as a
    // glance at their text told.
    std::optional<MerchantDashboardFacts> m_shownAhead;
    // The facts of the lists as last read whole, while pulls are followed
    // from them (m_remembered).
    std::optional<MerchantDashboardFacts> m_readFacts;
    // Where the store stood when the remembered facts shown were read: the
    // last pull's write told then (PulledWrites::mark) and its count of
    // changes. None once the facts shown are not the remembered ones.
    struct Remembered
    {
        std::uint64_t pulled = 0;
        std::uint64_t changes = 0;
    };
    std::optional<Remembered> m_remembered;
    // Held while the remembered figures follow the pulls.
    std::optional<PulledWrites::Following> m_following;
};

// The sales that are not in the trash, in their order.
inline RecordList activeSales(const RecordList& sales)
{
    return MerchantLists::activeSales(sales);
}

// The name that the audit stamps of merchant records carry.
inline QString auditActorName(const AppState& state, const QString& language)
{
    return MerchantLists::auditActorName(state, language);
}

}  // namespace ledgio
