#pragma once

#include "core/platform/platform_registry.h"

#include <QCoroTask>

namespace ledgio {

// What the platform keeps of a Google sign-in, released at logout.
class GoogleSignIn : public PlatformPlugin
{
public:
    virtual QCoro::Task<> signOut() = 0;
    // Signs out and gives up the access granted to the application.
    virtual QCoro::Task<> disconnect() = 0;

    static GoogleSignIn& get();
};

}  // namespace ledgio
