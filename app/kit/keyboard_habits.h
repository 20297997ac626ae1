#pragma once

#include <QObject>

namespace ledgio {

// Keys every screen shares, whatever widget holds the keyboard: Return and
// Enter press the focused button, as Space does (sidebar items, dialog and
// sheet buttons, tool buttons); Tab leaves lists and tables, whose rows the
// arrows walk; Shift+F10 opens the focused widget's context menu, as the
// menu key does. The mouse wheel changes a choice box or a figure box only
// while it has the keyboard; over one that has not, the wheel scrolls the
// page under it and the box takes no keyboard from it. Installed once on
// the application.
class KeyboardHabits : public QObject
{
    Q_OBJECT

public:
    // Installs the habits on the running application; once is enough.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace ledgio
