/*
 * Hands out the one progress object, made on first use, and passes each report on as a signal.
 */
#include "core/store_move_progress.h"

namespace ledgio {

StoreMoveProgress& StoreMoveProgress::instance()
{
    static StoreMoveProgress progress;
    return progress;
}

void StoreMoveProgress::tell(const QString& store, const QString& list, int done, int total)
{
    Q_EMIT moving(store, list, done, total);
}

}  // namespace ledgio
