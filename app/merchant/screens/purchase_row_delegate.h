#pragma once

#include "kit/record_row_delegate.h"

#include <QHash>
#include <QStringList>

namespace ledgio {

// The rows of the purchases list: the record cells as every record list
// draws them, and an actions cell with one icon button per key that the
// model gives (edit, add to inventory, share, delete). A click on one asks
// for that action on the row.
class PurchaseRowDelegate : public RecordRowDelegate
{
    Q_OBJECT

public:
    // `tooltips`: the text of each action key.
    PurchaseRowDelegate(QHash<QString, QString> tooltips, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The button of action `position` among `count` in a cell.
    static QRect buttonRect(const QRect& cell, int position, int count, Qt::LayoutDirection direction);
    // The action key under a point; "" for none.
    static QString keyAt(const QRect& cell, const QPoint& point, const QStringList& keys, Qt::LayoutDirection direction);

Q_SIGNALS:
    void actionRequested(const QModelIndex& index, const QString& key);

private:
    static void paintStatusFrame(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    QHash<QString, QString> m_tooltips;
};

}  // namespace ledgio
