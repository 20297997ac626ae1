#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgio {

// The writes pulls made to the stores in this run, in order, for an owner of
// figures over a list who would rather follow what a pull changed than read
// the whole list again. Each write of a key by a pull's join is told once it
// is committed; a list of records written over a list tells the records that
// left it and those that came, as their texts, and the first records of the
// list as written. The records are compared as texts: a record whose text is
// unchanged counts as the same record, and a list the same records in
// another order tells nothing left or came.
//
// A write is compared only while somebody follows its store (Following):
// the comparison reads the list as it stood and cuts both texts into
// records, work a pull is spared while nobody asks for it; any other write
// is told untold.
//
// Only the latest writes are kept (at most kKept, holding at most kKeptBytes
// of records): an owner that asks for the writes since a mark taken too long
// ago is told nothing, and reads its list again.
struct PulledWrite
{
    std::uint64_t number = 0;  // counted from 1 at the start, in the order of the writes
    std::string store;
    std::string key;
    // Whether the records that left and came are told: false when either
    // text is not a list of records, or the change is too long to keep.
    bool told = false;
    std::vector<std::string> gone;
    std::vector<std::string> came;
    std::vector<std::string> head;  // the first records of the list as written, at most kHead
};

class PulledWrites
{
public:
    static constexpr std::size_t kHead = 32;
    // The most records a write tells as gone and come together.
    static constexpr std::size_t kMostChanged = 4096;
    // The most writes kept, and the most bytes of records they keep together.
    static constexpr std::size_t kKept = 256;
    static constexpr std::size_t kKeptBytes = 16 * 1024 * 1024;

    // Held by an owner of figures while it follows a store's pulls.
    class [[nodiscard]] Following
    {
    public:
        explicit Following(std::string store);
        ~Following();
        Following(const Following&) = delete;
        Following& operator=(const Following&) = delete;

    private:
        std::string m_store;
    };
    // Whether somebody follows the store's pulls now.
    static bool followed(const std::string& store);
    // A write of the key told without what it changed.
    static PulledWrite untold(std::string store, std::string key);

    // The number of the last write told, to ask for the writes after it.
    static std::uint64_t mark();
    // Every write to `store` told after `mark`, in order; nothing when some
    // of them are no longer kept.
    static std::optional<std::vector<PulledWrite>> since(std::uint64_t mark, const std::string& store);

    // What writing `after` over `before` changes in a list of records,
    // unnumbered (told() numbers it): told only when both are lists.
    // `beforeRecords` and `afterRecords`, when given, are the texts of
    // their records, exactly as they are joined in them.
    static PulledWrite compare(std::string store, std::string key, std::optional<std::string_view> before,
                               std::string_view after, const std::vector<std::string_view>* beforeRecords = nullptr,
                               const std::vector<std::string_view>* afterRecords = nullptr);
    // Tells writes that were committed, in the order they were made.
    static void tell(std::vector<PulledWrite> writes);
};

}  // namespace ledgio
