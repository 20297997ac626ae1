#pragma once

#include "kit/desktop_vertical_toolbar.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <functional>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace ledgio {

// The pieces that the editors of lines (the sale's cart, the purchase order)
// build alike: the product search and its results, the page shown while
// there is no line, the headings over the rows, the scrolling rows, the
// quantity stepper of a row, the tool bar's save and clear buttons, the
// foot of their sheets and the question before a line goes.
class LineEditorKit
{
public:
    // A flat icon button whose tip is also its name for assistive tools.
    static QToolButton* iconButton(const QString& glyph, const QString& tip, QColor color, QWidget* parent);

    // The product search field; `label` is its placeholder and its name.
    static QLineEdit* searchField(const QString& label, const QString& language, QWidget* parent);
    // The list of found products under the search field, hidden at first.
    static QListView* resultsList(QAbstractItemModel* model, const QString& label, int maxHeight, QWidget* parent);
    // Runs `open` with the product's place in the inventory when a result
    // is clicked or activated, for as long as `context` lives.
    static void onProductChosen(QListView* results, QObject* context, std::function<void(std::size_t)> open);

    // A page with a large grey glyph over a centred grey hint, which gets
    // `hintName` as its object name.
    static QWidget* emptyPage(const QString& glyph, const QString& hint, const QString& hintName, QWidget* parent);

    // The band of headings over the rows, each heading with its stretch.
    // With `sharedWidths`, a heading's width comes from its stretch alone
    // (see columnCell); `trailingSpace` keeps room after the last heading.
    static QWidget* headings(const QList<QPair<QString, int>>& columns, bool sharedWidths, int trailingSpace,
                             QWidget* parent);
    // A frameless scrolling area named `name` for screen readers; rows go
    // into `rows`, above its last stretch.
    static QScrollArea* rowsArea(QVBoxLayout*& rows, const QString& name, QWidget* parent);
    // Makes a cell's width come from its column's share of the row alone, so
    // that headings and rows line up.
    static QWidget* columnCell(QWidget* widget);

    // A row's quantity: −1, the field made by `makeField` in the cell
    // (centred, at most `fieldWidth` wide), +1, and with `trailingStretch`
    // the rest of the cell empty after them. The two buttons are named,
    // in `language`, after the line `lineName` they change.
    struct Stepper
    {
        QWidget* cell = nullptr;
        QToolButton* minus = nullptr;
        QLineEdit* field = nullptr;
        QToolButton* plus = nullptr;
    };
    static Stepper stepper(const std::function<QLineEdit*(QWidget* cell)>& makeField, int fieldWidth,
                           bool trailingStretch, const QString& lineName, const QString& language, QWidget* parent);

    // The tool bar's save (a teal tick) and clear (a red cross) buttons.
    static DesktopToolAction saveAction(const QString& text, std::function<void()> onPressed);
    static DesktopToolAction clearAction(const QString& text, std::function<void()> onPressed);

    // The foot of a sheet: a cancel button that closes the sheet `content`
    // and a "saveButton" after it, added to `column`, pushed to the end
    // with `toEnd`. The cancel button is named `cancelName`. Gives the save
    // button, for the caller's own work.
    static QPushButton* cancelAndSave(QWidget* content, QVBoxLayout* column, const QString& cancelText,
                                      const QString& saveText, const QString& cancelName, bool toEnd);

    // Asks `Delete "name"?` in a sheet over `context`, with `cancelText` and a
    // red `deleteText`; true when the user chose to delete. The sheet is named
    // `sheetName` and its question `questionName`.
    static QCoro::Task<bool> askToRemoveLine(QWidget* context, QString name, QString deleteText, QString cancelText,
                                             QString sheetName, QString questionName);
};

}  // namespace ledgio
