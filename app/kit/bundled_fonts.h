#pragma once

#include <QStringList>

namespace ledgio {

// The fonts the program brings along, so that no desktop draws an empty box
// for a character of its screens: Cairo for the text, then the emoji and
// sign fonts for the characters Cairo lacks. All are under the SIL Open Font
// License (resources/fonts/OFL.txt and OFL-Noto.txt).
struct BundledFonts
{
    // The font files, as resource paths: Cairo's two faces first.
    static QStringList files();
    // The families after Cairo, in the order a character Cairo lacks is
    // looked for: colour emoji, then the signs, then the arrows of math.
    static QStringList fallbackFamilies();
};

}  // namespace ledgio
