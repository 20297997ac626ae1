#pragma once

class QLayout;
class QWidget;

namespace ledgio {

// Takes `widget` out of the page at once and frees it once the events under
// way are over: the click that asked for its replacement may have come from
// it.
void letGo(QWidget* widget);

// Takes the items out of `layout`, all but its last `keepLast` (a closing
// stretch), to be built again; each widget is let go.
void emptyLayout(QLayout* layout, int keepLast = 0);

}  // namespace ledgio
