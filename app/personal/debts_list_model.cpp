/*
 * Turns a snapshot of debts into what the list screen shows: grouped sections, the banner, and the
 * texts, colours and bar share of a card. The functions keep no state between calls. For the list,
 * the snapshot's visible debts go through passes and then sectionOf, which picks the group each
 * one joins. Sections, due texts and due colours all branch on the words DebtsData::dueState
 * answers, so a change to those words has to be carried through all of them.
 */
#include "personal/debts_list_model.h"

#include "core/number_text.h"
#include "core/shown_dates.h"
#include "personal/debt_format.h"

#include <algorithm>
#include <cmath>

namespace ledgio {

namespace {
QString t(const QString& lang, const char* key)
{
    return dtr(lang, QString::fromLatin1(key));
}
}  // namespace

bool DebtsListModel::passes(const Debt& debt, Filter filter)
{
    return passes(DebtFacts::of(debt), filter);
}

// The All filter accepts even a trashed debt, so a caller must leave the trash out beforehand, as
// sections does by starting from visibleDebts. The other filters reject trashed debts through
// isActive and isDone.
bool DebtsListModel::passes(const DebtFacts& debt, Filter filter)
{
    switch (filter) {
    case Filter::All:
        return true;
    case Filter::Owe:
        return debt.isActive() && debt.owe;
    case Filter::Lend:
        return debt.isActive() && debt.lend;
    case Filter::Done:
        return debt.isDone();
    }
    // Reached only by a value outside the enum, such as one cast from a number; it passes nothing.
    return false;
}

DebtsListModel::Section DebtsListModel::sectionOf(const Debt& debt)
{
    return sectionOf(DebtFacts::of(debt), DebtsData::today());
}

// Done is tested before the date, so a settled debt is not listed as overdue however old its due
// date is. What is neither done, overdue nor urgent is split by type, and anything that is not
// "owe" lands under Lend.
DebtsListModel::Section DebtsListModel::sectionOf(const DebtFacts& debt, std::int64_t today)
{
    if (debt.done)
        return Section::Done;
    // Past its due date a debt is overdue, never "due soon".
    const std::string state = DebtsData::dueState(debt, today);
    if (state == "overdue")
        return Section::Overdue;
    if (state == "urgent")
        return Section::Urgent;
    return debt.owe ? Section::Owe : Section::Lend;
}

std::vector<DebtsListModel::Group> DebtsListModel::sections(const DebtsData& data, Filter filter)
{
    // The groups stand in the order of the Section enum because the enum value is used as the
    // index below. A section added or moved in one must be added or moved in the other.
    std::vector<Group> groups{{Section::Overdue, {}}, {Section::Urgent, {}}, {Section::Owe, {}}, {Section::Lend, {}},
                              {Section::Done, {}}};
    for (const Debt& debt : data.visibleDebts()) {
        if (!passes(debt, filter))
            continue;
        groups[static_cast<std::size_t>(sectionOf(debt))].debts.push_back(debt);
    }
    for (const Section dated : {Section::Overdue, Section::Urgent}) {
        auto& debts = groups[static_cast<std::size_t>(dated)].debts;
        // Only the two dated sections are sorted; the others keep the order of visibleDebts. The
        // sort is stable, so debts with equal due dates keep that order too.
        std::stable_sort(debts.begin(), debts.end(), [](const Debt& a, const Debt& b) { return a.dueDate < b.dueDate; });
    }
    // This has to come last: once a group is erased, enum values no longer match positions.
    std::erase_if(groups, [](const Group& group) { return group.debts.empty(); });
    return groups;
}

QString DebtsListModel::sectionKey(Section section)
{
    switch (section) {
    case Section::Overdue:
        return QStringLiteral("sec_overdue");
    case Section::Urgent:
        return QStringLiteral("sec_urgent");
    case Section::Owe:
        return QStringLiteral("sec_owe");
    case Section::Lend:
        return QStringLiteral("sec_lend");
    case Section::Done:
        return QStringLiteral("sec_done");
    }
    return {};
}

QString DebtsListModel::filterKey(Filter filter)
{
    switch (filter) {
    case Filter::All:
        return QStringLiteral("filter_all");
    case Filter::Owe:
        return QStringLiteral("filter_owe");
    case Filter::Lend:
        return QStringLiteral("filter_lend");
    case Filter::Done:
        return QStringLiteral("filter_done");
    }
    return {};
}

QString DebtsListModel::netLine(double net, const QString& lang, const QString& currency)
{
    if (net < 0)
        return t(lang, "net_owe") + QLatin1Char(' ') + isolatedLtr(fmtMoney(net, currency));
    if (net > 0)
        return t(lang, "net_lend") + QLatin1Char(' ') + isolatedLtr(fmtMoney(net, currency));
    return t(lang, "net_balanced");
}

QString DebtsListModel::netFigure(double net, const QString& currency)
{
    if (net < 0)
        return isolatedLtr(QStringLiteral("-") + fmtMoney(net, currency));
    if (net > 0)
        return isolatedLtr(fmtMoney(net, currency));
    return QStringLiteral("—");
}

QColor DebtsListModel::netColour(double net)
{
    if (net < 0)
        return DebtPalette::owe();
    if (net > 0)
        return DebtPalette::lend();
    return DebtPalette::done();
}

QString DebtsListModel::typeLabel(const Debt& debt, const QString& lang)
{
    if (debt.isDone())
        return t(lang, "badge_done");
    return t(lang, debt.type == "owe" ? "badge_owe" : "badge_lend");
}

QString DebtsListModel::dueText(const Debt& debt, const QString& lang)
{
    const std::string state = DebtsData::dueState(debt);
    const QString days = QString::number(DebtsData::daysUntilDue(debt));
    const QString dash = QStringLiteral(" – ");
    if (state == "done")
        return t(lang, "due_done") + QLatin1Char(' ') + (debt.doneDate ? fmtDate(*debt.doneDate) : QString());
    if (state == "overdue")
        return t(lang, "due_overdue") + QLatin1Char(' ') + fmtDate(debt.dueDate);
    // The day count leads here and follows the date in the upcoming text below; the overdue text
    // gives the date alone, as its count would be negative.
    if (state == "urgent")
        return t(lang, "due_urgent_pre") + QLatin1Char(' ') + days + QLatin1Char(' ') + t(lang, "due_urgent_days")
               + dash + fmtDate(debt.dueDate);
    return t(lang, "due_ok_pre") + QLatin1Char(' ') + fmtDate(debt.dueDate) + dash + days + QLatin1Char(' ')
           + t(lang, "due_urgent_days");
}

QColor DebtsListModel::dueColour(const Debt& debt)
{
    const std::string state = DebtsData::dueState(debt);
    if (state == "done")
        return DebtPalette::done();
    if (state == "overdue")
        return DebtPalette::owe();
    if (state == "urgent")
        return DebtPalette::soon();
    return DebtPalette::lend();
}

QString DebtsListModel::paidText(const DebtsData& data, const Debt& debt, const QString& lang,
                                 const QString& currency)
{
    const double paid = data.totalPaid(debt);
    if (paid == 0)
        return t(lang, "not_paid_yet");
    return t(lang, debt.isLend() ? "recovered_label" : "paid_label") + QStringLiteral(": ")
           + isolatedLtr(fmtMoney(paid, currency));
}

QString DebtsListModel::percentText(const DebtsData& data, const Debt& debt)
{
    // Rounded to the nearest whole number: 66.5 shows as 67%, and 0.4 as 0% although something has
    // been paid.
    return QString::number(std::lround(data.progressPercent(debt))) + QLatin1Char('%');
}

double DebtsListModel::progressShare(const DebtsData& data, const Debt& debt)
{
    const double percent = data.progressPercent(debt);
    if (percent <= 0)
        return 0;
    // A small share is raised so that the bar shows a sliver: 0.5 percent gives 0.02 instead of
    // 0.005, while 40 percent gives 0.4.
    return std::max(0.02, percent / 100.0);
}

QString DebtsListModel::datesText(const Debt& debt)
{
    return shownDaySpan(fmtDate(debt.borrowOrLendDate), fmtDate(debt.dueDate));
}

}  // namespace ledgio
