/*
 * Collects the note, amount and category of one expense and hands the finished record to the
 * caller's callback. The constructor builds the fields and marks each category chip with its
 * untranslated key, which chooseCategory() and category() work with. save() checks the note, then
 * the amount, and stops at the first problem; once both pass it locks itself, delivers the record
 * and closes the sheet.
 */
#include "institution/screens/inst_expense_sheet.h"

#include "institution/inst_period_report.h"
#include "kit/choice_chips.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ledgio {

InstExpenseSheet::InstExpenseSheet(const QString& language, const QString& currency,
                                   std::function<void(Record)> onSave, QWidget* parent)
    : FormSheet(language, LedgioLocalizations::t(language, QStringLiteral("add_expense")), parent),
      m_onSave(std::move(onSave))
{
    // Captures the language by reference, which is enough because the lambda is used only while
    // the constructor runs.
    const auto t = [&language](const QString& key) { return LedgioLocalizations::t(language, key); };
    setAccent(LedgioTheme::colour(ColourRole::Danger));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_amount);
    auto* chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("categoryChips"));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    m_categories = ChoiceChips::group(chips);
    // Collects the keyboard order: note, amount, then the chips in the order in which they are
    // made.
    QList<QWidget*> order{m_title, m_amount};
    for (const QString& key : InstPeriodReport::categories()) {
        ChoiceButton* chip = ChoiceChips::make(t(key), LedgioTheme::colour(ColourRole::Danger), m_categories, chips);
        chip->setObjectName(QStringLiteral("category_") + key);
        chip->setProperty("category", key);
        // The starting choice matches the fallback in category(), so change the two together.
        chip->setChecked(key == QLatin1String("rent"));
        chipRow->addWidget(chip);
        order << chip;
    }
    chipRow->addStretch();

    const QString amountLabel = QStringLiteral("%1 (%2)").arg(t(QStringLiteral("amount")), currency);
    m_title->setAccessibleName(t(QStringLiteral("note")));
    m_amount->setAccessibleName(amountLabel);
    form()->addRow(t(QStringLiteral("note")), FieldProblem::wrap(m_title));
    form()->addRow(amountLabel, FieldProblem::wrap(m_amount));
    watchNumber(m_amount, NumberField::NonNegative, NumberFields::Blank::Refused);
    form()->addRow(t(QStringLiteral("category")), chips);
    setFieldOrder(order);
    saveOnReturn(m_title);
    saveOnReturn(m_amount);
    m_title->setFocus();
}

// Compares the stored keys, not the chip texts, which depend on the language.
void InstExpenseSheet::chooseCategory(const QString& key)
{
    for (QAbstractButton* chip : m_categories->buttons())
        chip->setChecked(chip->property("category").toString() == key);
}

QString InstExpenseSheet::category() const
{
    QAbstractButton* chosen = m_categories->checkedButton();
    return chosen ? chosen->property("category").toString() : QStringLiteral("rent");
}

// Returning false leaves the sheet open for another try; true means that the record was handed
// over and the close was requested.
bool InstExpenseSheet::save()
{
    // One save per sheet, however often Save is pressed before it closes.
    if (m_saved)
        return false;
    // The text is not trimmed, so a single space counts as a note.
    if (m_title->text().isEmpty()) {
        FieldProblem::show(m_title, LedgioLocalizations::t(language(), QStringLiteral("inst_expenses.note_required")));
        return false;
    }
    // An empty amount is no amount: nothing is stored and the line under
    // the field says why.
    const NumberProblem problem = readTypedNumber(m_amount->text(), NumberField::NonNegative).problem;
    // Uses the same NonNegative rule as the live check set up in the constructor: 0 is accepted,
    // while -5 or an empty field is refused.
    if (problem != NumberProblem::None) {
        FieldProblem::show(m_amount, numberProblemText(problem, language()));
        return false;
    }
    // Set after the checks, so a refused attempt can be repeated, and before the callback, so a
    // second press during it does not deliver the expense twice.
    m_saved = true;
    saveButton()->setEnabled(false);
    if (m_onSave)
        m_onSave(InstPeriodReport::newExpense(m_title->text(), m_amount->text(), category(), Clock::now()));
    // The route closes after the callback has run, with true as its result to mark a saved sheet.
    Navigator::closeRoute(this, QVariant(true));
    return true;
}

}  // namespace ledgio
