#pragma once

#include "personal/debts_data.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace ledgio {

// What the debts list shows of a snapshot: the filter, the sections and the
// texts of the banner and of each card. Kept apart from the widgets that
// draw them.
class DebtsListModel
{
public:
    enum class Filter { All = 0, Owe = 1, Lend = 2, Done = 3 };
    enum class Section { Overdue, Urgent, Owe, Lend, Done };

    struct Group
    {
        Section section;
        std::vector<Debt> debts;
    };

    static bool passes(const Debt& debt, Filter filter);
    static bool passes(const DebtFacts& debt, Filter filter);
    // The section a debt not in the trash shows in.
    static Section sectionOf(const Debt& debt);
    // The same from today's day, as DebtsData::today() answers it.
    static Section sectionOf(const DebtFacts& debt, std::int64_t today);
    // The debts not in the trash that pass the filter, each in one
    // section: done, then due soon or overdue (earliest due first), then
    // owe, then lend. Empty sections are left out.
    static std::vector<Group> sections(const DebtsData& data, Filter filter);
    // The dictionary key of a section's header and of a filter's tab.
    static QString sectionKey(Section section);
    static QString filterKey(Filter filter);

    // The banner: the line under its title, its large figure and its colour.
    static QString netLine(double net, const QString& lang, const QString& currency);
    static QString netFigure(double net, const QString& currency);
    static QColor netColour(double net);

    // A card's texts.
    static QString typeLabel(const Debt& debt, const QString& lang);
    static QString dueText(const Debt& debt, const QString& lang);
    static QColor dueColour(const Debt& debt);
    static QString paidText(const DebtsData& data, const Debt& debt, const QString& lang, const QString& currency);
    static QString percentText(const DebtsData& data, const Debt& debt);
    // The filled share of the progress bar, 0 to 1: at least 2 % once
    // anything is paid.
    static double progressShare(const DebtsData& data, const Debt& debt);
    static QString datesText(const Debt& debt);
};

}  // namespace ledgio
