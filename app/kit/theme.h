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

    // The colours of the whole application, one of each. The bright shade
    // fills bars, buttons, badges and icons; the deep shade of the same colour
    // is for figures and text on a light page, where the bright one reads poorly.
    static constexpr QRgb kTeal = kSeed;               // the brand: actions, links, totals
    static constexpr QRgb kTealDeep = 0xFF00695C;      // teal text on a teal tint
    static constexpr QRgb kRed = 0xFFF44336;           // failed, refused, debt, delete
    static constexpr QRgb kRedText = 0xFFC62828;       // amounts owed, losses, errors in text
    static constexpr QRgb kGreen = 0xFF4CAF50;         // done, paid, restored
    static constexpr QRgb kGreenText = 0xFF388E3C;     // amounts received, profits, in stock
    static constexpr QRgb kOrange = 0xFFFF9800;        // partly paid, pending, moved to the trash
    static constexpr QRgb kOrangeText = 0xFFF57C00;    // pending amounts, edited records
    static constexpr QRgb kAmber = 0xFFFFA000;         // working offline
    static constexpr QRgb kFocusRing = 0xFFFFB300;     // the button the keyboard is on, on any fill
    static constexpr QRgb kBlue = 0xFF1E88E5;          // cash and stock values
    static constexpr QRgb kBlueText = 0xFF1565C0;      // edit actions
    static constexpr QRgb kPurple = 0xFF8E24AA;        // customers, sharing, purchase orders
    static constexpr QRgb kGrey = 0xFF9E9E9E;          // muted icons, empty states
    static constexpr QRgb kGreyText = 0xFF757575;      // secondary text
    // Pale grounds under a status colour.
    static constexpr QRgb kGreenTint = 0xFFE8F5E9;
    static constexpr QRgb kOrangeTint = 0xFFFFF3E0;
    static constexpr QRgb kRedTint = 0xFFFFEBEE;
    static constexpr QRgb kPurpleTint = 0xFFF3E5F5;
    // A notice that something could not be read or started.
    static constexpr QRgb kErrorPanel = 0xFFFDECEA;
    static constexpr QRgb kErrorPanelText = 0xFFB71C1C;
    // The window's own close light, as desktop systems draw it.
    static constexpr QRgb kCloseLight = 0xFFFF5F57;
    static constexpr QRgb kCloseLightEdge = 0xFFE0443E;
    static constexpr QRgb kCloseLightGlyph = 0xFF8B1A10;

    // `colour` seen through: 0 is clear, 255 solid.
    static QColor withAlpha(QRgb colour, int alpha)
    {
        QColor seen(colour);
        seen.setAlpha(alpha);
        return seen;
    }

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
    // The ring of a tool button the keyboard is on, for a button whose own
    // style sheet sets its border: an own sheet outranks the theme's rule.
    static QString toolButtonFocusRing();
};

}  // namespace ledgio
