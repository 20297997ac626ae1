#pragma once

class QWidget;

namespace ledgio {

// What a popup covers is inert while the popup shows: it takes no click, no
// key, no shortcut and no focus, and a screen reader is told it is not
// showing and finds nothing in it to press. Covers are counted: a widget
// covered twice comes back once both have gone. A widget its own screen
// had disabled stays disabled.
class InertCover
{
public:
    static void cover(QWidget* widget);
    static void uncover(QWidget* widget);
    static bool isCovered(const QWidget* widget);
    // Whether `widget` takes input once nothing covers it: its screen left
    // it and all around it enabled.
    static bool enabledOnceUncovered(const QWidget* widget);

    // Every modal dialog window (a question, a day picker) covers what its
    // window shows under it while it is open: from the first call on (the
    // keyboard habits make it at start).
    static void watchModalDialogs();
};

}  // namespace ledgio
