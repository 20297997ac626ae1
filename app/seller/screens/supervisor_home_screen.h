#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
class QTimer;

namespace ledgio {

class AppState;
class StaffHomeBar;
class StaffSilentSync;

// The whole window of a signed-in supervisor: a title bar with the brand's
// name and the sign-out (after a question), over the owner's own merchant
// or institution module, as the staff section says, beside that module's
// sidebar navigation (what the owner's sidebar offers a role that is not
// the owner).
//
// It pulls the owner's data quietly every two minutes and when the
// application comes back to the front. After any pull that wrote an entry
// of the module's lists (or a restore) the module is made afresh, so that
// it never saves lists older than this computer's copy: at once when
// nothing is open over it, else as soon as the last popup, sheet or dialog
// closes. No quiet pull starts while one is open.
class SupervisorHomeScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SupervisorHomeScreen(AppState& state, QWidget* parent = nullptr);

    StaffSilentSync& silentSync() { return *m_sync; }
    // The module shown: a MerchantScreen or an InstitutionScreen.
    QWidget* body() const { return m_body; }
    QString title() const;
    // Whether a popup, sheet or dialog is open over the window or its module.
    bool somethingOpen() const;

Q_SIGNALS:
    // The module was made afresh.
    void bodyRenewed();

private:
    QCoro::Task<> loadBrand();
    QWidget* makeSidebar();
    void makeBody();
    void renewWhenFree();
    void showTitle(const QString& brandName);

    AppState& m_state;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_row = nullptr;  // the sidebar and the module
    StaffHomeBar* m_bar = nullptr;
    QPointer<QWidget> m_body;
    StaffSilentSync* m_sync = nullptr;
    QTimer* m_retry = nullptr;
    bool m_renewPending = false;
};

}  // namespace ledgio
