#pragma once

#include "core/platform/window_manager.h"

namespace ledgio {

// The displays as Qt sees them.
class DesktopScreenInfo : public ScreenInfo
{
public:
    QRect availableAreaUnderCursor() const override;
};

}  // namespace ledgio
