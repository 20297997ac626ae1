#include "services/db_worker.h"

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

}  // namespace ledgio
