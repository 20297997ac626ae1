#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ledgio {

// Asks for the account ID to restore, or offers the restore through Google.
class RestoreAccountDialog : public QDialog
{
    Q_OBJECT

public:
    RestoreAccountDialog(const QString& language, QWidget* parent = nullptr);

    QString enteredId() const;  // trimmed and in upper case
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    QLineEdit* idField() const { return m_field; }
    QPushButton* restoreButton() const { return m_restoreButton; }
    QPushButton* googleButton() const { return m_googleButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

Q_SIGNALS:
    void restoreRequested(const QString& accountId);
    void googleRestoreRequested();

private:
    QString m_language;
    bool m_busy = false;
    QLineEdit* m_field = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_googleButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace ledgio
