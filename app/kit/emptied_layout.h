#pragma once

class QLayout;

namespace ledgio {

// Takes the items out of `layout`, all but its last `keepLast` (a closing
// stretch), to be built again. Each widget leaves the page at once and is
// freed once the events under way are over: the click that asked for the
// new rows may have come from one of them.
void emptyLayout(QLayout* layout, int keepLast = 0);

}  // namespace ledgio
