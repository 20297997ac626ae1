#pragma once

#include <QLabel>

namespace ledgio {

// A grey centred hint where a list has nothing to show.
class DesktopEmptyHint : public QLabel
{
    Q_OBJECT

public:
    explicit DesktopEmptyHint(const QString& text, QWidget* parent = nullptr);
};

}  // namespace ledgio
