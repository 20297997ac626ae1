#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace ledgio {

// Where a screen's scan button asks for one barcode: on the desktop, the
// capture sheet.
class BarcodeScannerPage
{
public:
    static QCoro::Task<std::optional<QString>> open(QWidget* context, QString language);
};

}  // namespace ledgio
