#pragma once

#include "core/platform/folders.h"

namespace ledgio {

// The application's folders under the user's standard locations, made when
// missing: the stores in the application data folder, the user's files in
// "Ledgio" inside the documents folder, what is kept to go faster in the
// user's cache folder.
class StandardFolders : public Folders
{
public:
    QString applicationSupport() const override;
    QString documents() const override;
    QString cache() const override;
};

}  // namespace ledgio
