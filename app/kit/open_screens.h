#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace ledgio {

class RecordLists;

// The module screens (popups, pages) a frame opened over its record lists.
// Each holds the lists busy until it is deleted, so that a pull landing
// meanwhile is not overwritten by the screen's next save: the lists are read
// again once every screen is gone. A screen that was closed but still fades
// out counts as open. When the holder goes first, the screens still open no
// longer call back.
class OpenScreens : public QObject
{
    Q_OBJECT

public:
    explicit OpenScreens(RecordLists& lists, QObject* parent = nullptr);
    ~OpenScreens() override;

    // Holds the lists while `screen` lives.
    void hold(QWidget* screen);
    int count() const { return static_cast<int>(m_screens.size()); }
    // Closes every open screen (each fades out, then lets the lists go).
    void closeAll();

    // A change to what the open screens cover: while one is open it is held
    // back (true), and `uncovered` tells once the screen leaves, so that
    // what lies beneath is built again once rather than at every change.
    bool holdBackWhileOpen();
    // The screen shown has left: its route returned, before it fades out.
    void left();
    // What lies beneath was built again some other way: nothing is held back.
    void shown() { m_heldBack = false; }

Q_SIGNALS:
    // A held screen was deleted and let the lists go.
    void closed();
    // A change held back may now be shown.
    void uncovered();

private:
    void release();

    QPointer<RecordLists> m_lists;
    QList<QPointer<QWidget>> m_screens;
    bool m_heldBack = false;
};

}  // namespace ledgio
