#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace ledgio {

// Shows the capture sheet over the screen of `context` and gives the code it
// captured, or nothing when it was cancelled or dismissed.
class WindowsScannerSheet
{
public:
    static QCoro::Task<std::optional<QString>> open(QWidget* context, QString language);
};

}  // namespace ledgio
