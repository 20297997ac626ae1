#pragma once

#include <QString>

class QWidget;

namespace ledgio {

// A page that shows only that something is being read: a busy bar, named
// `barName`, in its middle. Pages of a stack show it until what they hold
// is ready.
QWidget* busyPage(const QString& barName, QWidget* parent);

}  // namespace ledgio
