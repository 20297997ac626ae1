#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ledgio::test {

// pdftotext's options for a page laid out as printed; "-bbox" instead gives
// the words with their boxes.
inline const QStringList kPdfLayout{QStringLiteral("-layout")};

// The text pdftotext reads from a document. A document it cannot read fails
// the running test.
QString pdfText(const QByteArray& pdf, const QStringList& options = {});

}  // namespace ledgio::test
