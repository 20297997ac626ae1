#pragma once

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace ledgio {

// Asks the computer user's password and has it checked off the interface
// thread; accepted once a check succeeds. The typed password is not kept:
// the field is emptied as soon as a check starts.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    // `check` runs on a worker thread; it receives the only copy of the password.
    using Check = std::function<bool(QByteArray password)>;

    PasswordDialog(const QString& reason, const QString& userName, Check check, QWidget* parent = nullptr);

private:
    void startCheck();
    void checkEnded(bool passed);

    Check m_check;
    QLabel* m_error = nullptr;
    QLineEdit* m_password = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

}  // namespace ledgio
