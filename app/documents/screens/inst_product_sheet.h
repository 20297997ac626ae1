#pragma once

#include "documents/inst_product.h"
#include "documents/inst_product_rules.h"
#include "kit/form_sheet.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ledgio {

// The sheet that adds a product or edits one: its checks show in a red
// line inside the sheet, and the product is stored before the sheet closes.
class InstProductSheet : public FormSheet
{
    Q_OBJECT

public:
    // `existing` none for a new product; `loaded` the products the page
    // lists, for the same-name check; `actor` the stamp of an edit.
    InstProductSheet(const QString& language, const QString& currency, std::optional<InstProduct> existing,
                     std::vector<InstProduct> loaded, std::string actor, std::function<void()> onSaved,
                     QWidget* parent = nullptr);

    bool save() override;
    QString errorText() const;

private:
    QLineEdit* numberField(const char* objectName);
    QCoro::Task<> store(InstProduct product);

    std::optional<InstProduct> m_existing;
    std::vector<InstProduct> m_loaded;
    std::string m_actor;
    std::function<void()> m_onSaved;
    bool m_saving = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_category = nullptr;
    QLineEdit* m_buy = nullptr;
    QLineEdit* m_sell = nullptr;
    QLineEdit* m_qty = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_minQty = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace ledgio
