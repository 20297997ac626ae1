#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QToolButton;

namespace ledgio {

// The sheet that sets the inventory password: recovery phone with its
// country code ("+222" at first), password and confirmation. It stores
// nothing: "save" checks the fields and closes with accept() once they pass;
// the caller then reads the values.
class SetInventoryPasswordSheet : public QDialog
{
    Q_OBJECT

public:
    explicit SetInventoryPasswordSheet(const QString& lang, QWidget* parent = nullptr);

    // The key of the first failed check, or "" when the fields pass: the
    // trimmed phone is empty, the password is empty, the two differ.
    static QString validate(const QString& phone, const QString& password, const QString& confirmation);

    bool saved() const { return m_saved; }
    QString phone() const;  // trimmed
    QString password() const;
    QString countryCode() const { return m_code; }
    QString error() const { return m_errorText; }

private:
    void refreshCode();
    void pickCode();
    void save();

    QString m_lang;
    QString m_code = QStringLiteral("+222");
    bool m_saved = false;
    QString m_errorText;
    QToolButton* m_codeButton = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace ledgio
