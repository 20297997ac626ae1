/*
 * Passes the request to the desktop capture sheet and returns its optional barcode unchanged.
 */
#include "kit/barcode_scanner_page.h"

#include "kit/windows_scanner_sheet.h"

namespace ledgio {

QCoro::Task<std::optional<QString>> BarcodeScannerPage::open(QWidget* context, QString language)
{
    co_return co_await WindowsScannerSheet::open(context, std::move(language));
}

}  // namespace ledgio
