#pragma once

#include <QList>
#include <QStringList>

class QAccessibleInterface;
class QObject;
class QWidget;

namespace ledgio::test {

// One line for each shown control without a name under `root` (walked the
// way a screen reader walks the accessibility tree): its class, object name
// and role, and for a cell its row and column. A name that says nothing
// counts as none: one of signs alone ("−", "+"), or one that starts with a
// sign where a word was left out (": Green tea"); and so do the names of
// two buttons that read alike. `checked` counts the controls walked;
// `reached` gets the object of each.
QStringList namelessControls(QAccessibleInterface* root, int& checked, QList<QObject*>* reached = nullptr);

// One line for each shown word-wrapped label under `top` that is shorter
// than its lines at the width it has: the last line of its text is cut off.
QStringList textsCutOff(QWidget* top);

}  // namespace ledgio::test
