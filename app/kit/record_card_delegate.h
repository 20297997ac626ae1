#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include "kit/row_roles.h"

namespace ledgio {

// Draws each row of a list as a tinted card: a round badge with an icon at
// the start, a title cut with an ellipsis and a trailing figure or pill on
// the first line, a small detail line under it, and optional icon buttons at
// the end. A click on a button emits actionTriggered; hovering it shows its
// tooltip.
// The rows' data comes by the roles of CardRoles: a row may offer only some
// of the actions (packed at the end in list order), be drawn faded, end in
// a chevron pointing the reading way when it opens, or be a section heading.
// A row that is not enabled shows that it waits and takes no click.
class RecordCardDelegate : public QStyledItemDelegate, public CardRoles
{
    Q_OBJECT

public:

    struct Action
    {
        QString glyph;
        QColor color;
        QString tooltip;
    };

    explicit RecordCardDelegate(QList<Action> actions = {}, QObject* parent = nullptr);

    // Where action `action` of a row is drawn, in view coordinates.
    QRect actionRect(const QStyleOptionViewItem& option, int action) const;
    QRect actionRect(const QRect& rowRect, Qt::LayoutDirection direction, int action) const;
    // Where the row `index` draws action `action`; an empty rectangle when
    // the row does not offer it.
    QRect actionRect(const QRect& rowRect, Qt::LayoutDirection direction, const QModelIndex& index, int action) const;
    // The actions row `index` offers, in list order.
    QList<int> shownActions(const QModelIndex& index) const;
    const QList<Action>& actions() const { return m_actions; }
    // New texts or colours for the actions, as when the language changes.
    void setActions(QList<Action> actions) { m_actions = std::move(actions); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

Q_SIGNALS:
    void actionTriggered(const QModelIndex& index, int action);

private:
    QRect slotRect(const QRect& rowRect, Qt::LayoutDirection direction, int slot, int count, bool chevron) const;
    void paintHeading(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QList<Action> m_actions;
};

}  // namespace ledgio
