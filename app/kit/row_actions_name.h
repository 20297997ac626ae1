#pragma once

#include <QString>

class QModelIndex;

namespace ledgio {

// What a screen reader hears on the cell of a row's drawn buttons, whose
// buttons have no text: the word for the actions, in `language`, and the
// row they act on, as the row's first cell reads ("Actions: Green tea").
QString rowActionsName(const QModelIndex& actionsCell, const QString& language);

}  // namespace ledgio
