#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QPushButton;
class QVBoxLayout;

namespace ledgio {

class AppState;
class SellerDataSource;
class Turns;
class StaffSilentSync;

// The whole window of a signed-in seller: a rail with the seller's name,
// the Sales, Cashbox and Tiers pages and the sign-out (no question: the
// owner's data stays on the computer), the brand banner over the page
// chosen. The page shown is made afresh, keeping the choice, after every
// recorded sale or return and every successful quiet pull, so that it
// shows what they changed.
class SellerHomeScreen : public QWidget
{
    Q_OBJECT

public:
    enum Page { Sales, Cashbox, Tiers };

    explicit SellerHomeScreen(AppState& state, QWidget* parent = nullptr);
    ~SellerHomeScreen() override;

    StaffSilentSync& silentSync() { return *m_sync; }
    Turns& storeTurns() { return *m_turns; }
    QWidget* page() const { return m_page; }
    Page selected() const { return m_selected; }
    void select(Page page);
    // A sale or return was recorded: the page reads again.
    void afterChange();

Q_SIGNALS:
    void pageRenewed();

private:
    QCoro::Task<> loadBrand();
    void newSale();
    QCoro::Task<> signOut();
    void renewPage();
    QString t(const char* key) const;

    AppState& m_state;
    std::shared_ptr<SellerDataSource> m_source;
    // One store change at a time: the sales, returns and the quiet pull.
    Turns* m_turns = nullptr;
    QVBoxLayout* m_main = nullptr;
    QWidget* m_banner = nullptr;
    QPointer<QWidget> m_page;
    QButtonGroup* m_nav = nullptr;
    QPushButton* m_signOut = nullptr;
    StaffSilentSync* m_sync = nullptr;
    Page m_selected = Sales;
    int m_generation = 0;
};

}  // namespace ledgio
