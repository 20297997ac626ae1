#pragma once

#include <QWidget>

namespace ledgio {

class AppState;

// The home of a signed-in supervisor. For now it holds who is signed in
// and the sign-out; the owner's module screens come in its place.
class SupervisorHomeScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SupervisorHomeScreen(AppState& state, QWidget* parent = nullptr);
};

}  // namespace ledgio
