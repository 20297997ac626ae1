#pragma once

class QLineEdit;

namespace ledgio {

// A field of typed numbers stands what it holds on the start side of the
// page, where its placeholder and its label stand: digits, Western or
// Arabic-Indic, have no direction of their own and would otherwise go to
// the left of an Arabic field. Follows the field's direction when it turns.
void keepNumberAtStart(QLineEdit* field);

}  // namespace ledgio
