#pragma once

#include "shell/user_management.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace ledgio {

// The dialog that adds or edits a seller or supervisor account: role
// chips, name and password. Save stays refused, with a red line, until a
// name is given and, when adding, a password.
class SellerAccountDialog : public QWidget
{
    Q_OBJECT

public:
    SellerAccountDialog(QString language, bool editing, const QString& fixedName, const QString& initialRole,
                        QWidget* parent = nullptr);

    // Opens the dialog on the nearest navigator; nothing when it is cancelled or dismissed.
    static QCoro::Task<std::optional<UserManagement::DialogResult>> open(
        QWidget* context, QString language, bool editing, QString fixedName = QString(),
        QString initialRole = QStringLiteral("seller"));

    QString role() const { return m_role; }

private:
    void setRole(const QString& role);
    void save();

    QString m_language;
    bool m_editing;
    QString m_role;
    QAbstractButton* m_sellerChip = nullptr;
    QAbstractButton* m_supervisorChip = nullptr;
    QLabel* m_roleHint = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace ledgio
