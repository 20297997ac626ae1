/*
 * Builds the form for one asset, checks what was typed and runs the save that the caller passed
 * in. The constructor fills the fields from the start record or from defaults; the purchase day is
 * kept in m_date, apart from the button that shows it, and changes through the date picker. save()
 * reads the fields into a form and starts saveRun(), which waits for the caller's work and then
 * closes the sheet. m_saving is raised once and not lowered, so one sheet hands over at most one
 * form.
 */
#include "institution/screens/asset_sheet.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "institution/screens/day_field.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/unsaved_input.h"
#include "l10n/app_localizations.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

// The start record is only read here and not kept, so the sheet does not need it afterwards.
AssetSheet::AssetSheet(const QString& language, const QString& currency, const QString& heading,
                       const Record* start, std::function<QCoro::Task<>(AssetRegister::Form)> onSave, QWidget* parent)
    : FormSheet(language, heading, parent), m_onSave(std::move(onSave)),
      m_date(AssetRegister::purchaseDateOf(start, Clock::now()))
{
    setObjectName(QStringLiteral("assetSheet"));
    const auto t = [&language](const QString& key) { return LedgioLocalizations::t(language, key); };
    m_name = new QLineEdit(start ? inst::text(*start, "name") : QString(), this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryChoice"));
    // The category key goes in as the item's data and the translated text as its label; the
    // selection below and save() both work with the key.
    for (const QString& category : AssetRegister::categories())
        m_category->addItem(t(QStringLiteral("asset_cat_") + category), category);
    m_category->setCurrentIndex(
            m_category->findData(start ? AssetRegister::categoryOf(*start) : AssetRegister::defaultCategory()));
    m_cost = new QLineEdit(AssetRegister::costFieldText(start), this);
    m_cost->setObjectName(QStringLiteral("costField"));
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_cost);
    m_life = new QLineEdit(AssetRegister::lifeFieldText(start), this);
    m_life->setObjectName(QStringLiteral("lifeField"));
    m_life->setInputMethodHints(Qt::ImhDigitsOnly);
    selectAllOnClick(m_life);
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { openDatePicker(); });

    const QString costLabel = QStringLiteral("%1 (%2)").arg(t(QStringLiteral("asset_cost")), currency);
    m_name->setAccessibleName(t(QStringLiteral("asset_name")));
    m_category->setAccessibleName(t(QStringLiteral("asset_category")));
    m_cost->setAccessibleName(costLabel);
    m_life->setAccessibleName(t(QStringLiteral("useful_life_years")));
    form()->addRow(t(QStringLiteral("asset_name")), FieldProblem::wrap(m_name));
    form()->addRow(t(QStringLiteral("asset_category")), m_category);
    form()->addRow(costLabel, FieldProblem::wrap(m_cost));
    watchNumber(m_cost, NumberField::NonNegative);
    form()->addRow(t(QStringLiteral("useful_life_years")), FieldProblem::wrap(m_life));
    form()->addRow(QString(), m_dateButton);
    for (QLineEdit* line : {m_name, m_cost, m_life})
        saveOnReturn(line);
    setFieldOrder({m_name, m_category, m_cost, m_life, m_dateButton});
    DayField::show(m_dateButton, t(QStringLiteral("purchase_date")), m_date, language);
    m_name->setFocus();
    // A day picked and not saved is input too.
    UnsavedInput::watch(
            this, [this, opening = m_date] { return !(m_date == opening); }, UnsavedInput::discardQuestion(language));
}

QDialog* AssetSheet::openDatePicker()
{
    QPointer<AssetSheet> self(this);
    const QString label = LedgioLocalizations::t(language(), QStringLiteral("purchase_date"));
    // The sheet may be gone by the time a day is picked, so the callback goes through the guarded
    // pointer and carries its own copy of the label.
    return DayField::open(this, label, m_date, true, language(), [self, label](const DateTime& day) {
        if (!self)
            return;
        // The day and the button's text change together, because save() takes the day from m_date
        // and not from the button.
        self->m_date = day;
        DayField::show(self->m_dateButton, label, day, self->language());
    });
}

bool AssetSheet::save()
{
    if (m_saving)
        return false;
    // The checks run from top to bottom and stop at the first failure, so one attempt reports one
    // problem.
    if (m_name->text().isEmpty()) {
        FieldProblem::show(m_name, LedgioLocalizations::t(language(), QStringLiteral("assets.name_required")));
        return false;
    }
    const std::optional<double> cost = AssetRegister::readCost(m_cost->text());
    if (!cost) {
        FieldProblem::show(m_cost, numberProblemText(readTypedNumber(m_cost->text()).problem, language()));
        m_cost->setFocus();
        return false;
    }
    const std::optional<int> life = AssetRegister::readLife(m_life->text());
    if (!life) {
        // readLife() can refuse a text that reads as a whole number without a problem; that case
        // is shown as too large.
        const NumberProblem problem = readTypedWholeNumber(m_life->text()).problem;
        FieldProblem::show(m_life, numberProblemText(problem == NumberProblem::None ? NumberProblem::TooLarge : problem,
                                                     language()));
        return false;
    }
    // Raised before the coroutine starts, so a second press or Return during the save is turned
    // away at the top.
    m_saving = true;
    detached(saveRun(AssetRegister::Form{m_name->text(), m_category->currentData().toString(), *cost, *life, m_date}));
    // True means that the save has started, not that it has ended; the sheet closes later, in
    // saveRun().
    return true;
}

QCoro::Task<> AssetSheet::saveRun(AssetRegister::Form form)
{
    // Taken before the await, during which the sheet can be destroyed; closing is then skipped.
    QPointer<AssetSheet> self(this);
    saveButton()->setEnabled(false);
    cancelButton()->setEnabled(false);
    saveButton()->setText(LedgioLocalizations::t(language(), QStringLiteral("assets.saving")));
    // Without a callback nothing is awaited and the sheet closes at once.
    if (m_onSave)
        co_await m_onSave(std::move(form));
    if (self)
        Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
