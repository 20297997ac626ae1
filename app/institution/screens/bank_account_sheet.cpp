/*
 * Builds the form for one bank account and hands its checked values to the caller's save. The
 * constructor fills the name, type and opening balance; save() turns them into a form and starts
 * saveRun(), which waits for the caller's coroutine and closes the sheet. m_saving stays raised
 * after the first accepted attempt, so later calls to save() return false.
 */
#include "institution/screens/bank_account_sheet.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "institution/inst_fields.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "l10n/app_localizations.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

BankAccountSheet::BankAccountSheet(const QString& language, const QString& currency, const QString& heading,
                                   const Record* start, std::function<QCoro::Task<>(BankAccounts::Form)> onSave,
                                   QWidget* parent)
    : FormSheet(language, heading, parent), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("bankAccountSheet"));
    const auto t = [&language](const QString& key) { return LedgioLocalizations::t(language, key); };
    m_name = new QLineEdit(start ? inst::text(*start, "name") : QString(), this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("typeChoice"));
    for (const QString& type : BankAccounts::types())
        m_type->addItem(t(QStringLiteral("account_type_") + type), type);
    // findData() looks for the type's key, not its translated label; a new account starts on
    // "bank".
    m_type->setCurrentIndex(
            m_type->findData(start ? BankAccounts::typeOf(*start) : QStringLiteral("bank")));
    m_opening = new QLineEdit(BankAccounts::openingFieldText(start), this);
    m_opening->setObjectName(QStringLiteral("openingField"));
    m_opening->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_opening);

    const QString openingLabel = QStringLiteral("%1 (%2)").arg(t(QStringLiteral("opening_balance")), currency);
    m_name->setAccessibleName(t(QStringLiteral("account_name")));
    m_type->setAccessibleName(t(QStringLiteral("account_type")));
    m_opening->setAccessibleName(openingLabel);
    form()->addRow(t(QStringLiteral("account_name")), FieldProblem::wrap(m_name));
    form()->addRow(t(QStringLiteral("account_type")), m_type);
    form()->addRow(openingLabel, FieldProblem::wrap(m_opening));
    watchNumber(m_opening, NumberField::Amount);
    saveOnReturn(m_name);
    saveOnReturn(m_opening);
    setFieldOrder({m_name, m_type, m_opening});
    m_name->setFocus();
}

bool BankAccountSheet::save()
{
    if (m_saving)
        return false;
    if (m_name->text().isEmpty()) {
        FieldProblem::show(m_name, LedgioLocalizations::t(language(), QStringLiteral("banks.name_required")));
        return false;
    }
    const std::optional<double> opening = BankAccounts::readOpening(m_opening->text());
    if (!opening) {
        // The text is read a second time only to learn which problem to name.
        FieldProblem::show(m_opening, numberProblemText(readTypedNumber(m_opening->text()).problem, language()));
        return false;
    }
    // Raised after the checks, so a refused attempt can be corrected and tried again, and before
    // the coroutine starts, so a repeated Return finds it set.
    m_saving = true;
    detached(saveRun(BankAccounts::Form{m_name->text(), m_type->currentData().toString(), *opening}));
    return true;
}

QCoro::Task<> BankAccountSheet::saveRun(BankAccounts::Form form)
{
    // The sheet may be destroyed while the save is awaited; this pointer then reads null and
    // closing is skipped.
    QPointer<BankAccountSheet> self(this);
    saveButton()->setEnabled(false);
    cancelButton()->setEnabled(false);
    saveButton()->setText(LedgioLocalizations::t(language(), QStringLiteral("banks.saving")));
    // The form is a by-value parameter, so it lives in the coroutine's frame and no longer depends
    // on the fields when it is handed over.
    if (m_onSave)
        co_await m_onSave(std::move(form));
    if (self)
        Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
