#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>

class QLabel;

class QPushButton;
class QToolButton;

namespace ledgio {

// A modal dialog that asks for one password: a hidden field with an eye
// button, a red error line under it and up to three buttons. A button press
// is announced with answered() and leaves the dialog open; the caller checks
// the text and closes it with done(). The Enter key presses no button.
class PasswordPromptDialog : public QDialog
{
    Q_OBJECT

public:
    enum Choice { Cancel = 0, Confirm = 1, Forgot = 2 };

    // `forgotText` empty: no "forgot" button. `lang` chooses the texts of
    // the eye button and the layout direction.
    PasswordPromptDialog(const QString& lang, const QString& title, const QString& fieldLabel,
                         const QString& cancelText, const QString& confirmText, const QString& forgotText,
                         QWidget* parent = nullptr);

    QString text() const;
    void clearText();
    // Empty text hides the line.
    void setError(const QString& error);
    QString error() const;
    // Disables the buttons while an answer is being checked.
    void setBusy(bool busy);

    QLineEdit* field() const { return m_field; }

Q_SIGNALS:
    void answered(int choice);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_field = nullptr;
    QToolButton* m_eye = nullptr;
    QLabel* m_error = nullptr;
    QList<QPushButton*> m_buttons;
};

}  // namespace ledgio
