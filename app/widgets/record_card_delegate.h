#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

namespace ledgio {

// Draws each row of a list as a tinted card: a round badge with an icon at
// the start, a title cut with an ellipsis and a trailing figure or pill on
// the first line, a small detail line under it, and optional icon buttons at
// the end. A click on a button emits actionTriggered; hovering it shows its
// tooltip.
class RecordCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Role {
        GlyphRole = Qt::UserRole + 100,  // QString: the badge's icon character
        AccentRole,                      // QColor: tint, badge and detail colour
        TrailingRole,                    // QString: figure or pill text after the title
        TrailingColorRole,               // QColor: colour of the trailing text
        TrailingPillRole,                // bool: the trailing text is a pill
        DetailRole,                      // QString: the second line
    };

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
    const QList<Action>& actions() const { return m_actions; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

Q_SIGNALS:
    void actionTriggered(const QModelIndex& index, int action);

private:
    QList<Action> m_actions;
};

}  // namespace ledgio
