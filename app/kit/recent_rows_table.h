#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace ledgio {

// The few latest records of a dashboard panel as a small table: a date at
// the start of the line, a description that takes the room left (cut with an
// ellipsis), an amount at the end in its own colour, under a header line.
// The date and the amount keep their sides whatever their own script, as the
// header's texts do.
struct RecentRow
{
    QString start;   // shown as given: isolate what must keep its own order
    QString middle;
    QString end;
};

struct RecentRowsTable
{
    QString language;
    QStringList headers;       // start, middle, end
    QString tableName;         // object names, for tests and style sheets
    QString rowName;
    QString startName;
    QString middleName;
    QString endName;
    QColor endColour;
    int middleStretch = 3;  // against 2 for the date and 2 for the amount
    // When set, each row is a flat button that calls it.
    std::function<void()> onClick;

    QWidget* build(const std::vector<RecentRow>& rows) const;
};

// A dashboard's panel of its latest records: the table of `rows`, or the
// empty hint when there are none, under a title with a link to the whole
// list.
struct RecentRowsPanel
{
    QString title;
    QIcon icon;
    QString emptyText;
    QString viewAllText;
    std::function<void()> onViewAll;
    QString name;  // the panel's object name

    QWidget* build(const RecentRowsTable& table, const std::vector<RecentRow>& rows) const;
};

}  // namespace ledgio
