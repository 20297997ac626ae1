#pragma once

#include <QLabel>
#include <QString>
#include <Qt>

class QWidget;

namespace ledgio {

// A label that shows its text as it is, never read as markup: user text
// and the texts of the tables alike. The base of the kit's labels that
// size or draw their own text; it adds no type of its own to the meta-object
// system, so a reader and a style sheet take it for a QLabel.
class PlainLabel : public QLabel
{
public:
    explicit PlainLabel(const QString& text = {}, QWidget* parent = nullptr);
};

// A plain label; `name` becomes its object name.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name = {});
// The same in the bold of its font.
QLabel* boldPlainLabel(const QString& text, QWidget* parent, const QString& name = {});

// `text` for a button or a menu entry, shown as written: an "&" in it
// (a table's "Continue & erase") stays an "&" instead of marking the letter
// after it as the button's shortcut.
QString buttonText(const QString& text);

// Wraps `label`'s lines within its width. Wrapped as a plain label, a long
// right-to-left line can run past the label's left edge and lose its last
// word; laid out as a text document it stays within. The label still takes
// neither a click (what lies under it does) nor the keyboard.
void wrapWithin(QLabel* label);

// Keeps `label`'s text at the start (or the end) of its room in `direction`,
// the page's, whatever direction the text takes on its own: a text that
// begins with an isolated name or figure would otherwise sit at the left of
// a right-to-left page.
void alignAtStart(QLabel* label, Qt::LayoutDirection direction);
void alignAtEnd(QLabel* label, Qt::LayoutDirection direction);

}  // namespace ledgio
