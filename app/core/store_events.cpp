/*
 * Holds the one StoreEvents object, made on first use and never destroyed.
 */
#include "core/store_events.h"

namespace ledgio {

StoreEvents& StoreEvents::instance()
{
    static StoreEvents* events = new StoreEvents;
    return *events;
}

}  // namespace ledgio
