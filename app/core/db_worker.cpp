#include "core/db_worker.h"

namespace ledgio {

QThreadPool& dbThreadPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);  // the same thread for the life of the process
        p->setObjectName(QStringLiteral("ledgio-db"));
        return p;
    }();
    return *pool;
}

namespace {
int g_pendingJobs = 0;  // touched on the interface thread only
}

int pendingDbJobs()
{
    return g_pendingJobs;
}

void detail::adjustPendingDbJobs(int delta)
{
    g_pendingJobs += delta;
}

}  // namespace ledgio
