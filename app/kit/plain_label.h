#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace ledgio {

// A label that shows its text as it is, never read as markup: user text
// and the texts of the tables alike. `name` becomes its object name.
QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name = {});
// The same in the bold of its font.
QLabel* boldPlainLabel(const QString& text, QWidget* parent, const QString& name = {});

}  // namespace ledgio
