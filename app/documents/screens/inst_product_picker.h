#pragma once

#include "documents/inst_product.h"

#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ledgio {

// The sheet that puts several products on a document at once: tick boxes
// and steppers over the products (searched by name or code), a quantity
// above the stock marked in red but allowed, and "Add (n)".
class InstProductPicker : public QWidget
{
    Q_OBJECT

public:
    using Selection = std::vector<std::pair<std::string, double>>;

    InstProductPicker(const QString& language, const QString& currency, std::vector<InstProduct> products,
                      std::function<void(Selection)> onAdd, QWidget* parent = nullptr);

    // Ticks or unticks a product; one more; one less.
    void tick(const std::string& id, bool on);
    void plus(const std::string& id);
    void minus(const std::string& id);
    double selected(const std::string& id) const;

    QLineEdit* searchField() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    // The texts of the entry of a product, as shown.
    QString entryText(const std::string& id) const;

private:
    void refresh();
    void set(const std::string& id, double qty);

    QString m_language;
    QString m_currency;
    std::vector<InstProduct> m_products;
    std::function<void(Selection)> m_onAdd;
    Selection m_selection;
    QLineEdit* m_search = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QPushButton* m_add = nullptr;
};

}  // namespace ledgio
