#pragma once

namespace ledgio {

// What a screen reader sees of the kit's tiles and cards of a single choice
// (ChoiceTile, SelectableCard): a button named by its title, with a press
// action that clicks it, heard as selected while it is chosen. The flag,
// icon and tick drawn inside are decoration: the reader hears none of them.
// Installed once by the first tile or card made.
void installSelectedButtonAccessible();

}  // namespace ledgio
