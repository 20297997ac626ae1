#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

namespace ledgio {

// A white card with a titled header line and content below.
class DesktopPanel : public QWidget
{
    Q_OBJECT

public:
    // The trailing action is a text button at the end of the header, shown
    // when its label is not empty.
    DesktopPanel(const QString& title, const QIcon& icon, QWidget* content, const QString& trailingLabel = QString(),
                 std::function<void()> onTrailing = {}, QWidget* parent = nullptr);
};

}  // namespace ledgio
