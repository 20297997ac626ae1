#pragma once

#include "kit/record_card_delegate.h"

#include <QListView>

namespace ledgio {

// A list of records drawn as cards by RecordCardDelegate: thousands of rows
// in one view, nothing built per row. A click on a card outside its buttons
// and Return or Enter on the current card open it (when rows open); Delete
// runs the row's delete action when it offers one; the context menu (menu
// key or right click) names the current row's actions. Tab leaves the list.
class RecordCardList : public QListView
{
    Q_OBJECT

public:
    // `deleteAction`: the action Delete runs, -1 for none.
    RecordCardList(QList<RecordCardDelegate::Action> actions, bool opensRows, int deleteAction,
                   QWidget* parent = nullptr);

    RecordCardDelegate* cardDelegate() const { return m_delegate; }
    // Where row `row` draws action `action`, in viewport coordinates; empty
    // when the row does not offer it or is not laid out.
    QRect actionRect(int row, int action) const;
    // The entry that opens the current row in the context menu.
    void setOpenText(const QString& text) { m_openText = text; }

Q_SIGNALS:
    void openRequested(const QModelIndex& index);
    void actionTriggered(const QModelIndex& index, int action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool takes(const QModelIndex& index) const;
    void runOnCurrent(int action);
    void showMenu(const QPoint& at);

    RecordCardDelegate* m_delegate = nullptr;
    bool m_opensRows = false;
    int m_deleteAction = -1;
    QString m_openText;
    QPersistentModelIndex m_pressed;
};

}  // namespace ledgio
