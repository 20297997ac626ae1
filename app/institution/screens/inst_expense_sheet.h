#pragma once

#include "core/json.h"
#include "kit/form_sheet.h"

#include <functional>

class QButtonGroup;
class QLineEdit;

namespace ledgio {

// The sheet that adds a running expense: the note (its title), the amount
// and the category (rent at first). A note with no character at all, or an
// amount that is empty or no number of 0 or more, keeps it open with the
// reason under the field. Save hands the new expense's map, dated at that
// moment, to `onSave` and closes.
class InstExpenseSheet : public FormSheet
{
    Q_OBJECT

public:
    InstExpenseSheet(const QString& language, const QString& currency, std::function<void(Record)> onSave,
                     QWidget* parent = nullptr);

    bool save() override;

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* amountField() const { return m_amount; }
    // Chooses the category by its key.
    void chooseCategory(const QString& key);
    QString category() const;

private:
    std::function<void(Record)> m_onSave;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_amount = nullptr;
    QButtonGroup* m_categories = nullptr;
    bool m_saved = false;
};

}  // namespace ledgio
