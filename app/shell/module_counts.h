#pragma once

namespace ledgio {

// Names to the join the counted fields of every module's records (a
// product's units sold, a balance): start-up calls it before any store is
// opened, so that every join, the first pull's included, adds both
// computers' moves of them. Calling it again changes nothing.
void registerModuleCounts();

}  // namespace ledgio
