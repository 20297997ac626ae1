#pragma once

#include "core/json.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ledgio {

// The content of the sheet that records money put into the cash box or
// taken out of it: the amount, the reason and the notes. "save" checks them
// against the balance as it stands at that moment; a refusal shows its
// reason in the sheet, which stays open with everything typed. Otherwise it
// hands the new movement to `onSave` and closes. Its close button and
// Escape ask before typed input is thrown away.
class CashMovementSheet : public QWidget
{
    Q_OBJECT

public:
    CashMovementSheet(const QString& language, bool isIn, const QString& currency, std::function<double()> balance,
                      std::function<void(Record movement)> onSave, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* reasonField() const { return m_reason; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The refusal shown, "" when none.
    QString errorText() const;

    bool save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_language;
    bool m_isIn;
    std::function<double()> m_balance;
    std::function<void(Record)> m_onSave;
    QLabel* m_title = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_reason = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace ledgio
