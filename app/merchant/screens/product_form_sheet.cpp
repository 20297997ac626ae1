/*
 * Carries one product from its stored record into text fields and back. The constructor fills the
 * fields from the edited record, or from an empty one for a new product, and sets up the checks
 * that run while the user types. After that the fields and m_imagePath hold the state: form()
 * gathers them as text and save() hands that to ProductFormRules with the list. A refusal keeps
 * the sheet open, while a success runs m_onSaved and then closes the route. The picture chooser,
 * the scanner and the refusal alert are coroutines that can outlive the sheet, so they hold what
 * they need by QPointer.
 */
#include "merchant/screens/product_form_sheet.h"

#include "core/file_io.h"
#include "core/detached.h"
#include "kit/theme.h"

#include "l10n/app_localizations.h"
#include "merchant/inventory_list_model.h"
#include "merchant/product_form_rules.h"
#include "core/platform/file_selector.h"
#include "core/app_state.h"
#include "core/image_store.h"
#include "kit/snack.h"
#include "kit/barcode_scanner_page.h"
#include "kit/field_problem.h"
#include "kit/glyph_icon.h"
#include "kit/navigator.h"
#include "kit/pressable_frame.h"
#include "kit/number_side.h"
#include "kit/select_all_on_focus.h"
#include "kit/unsaved_input.h"

#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include "kit/dialog_runner.h"
#include "kit/plain_label.h"

#include <QFormLayout>

namespace ledgio {

// A position past the end of `items` counts as none: with 3 products, an `edited` of 3 opens an
// empty form for a new one. The test stands twice because the base class needs its title before
// m_edited exists. `items` and `state` are kept by reference, so both must outlive the sheet.
ProductFormSheet::ProductFormSheet(RecordList& items, std::optional<std::size_t> edited,
                                   const QString& prefilledBarcode, AppState& state, std::function<void()> onSaved,
                                   QWidget* parent)
    : FormSheet(state.language(),
                LedgioLocalizations::t(state.language(),
                                       edited && *edited < items.size() ? QStringLiteral("edit") : QStringLiteral("add_item")),
                parent),
      m_items(items),
      m_edited(edited && *edited < items.size() ? edited : std::nullopt),
      m_state(state),
      m_lang(state.language()),
      m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("productForm"));
    setMinimumWidth(520);
    const Record empty = Json::object();
    // This refers into the list, or to the local `empty`, without a copy. Use it inside this
    // constructor alone and don't capture it in a handler that runs later.
    const Record& item = m_edited ? m_items[*m_edited] : empty;
    const auto text = [this](const char* key) { return LedgioLocalizations::t(m_lang, QLatin1String(key)); };

    // Picture row.
    auto* pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(0, 0, 0, 0);
    // The picture itself is a button that takes a photo.
    auto* picture = new PressableFrame(this);
    picture->setObjectName(QStringLiteral("pictureBox"));
    picture->setFixedSize(80, 80);
    LedgioTheme::setSheet(picture, QStringLiteral("#pictureBox { border: 1px solid @borderStrong; border-radius: 8px; }"));
    picture->setFocusRingRadius(8);
    picture->setToolTip(text("take_photo"));
    picture->setAccessibleName(text("take_photo"));
    connect(picture, &PressableFrame::clicked, this, &ProductFormSheet::takePhoto);
    auto* pictureFill = new QVBoxLayout(picture);
    // The one-pixel margin keeps the label off the border that the style sheet draws.
    pictureFill->setContentsMargins(1, 1, 1, 1);
    m_picture = new QLabel(picture);
    m_picture->setObjectName(QStringLiteral("pictureShown"));
    m_picture->setAlignment(Qt::AlignCenter);
    pictureFill->addWidget(m_picture);
    pictureRow->addWidget(picture);
    auto* photoButtons = new QVBoxLayout;
    auto* camera = new QPushButton(QStringLiteral("📷 ") + text("take_photo"), this);
    camera->setObjectName(QStringLiteral("takePhotoButton"));
    connect(camera, &QPushButton::clicked, this, &ProductFormSheet::takePhoto);
    auto* gallery = new QPushButton(QStringLiteral("🖼 ") + text("pick_from_gallery"), this);
    gallery->setObjectName(QStringLiteral("galleryButton"));
    connect(gallery, &QPushButton::clicked, this, &ProductFormSheet::pickFromGallery);
    m_removePhoto = new QPushButton(text("remove_photo"), this);
    m_removePhoto->setObjectName(QStringLiteral("removePhotoButton"));
    LedgioTheme::setSheet(m_removePhoto, QStringLiteral("color: @dangerText;"));
    // Removing clears the path held by the form; the product in the list is not touched until
    // save().
    connect(m_removePhoto, &QPushButton::clicked, this, [this] { setImagePath(QString()); });
    photoButtons->addWidget(camera);
    photoButtons->addWidget(gallery);
    photoButtons->addWidget(m_removePhoto);
    pictureRow->addLayout(photoButtons);
    pictureRow->addStretch(1);
    auto* pictures = new QWidget(this);
    pictures->setLayout(pictureRow);
    FormSheet::form()->addRow(pictures);

    // The fields, each under its label: two of the prices stand side by side.
    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    m_name = field(text("item_name"), "nameField", false);
    grid->addWidget(labelled(text("item_name"), m_name, FieldProblem::wrap(m_name)), 0, 0, 1, 2);
    auto* codeRow = new QHBoxLayout;
    m_barcode = field(text("barcode"), "barcodeField", false);
    codeRow->addWidget(m_barcode, 1);
    auto* scan = new QToolButton(this);
    scan->setObjectName(QStringLiteral("formScanButton"));
    scan->setText(QStringLiteral("▥"));
    scan->setToolTip(text("scan_barcode"));
    scan->setAccessibleName(text("scan_barcode"));
    connect(scan, &QToolButton::clicked, this, &ProductFormSheet::scanCode);
    codeRow->addWidget(scan);
    // The code goes in with its scan button beside it and without a FieldProblem wrapper, as this
    // form reports no problem under it.
    grid->addWidget(labelled(text("barcode"), m_barcode, codeRow), 1, 0, 1, 2);
    m_buyPrice = field(text("buy_price"), "buyPriceField", true);
    m_sellPrice = field(text("sell_price") + QStringLiteral(" 1"), "sellPriceField", true);
    m_sellPrice2 = field(text("sell_price") + QStringLiteral(" 2"), "sellPrice2Field", true);
    m_sellPrice3 = field(text("sell_price") + QStringLiteral(" 3"), "sellPrice3Field", true);
    m_quantity = field(text("quantity"), "quantityField", true);
    m_threshold = field(text("low_stock_threshold"), "thresholdField", true);
    m_threshold->setToolTip(text("low_stock_threshold_hint"));
    // The label is read back from the accessible name that field() set. showRefusal() uses the
    // same name, so an alert calls the field what the form calls it.
    const auto place = [&](QLineEdit* edit, int row, int column, int span) {
        grid->addWidget(labelled(edit->accessibleName(), edit, FieldProblem::wrap(edit)), row, column, 1, span);
    };
    place(m_buyPrice, 2, 0, 1);
    place(m_sellPrice, 2, 1, 1);
    place(m_sellPrice2, 3, 0, 1);
    place(m_sellPrice3, 3, 1, 1);
    place(m_quantity, 4, 0, 2);
    place(m_threshold, 5, 0, 2);
    auto* hint = plainLabel(text("low_stock_threshold_hint"), fields);
    wrapWithin(hint);
    LedgioTheme::setSheet(hint, QStringLiteral("color: @mutedText;"));
    grid->addWidget(hint, 6, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    FormSheet::form()->addRow(fields);
    // Tab reads the picture's buttons first, as they stand; the sheet opens
    // on the name.
    setFieldOrder({m_name, m_barcode, scan, m_buyPrice, m_sellPrice, m_sellPrice2, m_sellPrice3, m_quantity,
                   m_threshold});
    QWidget::setTabOrder(m_removePhoto, m_name);
    QWidget::setTabOrder(gallery, m_removePhoto);
    QWidget::setTabOrder(camera, gallery);

    // Initial texts.
    m_name->setText(InventoryListModel::storedNumberText(item, "name"));
    m_barcode->setText(!prefilledBarcode.isEmpty() ? prefilledBarcode : InventoryListModel::storedNumberText(item, "barcode"));
    // Stored figures go back in the marks they are read by, so that 1.125
    // stays 1.125 where a point before three digits groups thousands.
    const auto editable = [&item](const char* key) {
        // A value stored as a number goes through editableNumber(). One stored as text, or a key
        // that is missing, falls through to storedNumberText().
        const auto it = item.find(key);
        if (it != item.end() && it->is_number())
            return editableNumber(it->get<double>());
        return InventoryListModel::storedNumberText(item, key);
    };
    m_buyPrice->setText(editable("buyPrice"));
    m_sellPrice->setText(editable("sellPrice"));
    m_sellPrice2->setText(editable("sellPrice2"));
    m_sellPrice3->setText(editable("sellPrice3"));
    m_quantity->setText(editable("quantity"));
    const QString threshold = editable("lowStockThreshold");
    // A product with no stored level starts at 0, so the untouched field holds a number and not a
    // blank.
    m_threshold->setText(threshold.isEmpty() ? QStringLiteral("0") : threshold);
    // A price or count that is refused says why under its field as it is
    // typed, and Save waits; the two prices every product has are asked for
    // from the start.
    using Blank = NumberFields::Blank;
    // Blank::Refused makes an empty field a problem for these two prices; the four fields after
    // them are watched without it.
    watchNumber(m_buyPrice, NumberField::NonNegative, Blank::Refused);
    watchNumber(m_sellPrice, NumberField::NonNegative, Blank::Refused);
    watchNumber(m_sellPrice2, NumberField::NonNegative);
    watchNumber(m_sellPrice3, NumberField::NonNegative);
    watchCount(m_quantity, NumberField::NonNegative);
    watchCount(m_threshold, NumberField::NonNegative);
    // This must be set before openingImage is copied below, or the stored picture itself would
    // count as an unsaved change.
    m_imagePath = InventoryListModel::storedNumberText(item, "imagePath");
    refreshPicture();
    // Closing the sheet over a new picture asks first, as over typed changes.
    const QString openingImage = m_imagePath;
    // Paths are compared, not pictures. Removing a stored picture counts as a change; picking one
    // for a product that had none and removing it again brings the path back to empty, which does
    // not.
    UnsavedInput::watch(this, [this, openingImage] { return m_imagePath != openingImage; },
                        UnsavedInput::discardQuestion(m_lang));
}

// The label becomes the accessible name, which the grid and showRefusal() read later. Number
// fields also select their text on focus, so that typing replaces the old figure; name and barcode
// keep ordinary editing.
QLineEdit* ProductFormSheet::field(const QString& label, const char* name, bool isNum)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(label);
    edit->setToolTip(label);
    if (isNum) {
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        SelectAllOnFocus::install(edit);
        keepNumberAtStart(edit);
    }
    return edit;
}

// Turns the field named by a refusal into its widget on this form. None gives nullptr, and
// showRefusal() then shows the bare message and moves no focus.
QLineEdit* ProductFormSheet::numberField(ProductNumberField field) const
{
    switch (field) {
    case ProductNumberField::None:
        return nullptr;
    case ProductNumberField::BuyPrice:
        return m_buyPrice;
    case ProductNumberField::SellPrice:
        return m_sellPrice;
    case ProductNumberField::SellPrice2:
        return m_sellPrice2;
    case ProductNumberField::SellPrice3:
        return m_sellPrice3;
    case ProductNumberField::Quantity:
        return m_quantity;
    case ProductNumberField::LowStockThreshold:
        return m_threshold;
    }
    // Reached by a value outside the cases above. Without a default case, a compiler can warn when
    // a new enumerator is left out of the switch.
    return nullptr;
}

// A snapshot of the texts as they stand, with nothing trimmed or parsed here. The picture has no
// input field, so its path comes from the member.
ProductForm ProductFormSheet::form() const
{
    ProductForm form;
    form.name = m_name->text();
    form.barcode = m_barcode->text();
    form.buyPrice = m_buyPrice->text();
    form.sellPrice = m_sellPrice->text();
    form.sellPrice2 = m_sellPrice2->text();
    form.sellPrice3 = m_sellPrice3->text();
    form.quantity = m_quantity->text();
    form.lowStockThreshold = m_threshold->text();
    form.imagePath = m_imagePath;
    return form;
}

// An empty path means no picture. Go through here after construction, so that the box and the
// Remove button follow the path.
void ProductFormSheet::setImagePath(const QString& path)
{
    m_imagePath = path;
    refreshPicture();
}

// Draws one of three states: the add sign for an empty path, a cropped picture for one that loads,
// and a blank box for one that is not allowed or fails to load. The Remove button follows the path
// and not the picture, so a path that can't be shown can still be removed.
void ProductFormSheet::refreshPicture()
{
    m_removePhoto->setVisible(!m_imagePath.isEmpty());
    if (m_imagePath.isEmpty()) {
        // No picture yet: a sign to add one, drawn, so that a reader hears
        // only the button's name.
        m_picture->setPixmap(GlyphIcon::make(QStringLiteral("🖼"), LedgioTheme::colour(ColourRole::Muted), 64).pixmap(36, 36));
        return;
    }
    m_picture->setText(QString());
    // A path that came with synced data is read only when it names a file
    // of the documents folder, links followed.
    QPixmap pixmap;
    const bool allowed = isDocumentsFile(m_imagePath);
    if (allowed)
        pixmap.load(m_imagePath);
    if (!allowed || pixmap.isNull()) {
        // An empty pixmap clears what an earlier path left in the label. m_imagePath keeps its
        // value, so form() still reports the path.
        m_picture->setPixmap(QPixmap());
        return;
    }
    // Expanding brings the shorter side to 80 and lets the longer one run over; the copy then
    // takes the middle square. A 600 by 400 picture becomes 120 by 80, and 20 pixels are cut from
    // its left and right.
    pixmap = pixmap.scaled(80, 80, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_picture->setPixmap(pixmap.copy((pixmap.width() - 80) / 2, (pixmap.height() - 80) / 2, 80, 80));
}

void ProductFormSheet::takePhoto()
{
    // A desktop has no camera service.
    showAppSnack(this, SnackBar::coloured(LedgioLocalizations::t(m_lang, QStringLiteral("product_form.no_camera")), SnackBar::kFailure));
}

void ProductFormSheet::pickFromGallery()
{
    // The pointer is a parameter of the lambda and not a capture: a coroutine keeps its
    // parameters, while captures would die with the temporary lambda at the end of this statement.
    detached([](QPointer<ProductFormSheet> self) -> QCoro::Task<> {
        const std::optional<QString> picked = co_await FileSelector::get().pickImage();
        // A cancelled choice, or a sheet closed while the chooser was open, ends here before a
        // copy is made.
        if (!picked || !self)
            co_return;
        // The form gets the path of the copy, not of the picked file. This wait can outlast the
        // sheet too, hence the second check below.
        const QString copy = co_await persistPickedPicture(*picked, QStringLiteral("product_img"), QSize(600, 600), 80);
        if (self)
            self->setImagePath(copy);
    }(QPointer<ProductFormSheet>(this)));
}

void ProductFormSheet::scanCode()
{
    // Pointer and language are parameters for the same reason as in pickFromGallery().
    detached([](QPointer<ProductFormSheet> self, QString lang) -> QCoro::Task<> {
        const std::optional<QString> code = co_await BarcodeScannerPage::open(self, lang);
        // Leaving the scanner without a code, or with an empty one, keeps the barcode already
        // typed.
        if (self && code && !code->isEmpty())
            self->m_barcode->setText(*code);
    }(QPointer<ProductFormSheet>(this), m_lang));
}

// Returns true when the rules took the product and the sheet is closing; both false results leave
// the form open with its texts as typed.
bool ProductFormSheet::save()
{
    const auto outcome = ProductFormRules::save(m_items, form(), m_edited, m_lang);
    using Kind = ProductFormRules::Outcome::Kind;
    if (outcome.kind == Kind::Nothing) {
        // No name: said under the name field.
        FieldProblem::show(m_name, LedgioLocalizations::t(m_lang, QStringLiteral("form.name_required")));
        return false;
    }
    if (outcome.kind == Kind::Refused) {
        // The rules give either a finished text or a translation key; the key is used when the
        // text is empty.
        const QString message = outcome.message.isEmpty() ? LedgioLocalizations::t(m_lang, outcome.messageKey)
                                                          : outcome.message;
        // The alert runs detached, so save() returns at once while the alert is still on screen.
        detached(showRefusal(this, m_lang, message, numberField(outcome.field)));
        return false;
    }
    // The callback runs before the route closes, so the sheet still exists while its owner reacts.
    if (m_onSaved)
        m_onSaved();
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

// Language and message are taken by value because the coroutine resumes after the caller's strings
// may be gone. It is static and gets its parent as `context`, so the new-product sheet of the
// purchase order can use the same alert.
QCoro::Task<> ProductFormSheet::showRefusal(QWidget* context, QString lang, QString message, QLineEdit* field)
{
    // Among several number fields the alert names the one refused, and that
    // field takes the focus again once the alert is closed.
    QPointer<QLineEdit> refused(field);
    // The message then reads like "Quantity: " followed by the reason; without a field it stands
    // alone.
    if (field)
        message = field->accessibleName() + QStringLiteral(": ") + message;
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QLatin1String(kRefusalName));
    dialog->setModal(true);
    dialog->setLayoutDirection(lang == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    LedgioTheme::setSheet(dialog, QStringLiteral("QDialog { background: @danger; } QLabel { color: white; }"));
    dialog->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(dialog);
    auto* sign = new QLabel(QStringLiteral("⚠"), dialog);
    sign->setAlignment(Qt::AlignCenter);
    QFont big = sign->font();
    // Scaled from the label's own font, so a 10 point font gives a 25 point sign.
    big.setPointSizeF(big.pointSizeF() * 2.5);
    sign->setFont(big);
    layout->addWidget(sign);
    auto* text = plainLabel(message, dialog, QStringLiteral("refusalText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto* ok = new QPushButton(LedgioLocalizations::t(lang, QStringLiteral("ok")), dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    co_await DialogRunner::run(dialog);
    // The field can go away with its form while the alert is open; the pointer is then null and
    // nothing is focused. Selecting the text lets the next key replace the refused value.
    if (refused) {
        refused->setFocus(Qt::OtherFocusReason);
        refused->selectAll();
    }
}

}  // namespace ledgio
