#pragma once

#include "core/platform/share_sheet.h"

namespace ledgio {

// Sharing through a dialog of ours (the desktop has no share sheet).
class ShareDialog : public ShareSheet
{
public:
    QCoro::Task<> shareFile(QString path, QString subject) override;
    QCoro::Task<> shareText(QString text) override;
};

}  // namespace ledgio
