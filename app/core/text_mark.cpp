/*
 * Computes a 64-bit hash of a text that arrives in pieces, eight bytes at a time. add() splits a
 * part where the head ends, and addPart() first fills up the bytes left pending, so words start at
 * multiples of eight from the text's beginning however it was cut. mark() finishes a copy of the
 * state, so more parts may follow it.
 */
#include "core/text_mark.h"

#include <algorithm>
#include <cstring>

namespace ledgio {

TextMark TextMark::of(std::string_view text)
{
    TextMarker marker;
    marker.add(text);
    return marker.mark();
}

namespace {

constexpr std::uint64_t rotateLeft(std::uint64_t value, int by)
{
    // by must lie between 1 and 63: at 0 the right shift would be by 64, which is undefined.
    return (value << by) | (value >> (64 - by));
}

std::uint64_t littleEndianWord(const unsigned char* bytes)
{
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = (word << 8) | bytes[i];
    return word;
}

}  // namespace

std::uint64_t TextMarker::mixed(std::uint64_t state, std::uint64_t word)
{
    word *= 0x87C37B91114253D5ULL;
    word = rotateLeft(word, 31);
    word *= 0x4CF5AD432745937FULL;
    state ^= word;
    return rotateLeft(state, 27) * 5 + 0x52DCE729;
}

void TextMarker::take(std::uint64_t word)
{
    m_state = mixed(m_state, word);
}

void TextMarker::add(std::string_view part)
{
    // The head's hash is taken as the text's kHead-th byte comes.
    if (m_length < TextMark::kHead && m_length + part.size() >= TextMark::kHead) {
        // With 65,530 bytes taken and a part of 10, first is 6: those six complete the head and
        // the other four follow.
        const std::size_t first = TextMark::kHead - m_length;
        addPart(part.substr(0, first));
        m_head = hashNow();
        part.remove_prefix(first);
    }
    addPart(part);
}

void TextMarker::addPart(std::string_view part)
{
    m_length += part.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(part.data());
    std::size_t size = part.size();
    if (m_pendingSize > 0) {
        const std::size_t fill = std::min(size, 8 - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, bytes, fill);
        m_pendingSize += fill;
        bytes += fill;
        size -= fill;
        if (m_pendingSize < 8)
            return;
        take(littleEndianWord(m_pending));
        m_pendingSize = 0;
    }
    // The state is held here meanwhile: written back at every word, as
    // the bytes may be anything, it made each word wait for the store.
    std::uint64_t state = m_state;
    for (; size >= 8; bytes += 8, size -= 8)
        state = mixed(state, littleEndianWord(bytes));
    m_state = state;
    // Fewer than eight bytes are left, so they fit and wait for the next part.
    std::memcpy(m_pending, bytes, size);
    m_pendingSize = size;
}

TextMark TextMarker::mark() const
{
    const std::size_t hash = hashNow();
    return {m_length, hash, m_length < TextMark::kHead ? hash : m_head};
}

std::size_t TextMarker::hashNow() const
{
    std::uint64_t state = m_state;
    unsigned char tail[8] = {};
    std::memcpy(tail, m_pending, m_pendingSize);
    std::uint64_t word = littleEndianWord(tail) * 0x87C37B91114253D5ULL;
    state ^= rotateLeft(word, 31) * 0x4CF5AD432745937FULL;
    // The length tells apart texts whose zero-padded tails are alike, such as "a" and "a" with a
    // zero byte after it.
    state ^= static_cast<std::uint64_t>(m_length);
    state ^= state >> 33;
    state *= 0xFF51AFD7ED558CCDULL;
    state ^= state >> 33;
    state *= 0xC4CEB9FE1A85EC53ULL;
    state ^= state >> 33;
    return static_cast<std::size_t>(state);
}

}  // namespace ledgio
