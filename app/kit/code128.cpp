/*
 * Turns text into a Code 128 picture in three stages, each built on the one before: symbol values
 * with a check value, then bar and space widths, then pixels. Text that cannot be encoded stops at
 * the first stage, and the empty result is handed on by the others. No state is kept between
 * calls.
 */
#include "kit/code128.h"

#include <QPainter>

namespace ledgio {

namespace {

// The bar and space widths of the 107 symbols, bar first.
constexpr const char* kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kStartB = 104;
// The stop symbol has seven elements and 13 modules, the others six elements and 11 modules.
constexpr int kStop = 106;
constexpr int kQuietModules = 10;

}  // namespace

// For "A" the value is 65 - 32 = 33 and the sum 104 + 1 * 33 = 137, which leaves 34 modulo 103, so
// the words are 104, 33, 34, 106.
std::optional<std::vector<int>> Code128::codeWords(const QString& data)
{
    if (data.isEmpty())
        return std::nullopt;
    std::vector<int> words{kStartB};
    long checksum = kStartB;
    long position = 1;
    for (const QChar c : data) {
        const char16_t u = c.unicode();
        if (u < 32 || u > 127)
            return std::nullopt;
        const int value = int(u) - 32;
        words.push_back(value);
        // The weight is the position of the character counted from 1, so swapping two different
        // neighbours changes the sum.
        checksum += value * position++;
    }
    words.push_back(int(checksum % 103));
    words.push_back(kStop);
    return words;
}

std::optional<std::vector<int>> Code128::widths(const QString& data)
{
    const auto words = codeWords(data);
    if (!words)
        return std::nullopt;
    std::vector<int> out;
    // Six elements for each word, and one more for the final bar of the stop symbol.
    out.reserve(words->size() * 6 + 1);
    for (const int word : *words) {
        for (const char* p = kPatterns[word]; *p; ++p)
            out.push_back(*p - '0');
    }
    return out;
}

QImage Code128::image(const QString& data, int moduleWidth, int height)
{
    const auto elements = widths(data);
    if (!elements || moduleWidth < 1 || height < 1)
        return {};
    // For "A" the elements take 3 * 11 + 13 = 46 modules, and the two quiet zones bring that to
    // 66, or 132 pixels at a module width of 2.
    int modules = 2 * kQuietModules;
    for (const int w : *elements)
        modules += w;
    QImage picture(modules * moduleWidth, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    int x = kQuietModules * moduleWidth;
    // One flag serves the whole row: a six-element symbol starts with a bar and ends with a space,
    // so the alternation carries on across symbol borders.
    bool bar = true;
    for (const int w : *elements) {
        if (bar)
            painter.fillRect(x, 0, w * moduleWidth, height, Qt::black);
        x += w * moduleWidth;
        bar = !bar;
    }
    painter.end();
    return picture;
}

}  // namespace ledgio
