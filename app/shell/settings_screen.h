#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

class QFrame;

namespace ledgio {

class AppState;
class ChoiceButton;
class SettingsTile;

// The settings panel: profile and account ID, language, currency, theme,
// app lock, Drive backup and restore, export, about, devices, staff accounts
// and logout. It follows the application state: a change shows at once.
class SettingsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsScreen(AppState& state, QWidget* parent = nullptr);

    static const QStringList& currencyCodes();

    // The whole logout; completes when the user is signed out or the page is gone.
    QCoro::Task<> logout();
    QCoro::Task<> staffLogout();
    QCoro::Task<> exportBackup();
    QCoro::Task<> pickLanguageInline();
    QCoro::Task<> pickCurrencyInline();
    QCoro::Task<> toggleLock(bool on);
    // The inventory password switch: on opens the set-password sheet, off asks
    // for the password; the switch shows the stored state when they end.
    QCoro::Task<> toggleInventoryPassword(bool on);
    QCoro::Task<> showPhotoSheet();
    QCoro::Task<> pickPhoto();

Q_SIGNALS:
    // The user left the account: the language screen follows.
    void loggedOut();

private:
    void build();
    void refresh();
    QWidget* buildProfileCard();
    void addTile(SettingsTile* tile);
    QFrame* addDivider();
    void addHeading(const QString& heading);
    void copyAccountId();
    QCoro::Task<> readInventoryPassword();
    void showInventoryPassword();

    AppState& m_state;
    QString m_builtLanguage;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_list = nullptr;
    QToolButton* m_avatar = nullptr;
    QLabel* m_handle = nullptr;
    QLabel* m_email = nullptr;
    QWidget* m_emailRow = nullptr;
    SettingsTile* m_languageTile = nullptr;
    SettingsTile* m_currencyTile = nullptr;
    ChoiceButton* m_darkSwitch = nullptr;
    ChoiceButton* m_lockSwitch = nullptr;
    ChoiceButton* m_inventorySwitch = nullptr;
    QList<QWidget*> m_inventoryRows;  // the change tiles, shown while the protection is on
    bool m_inventoryOn = false;
    bool m_inventoryBusy = false;
    QList<QWidget*> m_invoiceRows;
    QList<QWidget*> m_staffRows;
    QList<QWidget*> m_ownerRows;
};

}  // namespace ledgio
