/*
 * Builds the form for one account movement, checks it and runs its save. The constructor lays out
 * the fields by the movement type, save() reads them and puts them to the check callback, and a
 * refusal is shown in the sheet, which stays open. An accepted movement goes to saveRun(), a
 * coroutine that locks the buttons, waits for the save callback and closes the route. The m_saving
 * flag is set before that coroutine starts and is not cleared again, so one sheet saves at most
 * once.
 */
#include "institution/screens/bank_movement_sheet.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "institution/screens/inst_screen_kit.h"
#include "kit/field_problem.h"
#include "kit/navigator.h"
#include "kit/plain_label.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace ledgio {

namespace {

// Types other than deposit and withdraw, transfer among them, fall through to the primary colour.
QColor colorOf(const QString& type)
{
    if (type == QLatin1String("deposit"))
        return LedgioTheme::colour(ColourRole::SuccessText);
    if (type == QLatin1String("withdraw"))
        return LedgioTheme::colour(ColourRole::DangerText);
    return LedgioTheme::colour(ColourRole::PrimaryDeep);
}

}  // namespace

// The type does double duty: it is the localization key of the heading, and it picks the accent
// and the fields.
BankMovementSheet::BankMovementSheet(const QString& language, const QString& type, const QString& currency,
                                     const QList<QPair<QString, QString>>& targets, Check check, Save onSave,
                                     QWidget* parent)
    : FormSheet(language, LedgioLocalizations::t(language, type), parent), m_type(type), m_check(std::move(check)),
      m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("bankMovementSheet"));
    setAccent(colorOf(type));
    const auto t = [&language](const char* key) { return LedgioLocalizations::t(language, QString::fromLatin1(key)); };
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    selectAllOnClick(m_amount);
    const QString amountLabel = QStringLiteral("%1 (%2)").arg(t("amount"), currency);
    m_amount->setAccessibleName(amountLabel);
    form()->addRow(amountLabel, FieldProblem::wrap(m_amount));
    watchNumber(m_amount, NumberField::NonNegative);
    if (type == QLatin1String("transfer")) {
        m_target = new QComboBox(this);
        m_target->setObjectName(QStringLiteral("targetChoice"));
        m_target->setAccessibleName(t("transfer_to"));
        // The shown name is stripped of bidi controls, while the id travels untouched as the
        // item's data, which is what save() reads.
        for (const auto& [id, name] : targets)
            m_target->addItem(withoutBidiControls(name), id);
        m_target->setPlaceholderText(QStringLiteral("—"));
        m_target->setCurrentIndex(-1);  // nothing chosen at first
        form()->addRow(t("transfer_to"), m_target);
    }
    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setAccessibleName(t("note"));
    form()->addRow(t("note"), m_note);
    m_error = plainLabel(QString(), this, QStringLiteral("errorLine"));
    m_error->setAlignment(Qt::AlignCenter);
    wrapWithin(m_error);
    LedgioTheme::setSheet(m_error, QStringLiteral("color: @dangerText;"));
    m_error->hide();
    form()->addRow(m_error);
    saveOnReturn(m_amount);
    saveOnReturn(m_note);
    if (m_target)
        setFieldOrder({m_amount, m_target, m_note});
    else
        setFieldOrder({m_amount, m_note});
    m_amount->setFocus();
}

QString BankMovementSheet::errorText() const
{
    // isHidden() tells of the label's own flag, so this also works while the sheet itself is not
    // on screen, where isVisible() would be false.
    return m_error->isHidden() ? QString() : m_error->text();
}

bool BankMovementSheet::save()
{
    if (m_saving)
        return false;
    const std::optional<double> amount = BankAccounts::readAmount(m_amount->text());
    // With nothing chosen, currentData() is an invalid QVariant and the target becomes an empty
    // string, the same as for a deposit or a withdrawal. The check decides what that means.
    const QString target = m_target ? m_target->currentData().toString() : QString();
    const BankAccounts::Problem problem = m_check ? m_check(amount, target) : BankAccounts::Problem::None;
    switch (problem) {
    case BankAccounts::Problem::NoAmount: {
        FieldProblem::show(m_amount, inst::amountProblem(m_amount->text(), language()));
        return false;
    }
    case BankAccounts::Problem::ExceedsBalance:
    case BankAccounts::Problem::SameAccount:
        m_error->setText(LedgioLocalizations::t(language(), problem == BankAccounts::Problem::ExceedsBalance
                                                                    ? QStringLiteral("withdraw_exceeds")
                                                                    : QStringLiteral("same_account_transfer")));
        m_error->show();
        return false;
    case BankAccounts::Problem::None:
        break;
    }
    // Set before the coroutine starts, so that a second Return or click meets the guard at the top
    // while the first save still runs.
    m_saving = true;
    detached(saveRun(*amount, m_note->text(), target));
    return true;
}

// The arguments are taken by value because the coroutine can outlive the call in save(), whose
// local strings are gone by the time it resumes.
QCoro::Task<> BankMovementSheet::saveRun(double amount, QString note, QString targetId)
{
    // The sheet may be destroyed during the wait, so after it the sheet is reached only through
    // this pointer.
    QPointer<BankMovementSheet> self(this);
    saveButton()->setEnabled(false);
    cancelButton()->setEnabled(false);
    saveButton()->setText(LedgioLocalizations::t(language(), QStringLiteral("banks.saving")));
    if (m_onSave)
        co_await m_onSave(amount, std::move(note), std::move(targetId));
    if (self)
        Navigator::closeRoute(self, QVariant(true));
}

}  // namespace ledgio
