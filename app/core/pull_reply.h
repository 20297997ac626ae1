#pragma once

#include "core/local_db.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledgio {

// The entries of a pull's reply, in order, up to the first malformed one.
struct PullReply
{
    std::vector<PulledEntry> entries;
    bool complete = false;  // the reply said success and every entry was read
    // A text left out as the reply arrived (see PullReplyStream) cannot be
    // accounted for: nothing was read, and the reply must be asked for again
    // and kept whole.
    bool askAgainWhole = false;
};

// A data text left out of a reply as it arrived: where its `""` stands in
// the text kept, and the mark of the text that stood there.
struct LeftOutText
{
    std::size_t at = 0;
    TextMark mark;
};

// A long data text read as the reply arrived (see PullReplyStream): where
// its `""` stands in the text kept, what it reads as, and the mark of the
// text as it stood on the wire.
struct ReadAsideText
{
    std::size_t at = 0;
    std::string text;
    TextMark mark;
};

// Whether this computer sent `key` of store `dbName` last with a text that
// bears `wireMark` on the wire, and nothing made it new here since.
using SentLast = std::function<bool(const std::string& dbName, const std::string& key, const TextMark& wireMark)>;

// Reads the reply of a pull: {"success": true, "blobs": [{"db_name",
// "key", "data", "updated_at"}, ...]}, blobs absent or null counting as
// none. A reply that is not JSON gives nothing. Entries are taken in order
// up to the first that is not an object of four texts with a readable
// time. The data of an entry that `sentLast` recognises by its text as
// written on the wire is not read: the entry comes with `leftOut` set
// instead. Any other reply reads as the plain JSON reader reads it.
PullReply readPullReply(std::string_view body, const SentLast& sentLast = {});
// A text that grows at its end, in one block that is never copied. Once
// long, it is laid out in room reserved far beyond what a reply needs and
// taken up a page at a time as it is written (in large pages where the
// system gives them): a reply of a hundred megabytes kept as it arrives
// never stands twice in memory, and its pages are never moved, as moving
// them makes each one cost a fresh page's price again when it is read.
class GrowingText
{
public:
    GrowingText() = default;
    GrowingText(const GrowingText&) = delete;
    GrowingText& operator=(const GrowingText&) = delete;
    ~GrowingText();

    void append(std::string_view part);
    std::size_t size() const { return m_size; }
    std::string_view view() const { return {m_data, m_size}; }
    // Lets go of the text and its room.
    void clear();

private:
    void grow(std::size_t needed);

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_room = 0;
    bool m_reserved = false;  // the room is a reservation of its own, not the allocator's
};

// Takes a pull's reply a part at a time as it arrives and keeps it, except
// the data text of an entry that this computer sent last as far as its store
// and key tell (given, with the marks it may bear, by `sentMarks`): such a
// text is never held, only marked as it passes, and `""` is kept in its
// place. Only an entry whose "db_name" and "key" come before its "data" can
// be recognised so. A text whose head is not the head of the one sent is
// kept after all (another computer's change at the top of a list, say);
// when a text found otherwise only once it passed is not the one sent, it
// is lost: the reply must then be asked for again and kept whole.
// Any other entry's long data text (another computer's list) is read as it
// arrives, on the thread the parts are added on, and never kept as it came:
// `""` is kept in its place. One the quick reader cannot read (an escape of
// a character's code, say) is lost in the same way, unless it is still
// short enough to be kept after all.
class PullReplyStream
{
public:
    using SentMarks = std::function<std::vector<TextMark>(const std::string& dbName, const std::string& key)>;

    explicit PullReplyStream(SentMarks sentMarks);

    void add(std::string_view part);

    std::string_view kept() const { return m_kept.view(); }
    void dropKept() { m_kept.clear(); }
    const std::vector<LeftOutText>& leftOut() const { return m_leftOut; }
    std::vector<ReadAsideText>& readAside() { return m_readAside; }
    bool lost() const { return m_lost; }

private:
    enum class Text { None, Name, DbName, Key, Skipped, Aside, Other };

    void startText();
    void endText();
    void startAside();
    bool readHeldAside();
    void takeAside(std::string_view inside, const char* bytes, std::size_t& keepFrom, bool endsInEscape);
    bool readAsideBytes(std::string_view inside, bool endsInEscape);
    void keepHeldText();
    void structure(char c);
    bool inEntry() const;

    SentMarks m_sentMarks;
    GrowingText m_kept;
    std::vector<LeftOutText> m_leftOut;
    bool m_lost = false;

    std::vector<char> m_open;         // the containers open, innermost last
    std::vector<char> m_expectName;   // by container: whether a member's name comes next
    std::string m_topName;            // the member of the reply being read
    std::string m_entryName;          // the member of the entry being read
    std::optional<std::string> m_dbName, m_key;  // the entry's, as far as read
    bool m_entryStopped = false;      // the entry is not one to leave out
    bool m_inBlobs = false;

    Text m_text = Text::None;         // inside a text: which
    bool m_escaped = false;
    std::string m_captured;           // a short text's inside, as on the wire
    TextMarker m_marker;
    std::vector<TextMark> m_expected;  // the marks a text passing may bear
    std::string m_heldHead;           // the head of a text passing, until its mark tells;
                                      // a text read aside as it came, while it is short
    std::size_t m_leftAt = 0;
    std::vector<ReadAsideText> m_readAside;
    std::string m_aside;              // what the text read aside reads as, so far
    std::string m_asideUnit;          // its last bytes, a unit cut short between two parts
    bool m_asideHeld = true;          // its text as it came is held still (it is short)
    bool m_asideFailed = false;
};

// The same for the reply a PullReplyStream took: the text it kept, with the
// texts it left out and those it read as they arrived; the kept text is let
// go of as it is read, and must not be read again. Every text left out must
// be one that `sentLast` recognises, and every text left out or read aside
// must stand in an entry the frame reader reads, and a long text kept must
// read without the general reader (it holds no \u escape); else the reply
// reads as askAgainWhole. With nothing left out, read aside or let go of,
// any reply reads as the plain JSON reader reads it.
PullReply readPullReply(PullReplyStream& stream, const SentLast& sentLast);

}  // namespace ledgio
