#pragma once

#include "kit/form_sheet.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace ledgio {

// The content of the sheet that records one entry of a customer or a
// supplier: an amount and a note. "save" records nothing and keeps the
// sheet open unless the amount reads as a number above 0 within the number
// limit (typed input that is no such number says why); otherwise it hands
// the amount and the note to `onSave` and closes the sheet.
class AmountNoteSheet : public FormSheet
{
    Q_OBJECT

public:
    AmountNoteSheet(const QString& language, const QString& title, const QColor& color, const QString& currency,
                    std::function<void(double amount, const QString& note)> onSave, QWidget* parent = nullptr);

    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* noteField() const { return m_note; }

    bool save() override;

private:
    std::function<void(double, const QString&)> m_onSave;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_note = nullptr;
};

}  // namespace ledgio
