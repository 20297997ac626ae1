// Replays a fuzz target's corpus without libFuzzer: every file of the given
// folders (or the given files) is fed to the target once. With
// --names-memory it then reads and drops 500,000 new member names three
// times and checks that memory comes back to what the first round left.
#include "core/json.h"

#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pages the process holds in memory, in bytes.
std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(4096);
}

// Names no value uses any more are freed: reading new names round after
// round leaves memory where the first round left it.
bool namesComeBack()
{
    constexpr int kNames = 500000;
    constexpr int kPerRecord = 50;
    std::size_t firstInUse = 0;
    for (int round = 0; round < 3; ++round) {
        {
            std::string text = "[";
            for (int i = 0; i < kNames; ++i) {
                if (i % kPerRecord == 0)
                    text += i == 0 ? "{" : "},{";
                else
                    text += ",";
                text += "\"round " + std::to_string(round) + " name " + std::to_string(i) + "\":" + std::to_string(i);
            }
            text += "}]";
            const std::optional<ledgio::Json> read = ledgio::parseJson(text);
            if (!read || read->size() != std::size_t(kNames / kPerRecord)) {
                std::fprintf(stderr, "the names' text did not read\n");
                return false;
            }
        }
        malloc_trim(0);
        const std::size_t resident = residentBytes();
        const std::size_t inUse = mallinfo2().uordblks;
        std::printf("names round %d: %.1f MB resident, %.1f MB in use\n", round + 1, double(resident) / 1e6,
                    double(inUse) / 1e6);
        if (round == 0) {
            firstInUse = inUse;
        } else if (double(inUse) > 1.1 * double(firstInUse)) {
            // What the allocator holds for the program is the measure; the
            // pages the system leaves resident (huge pages folded in the
            // background, say) are only told.
            std::fprintf(stderr, "memory grows with every round of new names\n");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool namesMemory = false;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--names-memory") {
            namesMemory = true;
            continue;
        }
        const std::filesystem::path path(argument);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else {
            inputs.push_back(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const auto& path : inputs) {
        const std::string data = contentsOf(path);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    if (inputs.empty()) {
        std::fprintf(stderr, "no input to replay\n");
        return 1;
    }
    if (namesMemory && !namesComeBack())
        return 1;
    return 0;
}
