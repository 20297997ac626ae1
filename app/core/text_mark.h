#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ledgio {

// What a long text is known by without keeping it: its length and a hash
// of its bytes.
struct TextMark
{
    std::size_t length = 0;
    std::size_t hash = 0;

    static TextMark of(std::string_view text);
    bool operator==(const TextMark&) const = default;
};

// Makes the mark of a text given a part at a time, as it arrives: however
// the text is cut, the mark is the one TextMark::of gives for it whole.
class TextMarker
{
public:
    void add(std::string_view part);
    std::size_t length() const { return m_length; }
    TextMark mark() const;

private:
    void take(std::uint64_t word);

    std::uint64_t m_state = 0x9E3779B97F4A7C15ULL;
    std::size_t m_length = 0;
    unsigned char m_pending[8] = {};
    std::size_t m_pendingSize = 0;
};

}  // namespace ledgio
