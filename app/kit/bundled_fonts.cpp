/*
 * Returns two fixed lists, the resource paths of the font files and the family names to fall back
 * on; nothing here loads a font or checks that it exists.
 */
#include "kit/bundled_fonts.h"

namespace ledgio {

QStringList BundledFonts::files()
{
    return {QStringLiteral(":/fonts/Cairo_400Regular.ttf"),       QStringLiteral(":/fonts/Cairo_700Bold.ttf"),
            QStringLiteral(":/fonts/NotoColorEmoji.ttf"),         QStringLiteral(":/fonts/NotoSansSymbols2-Regular.ttf"),
            QStringLiteral(":/fonts/NotoSansSymbols-Regular.ttf"), QStringLiteral(":/fonts/NotoSansMath-Regular.ttf")};
}

QStringList BundledFonts::fallbackFamilies()
{
    // Each family has its file in files(), so the two lists must change together.
    return {QStringLiteral("Noto Color Emoji"), QStringLiteral("Noto Sans Symbols2"),
            QStringLiteral("Noto Sans Symbols"), QStringLiteral("Noto Sans Math")};
}

}  // namespace ledgio
