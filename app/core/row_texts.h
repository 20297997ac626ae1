#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ledgio {

// The texts of a list's records as its rows hold them, in order, copied out
// of the store in blocks rather than joined into the list's one text: each
// record is read from its own bytes, and a block is let go once every
// record in it has been read.
class RowTexts
{
public:
    RowTexts() = default;
    RowTexts(RowTexts&&) noexcept = default;
    RowTexts& operator=(RowTexts&&) noexcept = default;

    // Copies a record's text in after the others.
    void add(std::string_view text);
    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    // The text of the record at `index`, while its block is held.
    std::string_view at(std::size_t index) const { return m_rows[index]; }
    // The bytes of every record's text.
    std::size_t bytes() const { return m_bytes; }
    // The list's text as ListRows::assemble makes it.
    std::string joined() const;
    // The records from `from` to before `to` are read and will not be asked
    // for again: a block goes once each of its records is. Safe from
    // several threads at once for ranges that do not overlap.
    void letGo(std::size_t from, std::size_t to);

private:
    struct Block
    {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
        std::atomic<std::size_t> left{0};  // records in it not let go yet
    };
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<std::string_view> m_rows;
    std::vector<std::uint32_t> m_blockOf;
    std::size_t m_bytes = 0;
};

}  // namespace ledgio
