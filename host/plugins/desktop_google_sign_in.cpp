/*
 * Both calls finish at once without suspending and change nothing.
 */
#include "desktop_google_sign_in.h"

namespace ledgio {

QCoro::Task<> DesktopGoogleSignIn::signOut()
{
    co_return;
}

QCoro::Task<> DesktopGoogleSignIn::disconnect()
{
    co_return;
}

}  // namespace ledgio
