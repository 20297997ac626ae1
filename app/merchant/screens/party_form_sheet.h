#pragma once

#include "kit/form_sheet.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace ledgio {

// The content of the sheet that adds or renames a customer or a supplier:
// a name and a phone. "save" with an empty name does nothing and keeps the
// sheet open; otherwise it hands both texts, as typed, to `onSave` and
// closes the sheet.
class PartyFormSheet : public FormSheet
{
    Q_OBJECT

public:
    PartyFormSheet(const QString& language, const QString& title, const QString& name, const QString& phone,
                   std::function<void(const QString& name, const QString& phone)> onSave, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }

    // What "save" does; false when the sheet stays open.
    bool save() override;

private:
    std::function<void(const QString&, const QString&)> m_onSave;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_phone = nullptr;
};

}  // namespace ledgio
