#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace ledgio {

// The light and dark looks of the application, both from the teal seed colour.
struct LedgioTheme
{
    static constexpr QRgb kSeed = 0xFF00897B;

    QPalette palette;
    QString styleSheet;
    bool isDark = false;

    static LedgioTheme light();
    static LedgioTheme dark();

    // The bundled Cairo family with colour emoji as fallback.
    static QFont font(int pointSize = 11);
    // Loads the bundled fonts once.
    static void loadFonts();
    // Applies the theme, the font and the direction of the language to the whole application.
    static void apply(bool darkMode, const QString& language);
};

}  // namespace ledgio
