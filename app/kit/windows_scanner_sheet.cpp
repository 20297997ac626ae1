/*
 * Opens a ScannerSheet in an adaptive sheet and turns its signals into the awaited result.
 */
#include "kit/windows_scanner_sheet.h"

#include "kit/desktop_layout.h"
#include "kit/scanner_sheet.h"

namespace ledgio {

QCoro::Task<std::optional<QString>> WindowsScannerSheet::open(QWidget* context, QString language)
{
    co_return co_await showAdaptiveSheet<QString>(context, [language](QWidget* sheet) {
        auto* content = new ScannerSheet(language, sheet);
        // Closing the route with a value is what fills the optional; the cancel handler below
        // passes none, so the caller gets an empty one.
        QObject::connect(content, &ScannerSheet::captured, content,
                         [content](const QString& code) { Navigator::closeRoute(content, QVariant(code)); });
        QObject::connect(content, &ScannerSheet::cancelled, content,
                         [content] { Navigator::closeRoute(content); });
        return content;
    });
}

}  // namespace ledgio
