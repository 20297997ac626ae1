#pragma once

#include "core/platform/file_selector.h"

namespace ledgio {

// Chooses files with the file dialog; images are the files Qt can read as one.
class DialogFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> pickImage() override;

    // "Images (*.png *.PNG *.jpg ...)" over the formats Qt reads.
    static QString imageFilter();
};

}  // namespace ledgio
