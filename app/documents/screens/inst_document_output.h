#pragma once

#include "core/json.h"
#include "documents/inst_document.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace ledgio {

// What printing a stored document takes, shared by its editor and its page.
// Each step tells its own failure on `page` and answers nothing then, or
// when `page` went away meanwhile.

// The organisation's header, when it names the organisation; otherwise a
// message says the header is incomplete.
QCoro::Task<std::optional<Record>> printableHeader(QWidget* page, QString language);

// The document with a serial: one without gets the next serial and is
// stored with it.
QCoro::Task<std::optional<InstDocument>> numberedDocument(QWidget* page, InstDocument document, QString language);

// The document's PDF, printed or shared as the user picks.
QCoro::Task<> printOrShareDocument(QWidget* page, InstDocument document, Record header, QString servedBy,
                                   QString currency, QString language);

}  // namespace ledgio
