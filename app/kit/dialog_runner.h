#pragma once

#include <QCoroTask>

#include <optional>

class QDialog;

namespace ledgio {

// Shows a modal dialog without a nested event loop and completes with its
// result once it has finished; the dialog is deleted soon after (callers
// read its fields right after the await). Nothing when the dialog was
// destroyed before it finished (its parent went away).
class DialogRunner
{
public:
    static QCoro::Task<std::optional<int>> run(QDialog* dialog);
};

}  // namespace ledgio
