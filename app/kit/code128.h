#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace ledgio {

// Code 128 bar codes (code set B: the printable ASCII characters), as the
// widths of their bars and spaces and as a black-on-white picture.
class Code128
{
public:
    // The element widths in modules, bar first, from the start code to the
    // stop code with its final bar; nothing for an empty text or one with a
    // character outside code set B (an Arabic letter, a control character).
    static std::optional<std::vector<int>> widths(const QString& data);

    // The bars `moduleWidth` pixels per module and `height` pixels high,
    // with a quiet zone of ten modules on both sides; a null picture when
    // the text cannot be encoded.
    static QImage image(const QString& data, int moduleWidth, int height);

    // The symbol value of each code word: the start code, the characters,
    // the check value, the stop code.
    static std::optional<std::vector<int>> codeWords(const QString& data);
};

}  // namespace ledgio
