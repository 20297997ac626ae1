#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ledgio {

// Keeps a copy of a picture picked for the document header in the documents
// folder as "org_<kind>_<milliseconds>.<extension>", scaled down to fit
// 1000 × 1000 (quality 90) when it is larger. Nothing when it cannot be
// copied.
QCoro::Task<std::optional<QString>> keepHeaderImage(QString sourcePath, QString kind);

// Whether a stored header image may be shown: it exists and lies inside the
// documents folder.
bool headerImageShown(const QString& path);

}  // namespace ledgio
