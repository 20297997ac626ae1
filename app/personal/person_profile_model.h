#pragma once

#include "personal/debts_data.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace ledgio {

// What a person's profile shows of a snapshot, worked out apart from its
// widgets: the figures, the pressing debt, the timeline and which debt the
// payment button opens. Debts in the trash count nowhere here.
class PersonProfileModel
{
public:
    struct Figures
    {
        double remainingOwe = 0;   // what is left of the active "owe" debts
        double paidOwe = 0;        // paid on "owe" debts, done ones included
        double remainingLend = 0;  // what is left of the active "lend" debts
        double recovered = 0;      // recovered on "lend" debts, done ones included
        bool oweSide = false;      // the person has an active "owe" debt
    };

    struct Event
    {
        DateTime date;
        bool payment = false;
        QString labelKey;  // the dictionary key of the row's label
        double amount = 0;
        std::optional<std::string> note;
        std::optional<std::string> attachmentPath;
        std::string debtId;  // the debt the row opens
    };

    static Figures figures(const DebtsData& data, const std::string& personId);
    // Each debt of the person and each of its payments, the latest first.
    static std::vector<Event> timeline(const DebtsData& data, const std::string& personId);
    // The first of the person's debts in stored order that is overdue or
    // due soon; none when no debt is.
    static std::optional<Debt> pressingDebt(const DebtsData& data, const std::string& personId);
    // The greatest change time among the person's debts; none without a debt.
    static std::optional<DateTime> lastTransaction(const DebtsData& data, const std::string& personId);
    // The most recently created active debt of the person: the one the
    // payment button opens. None when the person has no active debt.
    static std::optional<std::string> quickPaymentDebt(const DebtsData& data, const std::string& personId);
    // A person may be removed while none of his debts is outside the trash.
    static bool canRemove(const DebtsData& data, const std::string& personId);

    // The net chip of the header: its text and its colour.
    static QString netLine(double net, const QString& lang, const QString& currency);
    static QColor netColour(double net);
    // The banner of a pressing debt.
    static QString pressingText(const Debt& debt, const QString& lang);
};

}  // namespace ledgio
