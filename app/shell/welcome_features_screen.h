#pragma once

#include <QWidget>

namespace ledgio {

class AppState;

// What the application offers, and the way to the owner's login.
class WelcomeFeaturesScreen : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeFeaturesScreen(AppState& state, QWidget* parent = nullptr);

private:
    void goNext();

    AppState& m_state;
};

}  // namespace ledgio
