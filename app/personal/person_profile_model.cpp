/*
 * Works out what a person's profile shows from one snapshot of the debt book: sums, a dated
 * timeline, the debts to bring forward, and the wording and colour of the net balance. No function
 * here keeps state. Those given a snapshot start from data.debtsWith(personId), so that call
 * decides which debts count for all of them. A debt whose type is not "owe" is handled as lent.
 */
#include "personal/person_profile_model.h"

#include "core/number_text.h"
#include "personal/debt_format.h"
#include "personal/debts_list_model.h"

#include <algorithm>

namespace ledgio {

PersonProfileModel::Figures PersonProfileModel::figures(const DebtsData& data, const std::string& personId)
{
    // Paid sums take in each debt returned, remaining sums the active ones alone. An active "owe"
    // debt with 30 paid and 70 left, beside a done one with 50 paid, gives paidOwe 80,
    // remainingOwe 70 and oweSide true. oweSide follows the active debt itself, so it is set even
    // when nothing is left on it.
    Figures figures;
    CentSum paidOwe;
    CentSum remainingOwe;
    CentSum recovered;
    CentSum remainingLend;
    for (const Debt& debt : data.debtsWith(personId)) {
        const double paid = data.totalPaid(debt);
        const double left = data.remaining(debt);
        if (debt.type == "owe") {
            paidOwe.add(paid);
            if (debt.isActive()) {
                remainingOwe.add(left);
                figures.oweSide = true;
            }
        } else {
            recovered.add(paid);
            if (debt.isActive())
                remainingLend.add(left);
        }
    }
    figures.paidOwe = paidOwe.value();
    figures.remainingOwe = remainingOwe.value();
    figures.recovered = recovered.value();
    figures.remainingLend = remainingLend.value();
    return figures;
}

std::vector<PersonProfileModel::Event> PersonProfileModel::timeline(const DebtsData& data,
                                                                    const std::string& personId)
{
    std::vector<Event> events;
    for (const Debt& debt : data.debtsWith(personId)) {
        const bool owe = debt.type == "owe";
        events.push_back({debt.borrowOrLendDate, false,
                          owe ? QStringLiteral("timeline_new_owe") : QStringLiteral("timeline_new_lend"), debt.amount,
                          debt.note, debt.attachmentPath, debt.id});
        for (const DebtPayment& payment : data.paymentsFor(debt.id)) {
            events.push_back({payment.paymentDate, true,
                              owe ? QStringLiteral("timeline_pay_owe") : QStringLiteral("timeline_pay_lend"),
                              payment.amount, std::nullopt, payment.attachmentPath, debt.id});
        }
    }
    // The sort must stay stable: a debt is pushed before its payments, so on equal dates it keeps
    // its place above them. A debt and a payment both of 1 May and a payment of 9 May come out as
    // the 9 May payment, the debt, the 1 May payment.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.date > b.date; });
    return events;
}

std::optional<Debt> PersonProfileModel::pressingDebt(const DebtsData& data, const std::string& personId)
{
    for (const Debt& debt : data.debtsWith(personId)) {
        // The first match wins and the two states rank alike, so an "urgent" debt stored before an
        // "overdue" one is returned.
        const std::string state = DebtsData::dueState(debt);
        if (state == "overdue" || state == "urgent")
            return debt;
    }
    return std::nullopt;
}

std::optional<DateTime> PersonProfileModel::lastTransaction(const DebtsData& data, const std::string& personId)
{
    std::optional<DateTime> latest;
    for (const Debt& debt : data.debtsWith(personId)) {
        // Compares the debts' own change times; payment dates are not looked at.
        if (!latest || debt.updatedAt > *latest)
            latest = debt.updatedAt;
    }
    return latest;
}

std::optional<std::string> PersonProfileModel::quickPaymentDebt(const DebtsData& data, const std::string& personId)
{
    // Held in a local because newest points into it; the id is copied out before the list goes.
    const std::vector<Debt> debts = data.debtsWith(personId);
    const Debt* newest = nullptr;
    for (const Debt& debt : debts) {
        // The first in stored order among those created at the same time.
        if (debt.isActive() && (!newest || debt.createdAt > newest->createdAt))
            newest = &debt;
    }
    return newest ? std::optional<std::string>(newest->id) : std::nullopt;
}

bool PersonProfileModel::canRemove(const DebtsData& data, const std::string& personId)
{
    return data.debtsWith(personId).empty();
}

QString PersonProfileModel::netLine(double net, const QString& lang, const QString& currency)
{
    if (net > 0)
        return dtr(lang, QStringLiteral("net_with")) + QLatin1Char(' ') + dtr(lang, QStringLiteral("he_owes_you"))
               + QLatin1Char(' ') + isolatedLtr(fmtMoney(net, currency));
    if (net < 0)
        return dtr(lang, QStringLiteral("net_with")) + QLatin1Char(' ') + dtr(lang, QStringLiteral("you_owe_him"))
               + QLatin1Char(' ') + isolatedLtr(fmtMoney(net, currency));
    return dtr(lang, QStringLiteral("net_balanced"));
}

QColor PersonProfileModel::netColour(double net)
{
    // Same split around zero as netLine, so the chip's colour and words agree; change both
    // together.
    if (net > 0)
        return DebtPalette::lend();
    if (net < 0)
        return DebtPalette::owe();
    return DebtPalette::done();
}

QString PersonProfileModel::pressingText(const Debt& debt, const QString& lang)
{
    return DebtsListModel::dueText(debt, lang);
}

}  // namespace ledgio
