/*
 * Packs record texts end to end into blocks, with a view and a block index kept for each row.
 * Letting rows go counts their blocks down to zero and frees the bytes. Adding must be over by
 * then, and the joined text already made, since the views own nothing.
 */
#include "core/row_texts.h"

#include <algorithm>
#include <cstring>

namespace ledgio {

void RowTexts::add(std::string_view text)
{
    // Blocks of two megabytes are mapped apart and unmapped as they go; a
    // record longer than that has a block of its own.
    constexpr std::size_t kBlockBytes = std::size_t(2) << 20;
    Block* block = m_blocks.empty() ? nullptr : m_blocks.back().get();
    if (!block || block->size - block->used < text.size()) {
        auto made = std::make_unique<Block>();
        made->size = std::max(kBlockBytes, text.size());
        made->bytes.reset(new char[made->size]);
        block = made.get();
        m_blocks.push_back(std::move(made));
    }
    m_blockOf.push_back(std::uint32_t(m_blocks.size() - 1));
    char* at = block->bytes.get() + block->used;
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    block->used += text.size();
    block->left.fetch_add(1, std::memory_order_relaxed);
    m_rows.emplace_back(at, text.size());
    m_bytes += text.size();
}

std::string RowTexts::joined() const
{
    std::string text;
    // Brackets and commas need one byte more than the row count; an empty list gives "[]".
    text.reserve(m_bytes + m_rows.size() + 2);
    text += '[';
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i > 0)
            text += ',';
        text += m_rows[i];
    }
    text += ']';
    return text;
}

void RowTexts::letGo(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to && i < m_rows.size(); ++i) {
        Block& block = *m_blocks[m_blockOf[i]];
        // fetch_sub returns the count before it: three records see 3, 2, 1, and whoever sees 1
        // frees the block. So each record may be let go only once.
        if (block.left.fetch_sub(1, std::memory_order_acq_rel) == 1)
            block.bytes.reset();
    }
}

}  // namespace ledgio
