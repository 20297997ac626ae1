#pragma once

#include <QStyledItemDelegate>

namespace ledgio {

// Draws a row of the products list: the picture (or the name's first
// character in a circle) with the name, the stock on hand on a red or green
// badge, the sale-price lines with the first in bold, and the edit and
// delete buttons, whose clicks it announces.
class InventoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    InventoryRowDelegate(const QString& editText, const QString& deleteText, QObject* parent = nullptr);

    static constexpr int kRowHeight = 60;
    static constexpr int kAvatarSize = 48;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The height a row needs: its sale-price lines (one per price tier) with
    // room above and below, never less than kRowHeight.
    static int rowHeightFor(const QModelIndex& index, const QFontMetrics& metrics);

    // Where the two buttons of an actions cell are drawn.
    static QRect editRect(const QRect& cell, Qt::LayoutDirection direction);
    static QRect deleteRect(const QRect& cell, Qt::LayoutDirection direction);

Q_SIGNALS:
    void editRequested(int row);
    void deleteRequested(int row);

private:
    QString m_editText;
    QString m_deleteText;
};

}  // namespace ledgio
