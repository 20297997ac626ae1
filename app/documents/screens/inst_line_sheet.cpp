/*
 * Edits one line of a document in a sheet that takes one of two shapes, fixed by the kind of the
 * line: a product line with a list to pick from, or a free line with a description and unit chips.
 * save() gathers the inputs, has them checked by InstDocumentDraft and hands the finished line to
 * the caller's callback before closing. The sheet stores nothing itself.
 */
#include "documents/screens/inst_line_sheet.h"

#include "documents/inst_document_draft.h"
#include "documents/inst_texts.h"
#include "core/number_text.h"
#include "kit/field_problem.h"
#include "kit/choice_chips.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ledgio {

InstLineSheet::InstLineSheet(const QString& language, const QString& currency, std::optional<InstDocLine> line,
                             std::vector<InstProduct> products, std::function<void(InstDocLine)> onSaved, QWidget* parent)
    : FormSheet(language, itr(language, line ? QStringLiteral("edit") : QStringLiteral("add_line")), parent),
      m_line(line.value_or(InstDocLine{})),
      m_products(std::move(products)),
      m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("instLineSheet"));
    m_isProduct = m_line.kind == "product";
    m_productId = m_line.productId;
    m_unit = m_line.unit;

    m_description = new QLineEdit(QString::fromStdString(m_line.description), this);
    m_description->setObjectName(QStringLiteral("lineDescription"));
    if (m_isProduct) {
        m_product = new QComboBox(this);
        m_product->setObjectName(QStringLiteral("lineProduct"));
        // The blank first row stands for no product chosen.
        m_product->addItem(QString(), QString());
        for (const auto& product : m_products)
            m_product->addItem(QString::fromStdString(product.name) + QStringLiteral(" — ") + shownMoney(product.sellPrice, currency),
                               QString::fromStdString(product.id));
        // findData() gives -1 for a product that is not in the list; the blank row 0 is shown
        // then.
        m_product->setCurrentIndex(m_productId ? std::max(0, m_product->findData(QString::fromStdString(*m_productId))) : 0);
        // activated fires only for a choice made by the user, not for an index set in code. The
        // handler uses m_price, which is created further down but exists by the time anyone can
        // choose.
        connect(m_product, &QComboBox::activated, this, [this](int index) {
            const std::string id = m_product->itemData(index).toString().toStdString();
            for (const auto& product : m_products) {
                if (product.id != id)
                    continue;
                m_productId = id;
                m_description->setText(QString::fromStdString(product.name));
                m_unit = product.unit;
                // A price already entered stays: with "250" in the field the pick leaves it, while
                // a blank or "0" takes the product's price. Text that cannot be read has no value,
                // so it does not equal 0.0 and stays too.
                if (m_price->text().trimmed().isEmpty()
                    || readTypedNumber(m_price->text(), NumberField::NonNegative).value == 0.0)
                    m_price->setText(InstDocumentDraft::fieldText(product.sellPrice));
            }
        });
        form()->addRow(itr(language, QStringLiteral("pick_product")), m_product);
        // Hidden but still used: save() takes the description from it, and a pick fills it with
        // the product's name.
        m_description->hide();
    } else {
        form()->addRow(itr(language, QStringLiteral("description")), m_description);
    }
    m_qty = new QLineEdit(InstDocumentDraft::fieldText(m_line.qty), this);
    m_qty->setObjectName(QStringLiteral("lineQty"));
    m_price = new QLineEdit(InstDocumentDraft::fieldText(m_line.unitPrice), this);
    m_price->setObjectName(QStringLiteral("linePrice"));
    for (QLineEdit* field : {m_qty, m_price}) {
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        selectAllOnClick(field);
        saveOnReturn(field);
    }
    m_qty->setAccessibleName(itr(language, QStringLiteral("qty_short")));
    m_price->setAccessibleName(itr(language, QStringLiteral("unit_price")));
    form()->addRow(itr(language, QStringLiteral("qty_short")), FieldProblem::wrap(m_qty));
    form()->addRow(itr(language, QStringLiteral("unit_price")), FieldProblem::wrap(m_price));
    watchNumber(m_qty, NumberField::NonNegative);
    watchNumber(m_price, NumberField::NonNegative);
    if (!m_isProduct) {
        auto* chips = new QWidget(this);
        chips->setAccessibleName(itr(language, QStringLiteral("unit")));
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        QButtonGroup* group = ChoiceChips::group(chips);
        for (const char* key : {"unit_piece", "unit_hour", "unit_day", "unit_lump"}) {
            ChoiceButton* chip = ChoiceChips::make(itr(language, QString::fromLatin1(key)), LedgioTheme::colour(ColourRole::Primary),
                                                   group, chips);
            chip->setObjectName(QStringLiteral("chip_") + QString::fromLatin1(key));
            // The unit is kept as the translated label, not as a key, so a chip starts checked
            // only when m_unit equals its text in this language. Otherwise m_unit stays as it came
            // until a chip is chosen.
            chip->setChecked(chip->text().toStdString() == m_unit);
            // Chosen by a click, a key or a screen reader alike.
            connect(chip, &QAbstractButton::toggled, this, [this, chip](bool on) {
                // A chip being switched off fires toggled as well and must not overwrite the unit
                // of the one switched on.
                if (on)
                    m_unit = chip->text().toStdString();
            });
            m_chips << chip;
            row->addWidget(chip);
        }
        row->addStretch();
        form()->addRow(itr(language, QStringLiteral("unit")), chips);
        saveOnReturn(m_description);
    }
    m_error = plainLabel(QString(), this, QStringLiteral("lineError"));
    LedgioTheme::setSheet(m_error, QStringLiteral("color: @dangerText;"));
    m_error->hide();
    form()->addRow(m_error);
    // The sheet's reason speaks of what Save found: it goes once the fields change.
    for (QLineEdit* field : {m_description, m_qty, m_price}) {
        if (field)
            connect(field, &QLineEdit::textEdited, m_error, &QWidget::hide);
    }
    setFieldOrder({m_isProduct ? static_cast<QWidget*>(m_product) : m_description, m_qty, m_price});
}

// The check owns its copy of the document, so it judges the quantity and price as they now read
// against the document as it was at this call.
void InstLineSheet::checkTotals(InstDocument document, std::optional<std::size_t> replaced)
{
    watchMade(m_price, [this, document = std::move(document), replaced] {
        return InstDocumentDraft::madeProblem(document, replaced, m_qty->text(), m_price->text());
    });
}

QString InstLineSheet::errorText() const
{
    // isVisible() is false as long as the sheet itself is not on screen, so isHidden() decides:
    // the text is given whenever the label has not been hidden.
    return m_error->isVisible() || !m_error->isHidden() ? m_error->text() : QString();
}

// Returns true once the line was handed over and the route told to close. A problem is shown in
// the sheet instead, which stays open with its inputs, and m_onSaved is not called.
bool InstLineSheet::save()
{
    InstDocumentDraft::LineInput input{m_isProduct, m_productId, m_description->text(), m_qty->text(), m_price->text(), m_unit};
    if (const auto problem = InstDocumentDraft::lineProblem(input)) {
        m_error->setText(itr(language(), *problem));
        m_error->show();
        return false;
    }
    if (m_onSaved)
        m_onSaved(InstDocumentDraft::lineOf(input));
    Navigator::closeRoute(this, true);
    return true;
}

}  // namespace ledgio
