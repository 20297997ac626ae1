#pragma once

#include <QString>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace ledgio {

// The two pages of a module's frame, filling it edge to edge: while its
// lists are first read, a busy bar centred; then its home in a frameless
// scroll area that sizes what it holds to its width.
struct ModuleFramePages
{
    QStackedWidget* pages = nullptr;  // the busy page first, then the home
    QScrollArea* home = nullptr;

    // `loadingName` names the busy bar, `homeName` the scroll area.
    static ModuleFramePages build(QWidget* frame, const QString& loadingName, const QString& homeName);

    // Shows `content` as the home, built anew, in place of the one shown,
    // and turns to it. The keyboard stays where it was: on the same control
    // of the new content (by name), or on the home itself.
    void showHome(QWidget* content) const;

    // A home to fill and hand to showHome: the content, named, and its
    // column with a frame's margins and spacing.
    struct Home
    {
        QWidget* content = nullptr;
        QVBoxLayout* column = nullptr;
    };
    static Home newHome(const QString& contentName);
    // The notice at the top of a home that lists cannot be read (and are
    // never saved over), plain text in the theme's error panel colours.
    static QLabel* unreadableListsNotice(const QString& text, QWidget* parent);
};

}  // namespace ledgio
