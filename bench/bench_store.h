#pragma once

#include <QTemporaryDir>

namespace ledgio::bench {

// The stores and preferences of a benchmark, in a folder of their own that
// goes away with this object: registers the platform services they need and
// opens the stores. Make one after the application object.
class BenchStore
{
public:
    BenchStore();

private:
    QTemporaryDir m_dir;
};

}  // namespace ledgio::bench
