#pragma once

#include <QString>

class QWidget;

namespace ledgio {

// The words of a failed read: that it failed, with the store's words when
// it gave any.
QString readFailureText(const QString& language, const QString& detail);
// Tells on `screen` that a read of the cash register failed; what the
// screen showed stays as it was.
void showReadFailure(QWidget* screen, const QString& language, const QString& detail);

}  // namespace ledgio
