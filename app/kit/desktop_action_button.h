#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <QString>

#include <functional>

namespace ledgio {

// A full-width button tinted with its colour: icon, bold label, chevron.
class DesktopActionButton : public QPushButton
{
    Q_OBJECT

public:
    DesktopActionButton(const QString& label, const QIcon& icon, const QColor& color, std::function<void()> onPressed,
                        QWidget* parent = nullptr);
};

}  // namespace ledgio
