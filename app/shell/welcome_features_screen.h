#pragma once

#include <QWidget>

namespace ledgio {

class AppState;

// What the application offers, and the way to the owner's login. Back (its
// button, Escape) returns to the currency.
class WelcomeFeaturesScreen : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeFeaturesScreen(AppState& state, QWidget* parent = nullptr);

private:
    void goNext();
    void goBack();

    AppState& m_state;
};

}  // namespace ledgio
