#pragma once

#include <QColor>

#include <optional>

class QWidget;

namespace ledgio {

// The card look shared by the cards and panels of the documents' and
// products' screens: filled with `color` (the palette's base colour when
// none), a thin border in `border` (a light grey when none), rounded
// corners and a faint shadow line under it. Purely visual.
void instCard(QWidget* card, std::optional<QColor> border = std::nullopt, std::optional<QColor> color = std::nullopt,
              int radius = 16);

}  // namespace ledgio
