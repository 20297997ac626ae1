#pragma once

#include "documents/inst_doc_line.h"
#include "documents/inst_document.h"
#include "documents/inst_product.h"
#include "kit/form_sheet.h"

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ledgio {

class ChoiceButton;

// The sheet of one line of a quote or invoice: the product (for a product
// line) or the description, the quantity and unit price, and for a service
// the unit chips. Its refusals show in a red line inside the sheet; a line
// that passes is handed to `onSaved` and the sheet closes.
class InstLineSheet : public FormSheet
{
    Q_OBJECT

public:
    InstLineSheet(const QString& language, const QString& currency, std::optional<InstDocLine> line,
                  std::vector<InstProduct> products, std::function<void(InstDocLine)> onSaved, QWidget* parent = nullptr);

    // The line goes into `document` in place of its line at `replaced` (or
    // is added): a quantity and price that would bring the line's or the
    // document's total to 10^12 are refused under the price, Save off.
    void checkTotals(InstDocument document, std::optional<std::size_t> replaced);

    bool save() override;
    QString errorText() const;
    QLineEdit* descriptionField() const { return m_description; }
    QLineEdit* qtyField() const { return m_qty; }
    QLineEdit* priceField() const { return m_price; }
    QComboBox* productBox() const { return m_product; }

private:
    InstDocLine m_line;
    bool m_isProduct = false;
    std::vector<InstProduct> m_products;
    std::function<void(InstDocLine)> m_onSaved;
    std::optional<std::string> m_productId;
    std::string m_unit;
    QComboBox* m_product = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_qty = nullptr;
    QLineEdit* m_price = nullptr;
    QList<ChoiceButton*> m_chips;
    QLabel* m_error = nullptr;
};

}  // namespace ledgio
