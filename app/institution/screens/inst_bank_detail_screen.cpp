/*
 * Shows the balance and movements of one account, found by its id, and records new movements on
 * it. A button passes its type to addMovement(), which opens a sheet with two callbacks: one
 * checks the input against the stored account, the other changes the list and hands the result to
 * commit(). A deposit or withdrawal changes one record, a transfer changes two. refresh() reads
 * the account again each time instead of keeping a copy in the screen.
 */
#include "institution/screens/inst_bank_detail_screen.h"

#include "core/detached.h"
#include "core/number_text.h"
#include "core/record_lists.h"
#include "institution/bank_accounts.h"
#include "institution/bank_movement.h"
#include "institution/bank_movement_model.h"
#include "institution/derived_values.h"
#include "institution/inst_data_manager.h"
#include "institution/inst_fields.h"
#include "institution/screens/bank_movement_sheet.h"
#include "institution/screens/list_save.h"
#include "kit/desktop_layout.h"
#include "kit/navigator.h"
#include "kit/page_title_bar.h"
#include "kit/record_row_delegate.h"
#include "kit/record_table_view.h"
#include "kit/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgio {

namespace {

QString word()
{
    return QString::fromLatin1(InstitutionDataManager::kBanks);
}

// The type words travel through the callback given to build() into addMovement(), where "transfer"
// selects the save on two accounts and the other words the save on one. A changed word has to be
// changed there too.
constexpr InstDetailScreen::Action kActions[] = {
        {"deposit", "deposit", "＋", ColourRole::SuccessText},
        {"withdraw", "withdraw", "－", ColourRole::DangerText},
        {"transfer", "transfer", "⇄", ColourRole::PrimaryDeep},
};

}  // namespace

InstBankDetailScreen::InstBankDetailScreen(RecordLists& lists, std::string accountId, QString language,
                                           QString currency, std::function<void()> onChanged, QWidget* parent)
    : InstDetailScreen(lists, word(), std::move(accountId), std::move(language), std::move(currency),
                       std::move(onChanged), parent)
{
    // The model has to exist before build(), which receives it, and before refresh(), which fills
    // it.
    m_model = new BankMovementModel(m_language, m_currency, this);
    build({QStringLiteral("instBankDetailScreen"), "account_balance", {}, kActions,
           [this](const QString& type) { addMovement(type); }, m_model, BankMovementModel::AmountColumn, 130,
           BankMovementModel::GlyphColumn, QStringLiteral("movementRows"), "banks.movements", "no_movements"});
    refresh();
}

// When the account is no longer in the list this returns early, and the figures already on the
// page stay as they are.
void InstBankDetailScreen::refresh()
{
    const std::optional<Record> account = current();
    if (!account)
        return;
    const double balance = bankBalance(*account);
    // The model takes the account before its row count is read below. The balance turns to the
    // danger colour only under zero: -0.01 has it, 0.0 does not.
    m_model->setAccount(*account);
    showBalance(balance, balance < 0.0 ? LedgioTheme::rgb(ColourRole::DangerText) : LedgioTheme::rgb(ColourRole::PrimaryDeep), m_model->rowCount());
}

void InstBankDetailScreen::addMovement(const QString& type)
{
    const std::optional<Record> account = m_lists.find(word(), m_id);
    if (!account)
        return;
    // The accounts a transfer may go to, as pairs of id and name, gathered when the sheet opens.
    // The list can change before Save, so the save looks the target up again.
    QList<QPair<QString, QString>> targets;
    for (const Record& other : BankAccounts::transferTargets(m_lists.list(word()), *account))
        targets.append({inst::text(other, "id"), inst::text(other, "name")});
    QPointer<InstBankDetailScreen> self(this);
    const QString language = m_language;
    const QString currency = m_currency;
    // The callbacks hold their own copy of the id and reach the screen only through the QPointer.
    const std::string id = m_id;
    // The checks read the account as it stands when Save is pressed.
    BankMovementSheet::Check check = [self, id, type](std::optional<double> amount, const QString& target) {
        // If the screen or the account is gone there is no record to check, and the answer is
        // NoAmount.
        const std::optional<Record> now = self ? self->m_lists.find(word(), id) : std::nullopt;
        return now ? BankAccounts::check(*now, type, amount, target) : BankAccounts::Problem::NoAmount;
    };
    BankMovementSheet::Save save = [self, id, type](double amount, QString note, QString target) {
        bool ok = false;
        if (self) {
            RecordLists& lists = self->m_lists;
            // Taken once, so that both entries of a transfer carry the same time.
            const QString date = toQString(Clock::now().toIso());
            const QString own = toQString(id);
            if (type != QLatin1String("transfer")) {
                ok = lists.update(word(), id, [&](Record& account) {
                    BankAccounts::record(account, type, amount, note, date);
                });
            } else if (lists.find(word(), toStd(target))) {
                // Both entries change the list before it is saved: one save
                // writes them together or not at all.
                ok = lists.update(word(), id, [&](Record& account) {
                    BankAccounts::record(account, QString::fromLatin1(BankMovement::kTransferOut), amount, note, date,
                                         target);
                });
                // The target gets its entry only if the first update succeeded. For 50 sent from A
                // to B, A records a transfer out of 50 naming B, and B a transfer in of 50 naming
                // A. A target that is no longer in the list leaves ok false without changing
                // either account.
                ok = ok && lists.update(word(), toStd(target), [&](Record& account) {
                    BankAccounts::record(account, QString::fromLatin1(BankMovement::kTransferIn), amount, note, date,
                                         own);
                });
            }
        }
        return commit(self, ok);
    };
    // The builder captures by value, so the sheet gets its texts, targets and callbacks without
    // needing this method's locals.
    showAdaptiveSheet(this, [=](QWidget* sheet) -> QWidget* {
        return new BankMovementSheet(language, type, currency, targets, check, save, sheet);
    });
}

}  // namespace ledgio
