/*
 * Builds the spoken label of an actions cell from column 0 of its row, using that column's visible
 * text when its accessible text is empty.
 */
#include "kit/row_actions_name.h"

#include "l10n/app_localizations.h"

#include <QModelIndex>

namespace ledgio {

QString rowActionsName(const QModelIndex& actionsCell, const QString& language)
{
    const QModelIndex first = actionsCell.siblingAtColumn(0);
    QString row = first.data(Qt::AccessibleTextRole).toString();
    if (row.isEmpty())
        row = first.data(Qt::DisplayRole).toString();
    return LedgioLocalizations::t(language, QStringLiteral("actions")) + QStringLiteral(": ") + row;
}

}  // namespace ledgio
