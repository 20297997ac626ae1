#pragma once

#include "core/platform/google_sign_in.h"

namespace ledgio {

// On the desktop the Google sign-in is the application's own browser flow:
// its tokens live in the secure store, which the application clears itself at
// logout. Nothing else on the computer holds the sign-in.
class DesktopGoogleSignIn : public GoogleSignIn
{
public:
    QCoro::Task<> signOut() override;
    QCoro::Task<> disconnect() override;
};

}  // namespace ledgio
