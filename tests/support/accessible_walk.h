#pragma once

#include <QList>
#include <QStringList>

class QAccessibleInterface;
class QObject;

namespace ledgio::test {

// One line for each shown control without a name under `root` (walked the
// way a screen reader walks the accessibility tree): its class, object name
// and role, and for a cell its row and column. `checked` counts the
// controls walked; `reached` gets the object of each.
QStringList namelessControls(QAccessibleInterface* root, int& checked, QList<QObject*>* reached = nullptr);

}  // namespace ledgio::test
