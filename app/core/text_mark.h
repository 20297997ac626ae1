#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ledgio {

// What a long text is known by without keeping it: its length and a hash
// of its bytes.
struct TextMark
{
    // How far a text's head goes: the mark of that much of it is kept too.
    static constexpr std::size_t kHead = 64 * 1024;

    std::size_t length = 0;
    std::size_t hash = 0;
    // The hash of the text's first kHead bytes (of all of it when shorter),
    // for telling early that a text is not this one; 0 when not known.
    // Marks are the same text by their length and hash alone.
    std::size_t head = 0;

    static TextMark of(std::string_view text);
    bool operator==(const TextMark& other) const { return length == other.length && hash == other.hash; }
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
    void addPart(std::string_view part);
    std::size_t hashNow() const;
    void take(std::uint64_t word);
    static std::uint64_t mixed(std::uint64_t state, std::uint64_t word);

    std::size_t m_head = 0;  // once kHead bytes came

    std::uint64_t m_state = 0x9E3779B97F4A7C15ULL;
    std::size_t m_length = 0;
    unsigned char m_pending[8] = {};
    std::size_t m_pendingSize = 0;
};

}  // namespace ledgio
