#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "institution/asset_register.h"
#include "kit/form_sheet.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;

namespace ledgio {

// The sheet that adds or edits one fixed asset: its name, category, cost,
// useful life in whole years and purchase day (a past day; a new asset
// starts at the moment the sheet opened). "save" keeps the sheet open while
// the name is empty or the cost is a figure no amount can be; otherwise it
// hands the form to `onSave`, shows that it is working until the save has
// ended, and closes.
class AssetSheet : public FormSheet
{
    Q_OBJECT

public:
    // `start`: the edited asset, or null for a new one.
    AssetSheet(const QString& language, const QString& currency, const QString& heading, const Record* start,
               std::function<QCoro::Task<>(AssetRegister::Form)> onSave, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QComboBox* categoryChoice() const { return m_category; }
    QLineEdit* costField() const { return m_cost; }
    QLineEdit* lifeField() const { return m_life; }
    QPushButton* dateButton() const { return m_dateButton; }
    const DateTime& purchaseDate() const { return m_date; }

    QDialog* openDatePicker();
    bool save() override;

private:
    QCoro::Task<> saveRun(AssetRegister::Form form);

    std::function<QCoro::Task<>(AssetRegister::Form)> m_onSave;
    DateTime m_date;
    QLineEdit* m_name = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_cost = nullptr;
    QLineEdit* m_life = nullptr;
    QPushButton* m_dateButton = nullptr;
    bool m_saving = false;
};

}  // namespace ledgio
