#pragma once

#include <QCoroTask>
#include <QWidget>

class QPushButton;

namespace ledgio {

class AppState;

// The strip at the top of a staff home: who is signed in, and the sign-out.
// Signing out asks nothing, pushes nothing and erases nothing: the owner's
// data stays on the computer for the next sign-in. The root screen then
// shows the language screen in place of every page.
class StaffHomeBar : public QWidget
{
    Q_OBJECT

public:
    StaffHomeBar(AppState& state, const QString& roleText, QWidget* parent = nullptr);

private:
    QCoro::Task<> signOut();

    AppState& m_state;
    QPushButton* m_signOut = nullptr;
};

}  // namespace ledgio
