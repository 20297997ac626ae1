#pragma once

#include "merchant/inventory_item.h"
#include "core/json.h"
#include "kit/form_sheet.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ledgio {

class AppState;

// The product form inside the dialog sheet: picture, name, code with its
// scan button, buy price and the three sale prices, quantity and reorder
// level, each field under its label. "save" applies the stock rules to the
// list it was given; a refusal shows its alert and keeps the form open; a
// save runs `onSaved` and closes the sheet with true.
class ProductFormSheet : public FormSheet
{
    Q_OBJECT

public:
    // `edited`: the position in `items` of the product being edited, none for
    // a new product. `prefilledBarcode` replaces the product's code.
    ProductFormSheet(RecordList& items, std::optional<std::size_t> edited, const QString& prefilledBarcode,
                     AppState& state, std::function<void()> onSaved, QWidget* parent = nullptr);

    ProductForm form() const;
    QString imagePath() const { return m_imagePath; }
    void setImagePath(const QString& path);

    // The red alert of a refused save; completes when it is closed. When the
    // refusal is about a number `field`, it is named and focused again.
    static QCoro::Task<> showRefusal(QWidget* context, QString lang, QString message, QLineEdit* field = nullptr);
    static constexpr char kRefusalName[] = "productFormRefusal";

    bool save() override;

private:
    QLineEdit* field(const QString& label, const char* name, bool isNum);
    QLineEdit* numberField(ProductNumberField field) const;
    void pickFromGallery();
    void takePhoto();
    void scanCode();
    void refreshPicture();

    RecordList& m_items;
    std::optional<std::size_t> m_edited;
    AppState& m_state;
    QString m_lang;
    std::function<void()> m_onSaved;
    QString m_imagePath;

    QLabel* m_picture = nullptr;
    QPushButton* m_removePhoto = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_barcode = nullptr;
    QLineEdit* m_buyPrice = nullptr;
    QLineEdit* m_sellPrice = nullptr;
    QLineEdit* m_sellPrice2 = nullptr;
    QLineEdit* m_sellPrice3 = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_threshold = nullptr;
};

}  // namespace ledgio
