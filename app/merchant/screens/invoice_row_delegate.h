#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStyledItemDelegate>

#include <optional>

namespace ledgio {

// Draws the cells of the saved-invoices table: the invoice name in bold
// with its line count and, when given, the orange edited-by line under it;
// the status in a tinted chip; plain values in their colour; and the icon
// buttons of the actions cell, in reading order. A click on a button emits
// actionTriggered; hovering it shows its tooltip.
class InvoiceRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum class Action { Edit, MarkPaid, SavePdf, Print, Delete };

    // Tooltips of the five buttons, in the order of Action.
    explicit InvoiceRowDelegate(QStringList tooltips, QObject* parent = nullptr);

    // The buttons a row offers, in order: "mark as paid" only when the
    // row's status is not "paid".
    static QList<Action> actionsOf(const QModelIndex& index);
    // Where a button of the actions cell is drawn; empty when the row does
    // not offer it.
    static QRect actionRect(const QRect& cell, const QModelIndex& index, Action action, Qt::LayoutDirection direction);
    QString tooltipOf(Action action) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

Q_SIGNALS:
    void actionTriggered(const QModelIndex& index, InvoiceRowDelegate::Action action);

private:
    std::optional<Action> actionAt(const QRect& cell, const QModelIndex& index, const QPoint& point,
                                   Qt::LayoutDirection direction) const;

    QStringList m_tooltips;
};

}  // namespace ledgio
