#pragma once

#include "kit/plain_label.h"

namespace ledgio {

// A grey centred hint where a list has nothing to show.
class DesktopEmptyHint : public PlainLabel
{
    Q_OBJECT

public:
    explicit DesktopEmptyHint(const QString& text, QWidget* parent = nullptr);
};

}  // namespace ledgio
