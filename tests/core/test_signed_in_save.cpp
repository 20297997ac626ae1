// A signed-in save of a long list, against the loopback stand-in: its text
// reaches the service without ever being copied or written on the interface
// thread. This program watches every block the interface thread asks of
// the allocator while the save and its push run.
#include "core/local_db.h"
#include "core/server_sync_service.h"
#include "core/sync_auth.h"
#include "support/standin.h"
#include "support/test_platform.h"
#include "support/waits.h"

#include <QTest>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <pthread.h>

using namespace ledgio;
using namespace ledgio::test;

// The allocator's own entry points, which the ones below hand every request to.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);

namespace {

std::atomic<bool> g_watching{false};
std::atomic<pthread_t> g_watched{};
std::atomic<std::size_t> g_largest{0};

// Called for every request: keeps the largest one the watched thread made
// while watching. Allocates nothing itself.
void seen(std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed) || !pthread_equal(pthread_self(), g_watched.load()))
        return;
    std::size_t largest = g_largest.load(std::memory_order_relaxed);
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
    }
}

// Watches the interface thread's requests from its creation to its end.
class InterfaceThreadAllocations
{
public:
    InterfaceThreadAllocations()
    {
        g_largest = 0;
        g_watched = pthread_self();
        g_watching = true;
    }
    ~InterfaceThreadAllocations() { g_watching = false; }
    std::size_t largest() const { return g_largest.load(); }
    // Runs the test's own look at what was sent unwatched: nothing of the
    // program runs on the interface thread meanwhile.
    template <typename F>
    static auto unwatched(F look)
    {
        g_watching = false;
        auto seen = look();
        g_watching = true;
        return seen;
    }
};

}  // namespace

extern "C" void* malloc(std::size_t size)
{
    seen(size);
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size)
{
    seen(count * size);
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size)
{
    seen(size);
    return __libc_realloc(block, size);
}

namespace {

const QString kWorkspace = QStringLiteral("LDG-AAAA-BBBB");

// A list of `count` sales as a store holds it; about 300 bytes a sale.
Json sales(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", "sale_" + std::to_string(i)},
                            {"invoiceName", "Customer " + std::to_string(i) + " with a name long enough"},
                            {"items", Json::array({Json{{"name", "Green tea, box of 25"}, {"price", 18.75}, {"qty", 2}}})},
                            {"total", 37.5},
                            {"date", "2024-05-01T10:15:30.123"}});
    return list;
}

// The texts of `key` the stand-in received in pushes.
std::vector<std::string> pushedTexts(Standin& standin, const char* key)
{
    std::vector<std::string> texts;
    for (const auto& request : standin.requestsTo("/api/sync/push")) {
        const Json body = Json::parse(request["body"].get<std::string>());
        for (const auto& blob : body["blobs"]) {
            if (blob["key"].get<std::string>() == key)
                texts.push_back(blob["data"].get<std::string>());
        }
    }
    return texts;
}

}  // namespace

class SignedInSaveTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlatform> m_platform;
    Standin m_standin;

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = std::make_unique<TestPlatform>();
        QVERIFY(startStandin(m_standin, {.syncSignIn = true}));
        ServerSyncService::setIdentity(kWorkspace, QStringLiteral("device-1"));
        // The first pull of the run opens the pushes of the writes.
        QVERIFY(await(ServerSyncService::pullAndMerge()));
    }
    void cleanupTestCase() { m_platform.reset(); }

    // The save writes the list's text on the store's thread; the push sends
    // that text as it is. The interface thread asks for no block as large
    // as a tenth of it on the way: it neither copies nor writes it.
    void aSaveHandsTheInterfaceThreadNoLongText()
    {
        Json list = sales(25000);
        const std::size_t textSize = dumpJson(list).size();
        QVERIFY2(textSize > 4'000'000, qPrintable(QString::number(textSize)));
        std::vector<ValueToSave> values;
        values.push_back(ValueToSave{"ledgio_sales", std::move(list)});

        std::size_t largest = 0;
        {
            const InterfaceThreadAllocations watch;
            const std::vector<bool> written = await(LocalDb::instance().saveRunIfChanged(std::move(values)));
            QCOMPARE(written, std::vector<bool>{true});
            QTRY_VERIFY(InterfaceThreadAllocations::unwatched([&] { return !pushedTexts(m_standin, "ledgio_sales").empty(); }));
            largest = watch.largest();
        }
        QVERIFY2(largest < textSize / 10,
                 qPrintable(QStringLiteral("%1 bytes asked on the interface thread for a text of %2")
                                .arg(largest)
                                .arg(textSize)));
        // What was sent is what the store holds.
        QCOMPARE(pushedTexts(m_standin, "ledgio_sales").back(), await(LocalDb::instance().getString("ledgio_sales")).value());
    }
};

QTEST_MAIN(SignedInSaveTest)
#include "test_signed_in_save.moc"
