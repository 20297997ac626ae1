#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <initializer_list>

class QApplication;
class QWidget;

namespace ledgio {

// The colours the screens use, by what they mean. Each has a light and a dark value.
enum class ColourRole {
    Primary,          // the brand: actions, links, totals, selected chips
    PrimaryDeep,      // brand-coloured text on a brand tint
    PrimaryDark,      // a deep brand ground under white text: bars, bands, gradients
    PrimarySoft,      // a brand button that cannot be pressed, a focus edge on the brand
    PrimaryTint,      // pale ground under brand text: chosen tiles, headers, badges
    Danger,           // failed, refused, debt, delete
    DangerText,       // amounts owed, losses, errors in text
    DangerTint,
    Success,          // done, paid, restored
    SuccessText,      // amounts received, profits, in stock
    SuccessTint,
    Warning,          // partly paid, pending, moved to the trash
    WarningText,      // pending amounts, edited records
    WarningTint,
    Offline,          // working offline
    FocusRing,        // the button the keyboard is on, on any fill
    Attention,        // the count of unread notices
    Info,             // cash and stock values
    InfoText,         // edit actions
    Accent,           // customers, sharing, purchase orders
    AccentTint,
    Muted,            // muted icons, empty states, chevrons
    MutedText,        // secondary text, captions
    ErrorPanel,       // a notice that something could not be read or started
    ErrorPanelText,
    Notice,           // a pale ground under a hint
    Text,             // the page's text
    TextSoft,         // text of plain buttons and tabs
    TextSecondary,    // labels beside values
    Ink,              // blue-grey text and icons on chips and bars
    InkSoft,          // quieter blue-grey text and icons
    Slate,            // blue-grey figures: other people, costs
    SlateSoft,        // hints under a form
    SlatePale,        // placeholders in an empty picture
    Page,             // the page under the cards
    Card,             // a card, a field, a plain button
    CardSubtle,       // a card set apart, odd rows
    RowStripe,        // every other row of a long list
    RowModified,      // a row changed since it was made
    Border,           // the edge of a card, a divider
    BorderStrong,     // the edge of a field, a disabled fill, a drag handle
    BorderSoft,       // a tab's ground, an empty track
    Divider,          // a quiet edge between rows and around panels
    Rule,             // a blue-grey edge between areas
    FieldBorder,      // the edge of a chip, an empty picture
    Chip,             // the ground of a round chip on a bar
    ChipHover,
    Toolbar,          // the ground of a side tool bar
    ToolbarEdge,
    SnackGround,      // a short message's bar
    PrimaryLight,     // the mark of the chosen sidebar entry, a brand panel edge
    BrandTop,         // the welcome pages' brand gradient, from top
    BrandBottom,
    Owe,              // what the user owes
    Lend,             // what the user is owed
    DueSoon,          // a debt due soon
    Blue,             // figures and categories in blue
    Purple,           // figures and categories in purple
    Brown,            // fixed assets
    BrownDeep,        // the cost of goods sold
    AccentDeep,       // purchases and customers headings
    Sidebar,          // the ground of the sidebar, dark in both looks
    Cyan,             // a linked phone
    BlueGrey,         // reports, an untouched document
    AmberDeep,        // a hint's icon
    CloseLight,       // the window's own close light, as desktop systems draw it
    CloseLightEdge,
    CloseLightGlyph,
};

// The colours of a printed page, by what they mean. A page is printed on
// white paper whatever look the screens have, so each has one value.
enum class PaperColour {
    Text,           // the page's text
    Label,          // a label beside its figure
    LabelSoft,      // a quieter caption beside a figure
    Caption,        // secondary text: dates, the letterhead's lines, notes
    Rule,           // dividers, the edges of tables and boxes
    RuleStrong,     // the line to sign on
    Shade,          // a band set apart: the amount in words, a box
    ShadeSoft,      // the head of a schedule, a note's band
    ShadePale,      // the ground of a totals box
    OnColour,       // letters on a coloured ground
    Brand,          // the shop's headings and bands
    InstitutionBrand,  // the institution's documents' headings and bands
    Gain,           // a profit
    Success,        // paid, received, in cash
    SuccessTint,
    Warning,        // partly paid, pending
    WarningTint,
    WarningDeep,    // a credit carried over
    Danger,         // a debt, a loss, costs
    DangerTint,
    DangerStrong,   // what remains to pay
    Purchase,       // purchase orders
    PurchaseTint,
};

// The light and dark looks of the application, both from the teal seed colour.
struct LedgioTheme
{
    // The seed of both looks, fixed: the brand's own colour.
    static constexpr QRgb kSeed = 0xFF00897B;

    // The colour of `role` in the look applied last, light until one is applied.
    static QColor colour(ColourRole role);
    static QColor colour(ColourRole role, bool dark);
    static QRgb rgb(ColourRole role) { return colour(role).rgb(); }
    static QString hex(ColourRole role) { return colour(role).name(); }
    // `sheet` with each `@role` (as `@primary`, `@mutedText`) replaced by the
    // role's colour in the look applied; an unknown name is left as it is.
    // `@role/30` is the role's colour seen through, 0 clear to 255 solid.
    // A widget's own sheet is given by setSheet(), which keeps its roles.
    static QString sheet(const QString& sheet);
    // Gives `widget` the style sheet `sheet` with each `@role` in the colour
    // of the look applied. A switch of the look gives it the same sheet in
    // the new look, unless its screen gave it another sheet since.
    static void setSheet(QWidget* widget, const QString& sheet);
    // The `@role` sheet setSheet() gave `widget`, for a sheet made from it;
    // its own sheet as it is when it was given none.
    static QString roleSheet(const QWidget* widget);
    // One colour of a widget's own palette, taken from a role.
    struct PaletteRole
    {
        QPalette::ColorRole slot;
        ColourRole role;
        QPalette::ColorGroup group = QPalette::All;
    };
    // Sets those colours of `widget`'s palette to their roles' colours in
    // the look applied; a switch of the look sets them again in the new look.
    static void setPaletteRoles(QWidget* widget, std::initializer_list<PaletteRole> roles);
    // The name a style sheet uses for `role`, without the `@`.
    static QString roleName(ColourRole role);
    // The look the colours are read from: dark or light.
    static bool darkLook();
    // A colour of a printed page as its HTML writes it: "#RRGGBB".
    static QString paper(PaperColour colour);
    // `html` with each `@name` of a paper colour (as `@caption`, `@rule`)
    // written as that colour; made before the page's own text goes in.
    static QString onPaper(const QString& html);

    // `colour` seen through: 0 is clear, 255 solid.
    static QColor withAlpha(QRgb colour, int alpha)
    {
        QColor seen(colour);
        seen.setAlpha(alpha);
        return seen;
    }

    // The style sheets copied across screens, their colours as `@role`
    // names, for setSheet().
    // A rounded card named `objectName`, on the base colour with a thin border.
    static QString cardSheet(const QString& objectName, int radius = 14);
    // A round choice chip that fills with the brand colour when checked.
    static QString choiceChipSheet(int verticalPadding = 4);
    // A choice chip outlined in the brand colour, filled when checked.
    static QString outlineChipSheet();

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
    // Written with `@role` names, for setSheet().
    static QString toolButtonFocusRing();
};

}  // namespace ledgio
