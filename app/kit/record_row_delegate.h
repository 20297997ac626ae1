#pragma once

#include <QModelIndex>
#include <QStyledItemDelegate>

namespace ledgio {

// Draws the cells of the record lists (customers, suppliers, expenses,
// entries): an optional round badge, the value in its colour with an
// optional tag after it and a grey line under it, or, in the actions
// column, the edit and delete buttons (or the delete button alone). A click
// on one of those buttons asks for the edit or the delete of the row. A
// font given by the model (Qt::FontRole) is laid over the view's font. A
// cell too narrow for its text cuts it with an ellipsis and shows it whole
// in its tooltip.
class RecordRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Action { None, Edit, Delete };

    explicit RecordRowDelegate(QString editText, QString deleteText, QObject* parent = nullptr);
    // A delegate whose actions cells hold the delete button only.
    static RecordRowDelegate* deleteOnly(QString deleteText, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The button of an actions cell under a point.
    // `withEdit` false: the delete button alone, centred; no edit button.
    static Action actionAt(const QRect& cell, const QPoint& point, Qt::LayoutDirection direction,
                           bool withEdit = true);
    static QRect actionRect(const QRect& cell, Action action, Qt::LayoutDirection direction, bool withEdit = true);

Q_SIGNALS:
    void editRequested(const QModelIndex& index);
    void deleteRequested(const QModelIndex& index);

private:
    // The width the cell's texts take drawn whole, with its badge and tag.
    int wholeWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QString m_editText;
    QString m_deleteText;
    bool m_withEdit = true;
};

}  // namespace ledgio
