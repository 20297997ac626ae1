#pragma once

#include <QWidget>

namespace ledgio {

class AppState;

// The home of a signed-in seller. For now it holds who is signed in and the
// sign-out; the cash register's pages come in its place.
class SellerHomeScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SellerHomeScreen(AppState& state, QWidget* parent = nullptr);
};

}  // namespace ledgio
