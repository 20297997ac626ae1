/*
 * Lets the user enter or edit one product and writes it through the inventory service. The
 * constructor builds the fields and fills them from InstProductRules, which also judges the input
 * and turns it into a product, so the sheet itself holds no rules about values. save checks the
 * input, blocks a second save and starts store, a coroutine that waits for the write. Only store
 * closes the sheet, after a write that succeeded; a failure leaves it open with the typed text and
 * the reason.
 */
#include "documents/screens/inst_product_sheet.h"

#include "core/date_time.h"
#include "core/detached.h"
#include "documents/inst_inventory_service.h"
#include "documents/inst_texts.h"
#include "kit/navigator.h"
#include "kit/snack.h"
#include "kit/theme.h"
#include "kit/plain_label.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace ledgio {

InstProductSheet::InstProductSheet(const QString& language, const QString& currency,
                                   std::optional<InstProduct> existing, std::vector<InstProduct> loaded,
                                   std::string actor, std::function<void()> onSaved, QWidget* parent)
    : FormSheet(language, itr(language, existing ? QStringLiteral("edit_product") : QStringLiteral("add_product")),
                parent),
      m_existing(std::move(existing)),
      m_loaded(std::move(loaded)),
      m_actor(std::move(actor)),
      m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("instProductSheet"));
    setMinimumWidth(520);
    const auto text = [&language](const char* key) { return itr(language, QString::fromLatin1(key)); };
    // Makes a plain text field whose Return key saves the sheet. The key's text serves as
    // placeholder for now and as the accessible name for good.
    const auto line = [this, &text](const char* key, const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        field->setPlaceholderText(text(key));
        field->setAccessibleName(text(key));
        saveOnReturn(field);
        return field;
    };
    m_name = line("product_name", "productName");
    m_code = line("product_code", "productCode");
    m_category = line("category", "productCategory");
    m_buy = numberField("productBuy");
    m_sell = numberField("productSell");
    const QString priceSuffix = QStringLiteral(" (") + currency + QLatin1Char(')');
    // The placeholder carries the label together with the currency until the grid is laid out,
    // where it is read back as the visible label.
    m_buy->setPlaceholderText(text("buy_price") + priceSuffix);
    m_buy->setAccessibleName(m_buy->placeholderText());
    m_sell->setPlaceholderText(text("sell_price") + priceSuffix);
    m_sell->setAccessibleName(m_sell->placeholderText());
    m_qty = numberField("productQty");
    m_qty->setPlaceholderText(text("quantity"));
    m_qty->setAccessibleName(text("quantity"));
    m_unit = line("unit", "productUnit");
    m_minQty = numberField("productMinQty");
    m_minQty->setPlaceholderText(text("low_stock_threshold"));
    m_minQty->setAccessibleName(text("low_stock_threshold"));
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("productNotes"));
    m_notes->setPlaceholderText(text("notes"));
    m_notes->setAccessibleName(text("notes"));
    // Tab moves on from the notes instead of typing a tab character, so the keyboard can leave the
    // field.
    m_notes->setTabChangesFocus(true);
    // The box is kept between one and two lines of text plus 16 pixels: with a line spacing of 20
    // that is 36 to 56.
    m_notes->setMinimumHeight(m_notes->fontMetrics().lineSpacing() + 16);
    m_notes->setMaximumHeight(m_notes->fontMetrics().lineSpacing() * 2 + 16);

    // A null pointer asks for the starting values of a new product; an existing one gives its own
    // values as text.
    const InstProductRules::Input start = InstProductRules::inputOf(m_existing ? &*m_existing : nullptr);
    m_name->setText(start.name);
    m_code->setText(start.code);
    m_category->setText(start.category);
    m_unit->setText(start.unit);
    m_buy->setText(start.buy);
    m_sell->setText(start.sell);
    m_qty->setText(start.qty);
    m_minQty->setText(start.minQty);
    m_notes->setPlainText(start.notes);

    auto* hint = plainLabel(text("low_stock_threshold_hint"), this);
    wrapWithin(hint);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint->setFont(small);
    LedgioTheme::setSheet(hint, QStringLiteral("color: @mutedText;"));
    m_error = plainLabel(QString(), this, QStringLiteral("productError"));
    wrapWithin(m_error);
    LedgioTheme::setSheet(m_error, QStringLiteral("color: @dangerText;"));
    m_error->hide();

    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Moves a field into the grid's widget and sets it there under its label, one row high and as
    // many columns wide as the span says.
    const auto place = [&](QWidget* field, int row, int column, int span, const QString& label) {
        field->setParent(fields);
        grid->addWidget(labelled(label, field), row, column, 1, span);
    };
    place(m_name, 0, 0, 2, text("product_name"));
    place(m_code, 0, 2, 1, text("product_code"));
    place(m_category, 1, 0, 2, text("category"));
    place(m_unit, 1, 2, 1, text("unit"));
    // The price labels are taken from the placeholders, so this has to run before the loop below
    // clears them.
    place(m_buy, 2, 0, 2, m_buy->placeholderText());
    place(m_sell, 2, 2, 1, m_sell->placeholderText());
    place(m_qty, 3, 0, 2, text("quantity"));
    place(m_minQty, 3, 2, 1, text("low_stock_threshold"));
    for (QLineEdit* field : {m_buy, m_sell, m_qty, m_minQty})
        watchNumber(field, NumberField::NonNegative);
    hint->setParent(fields);
    grid->addWidget(hint, 4, 0, 1, 3);
    m_notes->setParent(fields);
    grid->addWidget(m_notes, 5, 0, 1, 3);
    // The first two columns weigh 1 each and the third weighs 2. A field spanning the first two
    // therefore gets about the same width as the one beside it.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    // The labels above say what each field is for.
    for (QLineEdit* field : {m_name, m_code, m_category, m_unit, m_buy, m_sell, m_qty, m_minQty})
        field->setPlaceholderText(QString());
    form()->addRow(fields);
    form()->addRow(m_error);
    // The order follows the grid row by row from its start, with the notes last. A field moved in
    // the grid has to be moved here too.
    setFieldOrder({m_name, m_code, m_category, m_unit, m_buy, m_sell, m_qty, m_minQty, m_notes});
}

// The validator accepts digits with at most one mark, so "12", "12." and ".5" can be typed while a
// minus sign, a letter or a second mark cannot. An empty field passes as well, which leaves the
// verdict on blanks to the rules applied in save.
QLineEdit* InstProductSheet::numberField(const char* objectName)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1String(objectName));
    // Digits of any script people type here, and one decimal mark.
    field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("^[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]*([.,\\x{066B}][0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]*)?$")),
            field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setLayoutDirection(Qt::LeftToRight);
    selectAllOnClick(field);
    saveOnReturn(field);
    return field;
}

// Visibility in Qt depends on the parents too, so this is empty not only when there is no error
// but also while the sheet itself is not on screen.
QString InstProductSheet::errorText() const
{
    return m_error->isVisible() ? m_error->text() : QString();
}

bool InstProductSheet::save()
{
    // Return in a field can call save again while a write is under way, and the disabled button
    // alone would not stop that.
    if (m_saving)
        return false;
    // The values are matched by position and are all text, so two swapped fields would still
    // compile and end up in the wrong place.
    const InstProductRules::Input input{m_name->text(), m_code->text(),   m_category->text(),
                                        m_unit->text(), m_buy->text(),    m_sell->text(),
                                        m_qty->text(),  m_minQty->text(), m_notes->toPlainText()};
    // The check runs against the products loaded when the sheet was made. An edited product passes
    // its own id along, and a new one passes none. What comes back is a text key, empty when there
    // is nothing to refuse.
    const QString refusal = InstProductRules::refusalOf(
            input, m_loaded, m_existing ? std::optional<std::string>(m_existing->id) : std::nullopt);
    if (!refusal.isEmpty()) {
        m_error->setText(itr(language(), refusal));
        m_error->show();
        return false;
    }
    m_error->hide();
    InstProduct base;
    // Editing starts from the stored product, so its id and creation time are carried into the
    // rules along with the new input.
    if (m_existing) {
        base = *m_existing;
    } else {
        // The product is created when Save is pressed, whenever the store
        // gets to write it.
        const DateTime now = Clock::now();
        // The id is the clock reading in microseconds, written as digits. It shares that one
        // reading with createdAt, so the two describe the same moment.
        base.id = std::to_string(now.microsSinceEpoch());
        base.createdAt = now.toIso();
    }
    // The flag and the button are set before the coroutine starts, so no second save can slip in
    // before the write is under way.
    m_saving = true;
    saveButton()->setEnabled(false);
    detached(store(InstProductRules::applied(std::move(base), input)));
    // Nothing has been written yet at this point, so the answer is false even when all goes well;
    // store closes the sheet later.
    return false;
}

QCoro::Task<> InstProductSheet::store(InstProduct product)
{
    // The sheet can be closed and destroyed during the write. After the wait nothing of it may be
    // touched until this pointer has been checked; the write itself does not depend on it.
    QPointer<InstProductSheet> self(this);
    // The actor is passed on only for an edit; a new product goes in without one.
    const std::optional<std::string> actor = m_existing ? std::optional<std::string>(m_actor) : std::nullopt;
    const ServiceOutcome<> write = co_await InstInventoryService::instance().upsert(std::move(product), actor);
    if (!self)
        co_return;
    // Saving is allowed again before the outcome is looked at, so a failed write can be tried once
    // more from the same sheet.
    m_saving = false;
    saveButton()->setEnabled(true);
    if (write.ok()) {
        if (m_onSaved)
            m_onSaved();
        Navigator::closeRoute(this, QVariant(true));
        co_return;
    }
    // A store that cannot be read has a message of its own, and the other failures share a general
    // one. The text appears both inside the sheet and as a snack on the window.
    const QString message = itr(language(), write.failure == ServiceFailure::Unreadable ? QStringLiteral("not_saved")
                                                                                          : QStringLiteral("save_failed"));
    m_error->setText(message);
    m_error->show();
    showAppSnack(window(), SnackBar::coloured(message, SnackBar::kFailure));
}

}  // namespace ledgio
