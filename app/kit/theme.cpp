#include "kit/theme.h"

#include "kit/bundled_fonts.h"
#include "kit/glyph_icon.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QResource>
#include <QStyle>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace ledgio {

namespace {

struct RoleColours
{
    ColourRole role;
    const char* name;
    QRgb light;
    QRgb dark;
};

// Dark values keep their meaning on the dark blue-grey page: grounds go dark,
// text and marks go light, tints become deep shades of their colour.
constexpr RoleColours kRoles[] = {
    {ColourRole::Primary, "primary", 0xFF00897B, 0xFF26A69A},
    {ColourRole::PrimaryDeep, "primaryDeep", 0xFF00695C, 0xFF4DB6AC},
    {ColourRole::PrimaryDark, "primaryDark", 0xFF00695C, 0xFF004D40},
    {ColourRole::PrimarySoft, "primarySoft", 0xFF80CBC4, 0xFF2E6B65},
    {ColourRole::PrimaryTint, "primaryTint", 0xFFE0F2F1, 0xFF12332F},
    {ColourRole::Danger, "danger", 0xFFF44336, 0xFFEF5350},
    {ColourRole::DangerText, "dangerText", 0xFFC62828, 0xFFEF5350},
    {ColourRole::DangerTint, "dangerTint", 0xFFFFEBEE, 0xFF3E2226},
    {ColourRole::Success, "success", 0xFF4CAF50, 0xFF66BB6A},
    {ColourRole::SuccessText, "successText", 0xFF388E3C, 0xFF66BB6A},
    {ColourRole::SuccessTint, "successTint", 0xFFE8F5E9, 0xFF1E3A2A},
    {ColourRole::Warning, "warning", 0xFFFF9800, 0xFFFFA726},
    {ColourRole::WarningText, "warningText", 0xFFF57C00, 0xFFFFA726},
    {ColourRole::WarningTint, "warningTint", 0xFFFFF3E0, 0xFF3E3020},
    {ColourRole::Offline, "offline", 0xFFFFA000, 0xFFFFB300},
    {ColourRole::FocusRing, "focusRing", 0xFFFFB300, 0xFFFFCA28},
    {ColourRole::Attention, "attention", 0xFFFFB300, 0xFFFFCA28},
    {ColourRole::Info, "info", 0xFF1E88E5, 0xFF42A5F5},
    {ColourRole::InfoText, "infoText", 0xFF1565C0, 0xFF64B5F6},
    {ColourRole::Accent, "accent", 0xFF8E24AA, 0xFFBA68C8},
    {ColourRole::AccentTint, "accentTint", 0xFFF3E5F5, 0xFF35243B},
    {ColourRole::Muted, "muted", 0xFF9E9E9E, 0xFF90A4AE},
    {ColourRole::MutedText, "mutedText", 0xFF757575, 0xFFB0BEC5},
    {ColourRole::ErrorPanel, "errorPanel", 0xFFFDECEA, 0xFF3E2226},
    {ColourRole::ErrorPanelText, "errorPanelText", 0xFFB71C1C, 0xFFFFCDD2},
    {ColourRole::Notice, "notice", 0xFFFFF8E1, 0xFF3A3422},
    {ColourRole::Text, "text", 0xFF212121, 0xFFECEFF1},
    {ColourRole::TextSoft, "textSoft", 0xFF424242, 0xFFCFD8DC},
    {ColourRole::TextSecondary, "textSecondary", 0xFF616161, 0xFFB0BEC5},
    {ColourRole::Ink, "ink", 0xFF37474F, 0xFFCFD8DC},
    {ColourRole::InkSoft, "inkSoft", 0xFF455A64, 0xFFB0BEC5},
    {ColourRole::Slate, "slate", 0xFF546E7A, 0xFF90A4AE},
    {ColourRole::SlateSoft, "slateSoft", 0xFF78909C, 0xFF90A4AE},
    {ColourRole::SlatePale, "slatePale", 0xFF90A4AE, 0xFF78909C},
    {ColourRole::Page, "page", 0xFFF5F5F5, 0xFF263238},
    {ColourRole::Card, "card", 0xFFFFFFFF, 0xFF37474F},
    {ColourRole::CardSubtle, "cardSubtle", 0xFFFAFAFA, 0xFF3B4C54},
    {ColourRole::RowStripe, "rowStripe", 0xFFF7F8F9, 0xFF3E4F57},
    {ColourRole::RowModified, "rowModified", 0xFFFFF9C4, 0xFF4A4526},
    {ColourRole::Border, "border", 0xFFE0E0E0, 0xFF4F6570},
    {ColourRole::BorderStrong, "borderStrong", 0xFFBDBDBD, 0xFF607D8B},
    {ColourRole::BorderSoft, "borderSoft", 0xFFEEEEEE, 0xFF455A64},
    {ColourRole::Divider, "divider", 0xFFECEFF1, 0xFF455A64},
    {ColourRole::Rule, "rule", 0xFFCFD8DC, 0xFF546E7A},
    {ColourRole::FieldBorder, "fieldBorder", 0xFFB0BEC5, 0xFF78909C},
    {ColourRole::Chip, "chip", 0xFFF1F3F4, 0xFF455A64},
    {ColourRole::ChipHover, "chipHover", 0xFFE0E4E8, 0xFF546E7A},
    {ColourRole::Toolbar, "toolbar", 0xFFF5F6F8, 0xFF2E3C43},
    {ColourRole::ToolbarEdge, "toolbarEdge", 0xFFE0E3E7, 0xFF455A64},
    {ColourRole::SnackGround, "snackGround", 0xFF323232, 0xFF101518},
    {ColourRole::PrimaryLight, "primaryLight", 0xFF4DB6AC, 0xFF80CBC4},
    {ColourRole::BrandTop, "brandTop", 0xFF009688, 0xFF00695C},
    {ColourRole::BrandBottom, "brandBottom", 0xFF004D40, 0xFF00251F},
    {ColourRole::Owe, "owe", 0xFFE53935, 0xFFEF5350},
    {ColourRole::Lend, "lend", 0xFF43A047, 0xFF66BB6A},
    {ColourRole::DueSoon, "dueSoon", 0xFFFB8C00, 0xFFFFA726},
    {ColourRole::Blue, "blue", 0xFF2196F3, 0xFF64B5F6},
    {ColourRole::Purple, "purple", 0xFF9C27B0, 0xFFCE93D8},
    {ColourRole::Brown, "brown", 0xFF795548, 0xFFBCAAA4},
    {ColourRole::BrownDeep, "brownDeep", 0xFF6D4C41, 0xFFBCAAA4},
    {ColourRole::AccentDeep, "accentDeep", 0xFF7B1FA2, 0xFFCE93D8},
    {ColourRole::Sidebar, "sidebar", 0xFF1F2A30, 0xFF151D21},
    {ColourRole::Cyan, "cyan", 0xFF00BCD4, 0xFF4DD0E1},
    {ColourRole::BlueGrey, "blueGrey", 0xFF607D8B, 0xFF90A4AE},
    {ColourRole::AmberDeep, "amberDeep", 0xFFFF8F00, 0xFFFFB300},
    {ColourRole::CloseLight, "closeLight", 0xFFFF5F57, 0xFFFF5F57},
    {ColourRole::CloseLightEdge, "closeLightEdge", 0xFFE0443E, 0xFFE0443E},
    {ColourRole::CloseLightGlyph, "closeLightGlyph", 0xFF8B1A10, 0xFF8B1A10},
};

// The paper's colours are the light look's where the two share a meaning.
struct PaperRow
{
    const char* name;
    QRgb rgb;
};

constexpr PaperRow kPaper[] = {
    {"text", 0xFF212121},
    {"label", 0xFF424242},
    {"labelSoft", 0xFF616161},
    {"caption", 0xFF757575},
    {"rule", 0xFFE0E0E0},
    {"ruleStrong", 0xFF9E9E9E},
    {"shade", 0xFFF5F5F5},
    {"shadeSoft", 0xFFEEEEEE},
    {"shadePale", 0xFFFAFAFA},
    {"onColour", 0xFFFFFFFF},
    {"brand", 0xFF00695C},
    {"institutionBrand", 0xFF00796B},
    {"gain", 0xFF2E7D32},
    {"success", 0xFF388E3C},
    {"successTint", 0xFFE8F5E9},
    {"warning", 0xFFF57C00},
    {"warningTint", 0xFFFFF3E0},
    {"warningDeep", 0xFFEF6C00},
    {"danger", 0xFFC62828},
    {"dangerTint", 0xFFFFEBEE},
    {"dangerStrong", 0xFFD32F2F},
    {"purchase", 0xFF8E24AA},
    {"purchaseTint", 0xFFF3E5F5},
};
static_assert(std::size(kPaper) == std::size_t(PaperColour::PurchaseTint) + 1, "each paper colour has one value");

constexpr bool rolesInOrder()
{
    for (int i = 0; i < int(std::size(kRoles)); ++i) {
        if (int(kRoles[i].role) != i)
            return false;
    }
    return int(std::size(kRoles)) == int(ColourRole::CloseLightGlyph) + 1;
}
static_assert(rolesInOrder(), "each colour role has one row, in the order of the roles");

bool gDarkLook = false;

const QColor kTeal(0xFF00897B);
const QColor kDarkTeal(0xFF00695C);

// Fusion, with the ring of the button the keyboard is on drawn around the
// whole button in the ring colour. A style sheet's outline would be drawn
// around the label only, across its first and last letters.
class KitStyle : public QProxyStyle
{
public:
    KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect && qobject_cast<const QPushButton*>(widget)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(LedgioTheme::colour(ColourRole::FocusRing), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1), 7, 7);
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    // A field's clear button shows the kit's own cross: the desktop's icon
    // theme is not searched (nor its icon plugins loaded) while the first
    // screen with a search field is being built.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (icon == SP_LineEditClearButton)
            return GlyphIcon::make(QStringLiteral("✕"), LedgioTheme::colour(ColourRole::Muted), 32);
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

// Scroll bars are thin and quiet: a rounded handle in a muted shade of the
// page's text on no track, darker while the pointer is on it, and no arrows.
QString scrollBarSheet(const QColor& handle, const QColor& handleHover)
{
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; border: none; }"
               "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; border: none; }"
               "QScrollBar::handle { background: %1; border-radius: 4px; border: none; }"
               "QScrollBar::handle:vertical { min-height: 32px; }"
               "QScrollBar::handle:horizontal { min-width: 32px; }"
               "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(handle.name(), handleHover.name());
}

QString commonSheet(bool dark, const QColor& appBar, const QColor& card, const QColor& field, const QColor& fieldText)
{
    // A button that cannot be pressed sinks into the page of its look; a
    // field's edge is the look's field edge.
    const QColor disabled = dark ? LedgioTheme::colour(ColourRole::BorderStrong, true)
                                 : LedgioTheme::colour(ColourRole::Muted, false);
    return QStringLiteral(
               "QToolBar#appBar, QFrame#appBar { background: %1; border: none; }"
               "QLabel#appBarTitle { color: white; font-weight: bold; }"
               "QFrame#card { background: %2; border-radius: 12px; }"
               // With its text's alignment named, a button's icon and text are laid
               // out by the sheet: the icon at the start side and the text right
               // beside it, in both directions. Left to the style under the sheet,
               // a right-to-left text is thrown against the far end, away from its icon.
               "QPushButton { background: %5; color: white; font-weight: bold; border: none;"
               " border-radius: 8px; padding: 8px 16px; text-align: center; }"
               "QPushButton:disabled { background: %7; }"
               "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox {"
               " background: %3; color: %4; border: 1px solid %8; border-radius: 8px; padding: 6px; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus {"
               " border: 2px solid %5; }"
               "QToolButton:focus { border: 2px solid %6; border-radius: 6px; }"
               // The arrow of a choice lies inside the rounded field, with no box of its own.
               "QComboBox::drop-down { border: none; width: 24px; }"
               "QComboBox::down-arrow { image: url(:/kit/choice_arrow.png); width: 10px; height: 6px; }")
        .arg(appBar.name(), card.name(), field.name(), fieldText.name(), kTeal.name(),
             LedgioTheme::colour(ColourRole::FocusRing).name(), disabled.name(),
             LedgioTheme::colour(ColourRole::FieldBorder, dark).name());
}

// A sheet or palette a screen wrote from colour values rather than from
// `@role` names is taken to the other look by its values, below; those made
// by setSheet() and setPaletteRoles() never are.

// What a colour of one look paints: a ground (a fill, an edge) or a text
// (a letter, a mark). A few roles share one value in a look; what they
// paint tells them apart.
enum class Paints { Ground, Text };

// Whether a role's name says it paints letters.
bool namesText(const char* name)
{
    const QLatin1String role(name);
    return role.endsWith(QLatin1String("Text")) || role.endsWith(QLatin1String("Deep")) || role == QLatin1String("text")
           || role == QLatin1String("ink") || role == QLatin1String("inkSoft");
}

// The colour a role shown as `value` in one look takes in the other: the
// value of the same role there, alpha kept. A colour no role has in the
// look is left as it is, and so is white text: letters on a brand ground
// stay white in both looks.
QColor inOtherLook(const QColor& value, bool fromDark, Paints paints)
{
    const QRgb rgb = value.rgb();
    if (paints == Paints::Text && rgb == qRgb(255, 255, 255))
        return value;
    const RoleColours* chosen = nullptr;
    for (const RoleColours& row : kRoles) {
        if ((fromDark ? row.dark : row.light) != rgb)
            continue;
        // Of roles sharing the value, the first whose kind matches what it paints.
        if (!chosen || (namesText(chosen->name) != (paints == Paints::Text)
                        && namesText(row.name) == (paints == Paints::Text)))
            chosen = &row;
    }
    if (!chosen)
        return value;
    QColor other(fromDark ? chosen->light : chosen->dark);
    other.setAlpha(value.alpha());
    return other;
}

// What the colour at `at` of a style sheet paints, by the property it is given to.
Paints paintsAt(const QString& sheet, qsizetype at)
{
    const qsizetype colon = sheet.lastIndexOf(QLatin1Char(':'), at);
    if (colon < 0)
        return Paints::Ground;
    qsizetype start = colon;
    while (start > 0 && (sheet.at(start - 1).isLetter() || sheet.at(start - 1) == QLatin1Char('-')))
        --start;
    const QStringView property = QStringView(sheet).mid(start, colon - start);
    const bool text = property == QLatin1String("color")
                      || (property.endsWith(QLatin1String("-color")) && !property.contains(QLatin1String("background"))
                          && !property.contains(QLatin1String("border")));
    return text ? Paints::Text : Paints::Ground;
}

// `sheet` with each colour of a role in one look turned to the role's
// colour in the other: "#rrggbb", "#aarrggbb" and "rgb(a)(r, g, b[, a])".
QString sheetInOtherLook(const QString& sheet, bool fromDark)
{
    static const QRegularExpression colour(QStringLiteral(
        "#([0-9A-Fa-f]{8}|[0-9A-Fa-f]{6})\\b|rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(,[^)]*)?\\)"));
    QString shown;
    qsizetype from = 0;
    for (auto it = colour.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += QStringView(sheet).mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const Paints paints = paintsAt(sheet, match.capturedStart());
        if (!match.captured(1).isEmpty()) {
            const QString digits = match.captured(1);
            const bool withAlpha = digits.size() == 8;
            const QColor value(QLatin1Char('#') + digits);
            const QColor other = inOtherLook(value, fromDark, paints);
            shown += other == value ? match.captured() : other.name(withAlpha ? QColor::HexArgb : QColor::HexRgb);
            continue;
        }
        const QColor value(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
        const QColor other = inOtherLook(value, fromDark, paints);
        if (other == value) {
            shown += match.captured();
            continue;
        }
        shown += QStringLiteral("%1(%2, %3, %4%5)")
                     .arg(match.captured(5).isEmpty() ? QStringLiteral("rgb") : QStringLiteral("rgba"))
                     .arg(other.red())
                     .arg(other.green())
                     .arg(other.blue())
                     .arg(match.captured(5));
    }
    shown += QStringView(sheet).mid(from);
    return shown;
}

// A palette a widget set for itself, its roles' colours in the other look.
QPalette paletteInOtherLook(QPalette palette, bool fromDark)
{
    static const QPalette::ColorRole texts[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                                QPalette::BrightText, QPalette::HighlightedText, QPalette::ToolTipText,
                                                QPalette::PlaceholderText, QPalette::Link, QPalette::LinkVisited};
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = QPalette::ColorRole(r);
            if (role == QPalette::NoRole || !palette.isBrushSet(group, role))
                continue;
            const bool text = std::find(std::begin(texts), std::end(texts), role) != std::end(texts);
            const QColor value = palette.color(group, role);
            const QColor other = inOtherLook(value, fromDark, text ? Paints::Text : Paints::Ground);
            if (other != value)
                palette.setColor(group, role, other);
        }
    }
    return palette;
}

// `text` with each match of `token` replaced by what `shownFor` gives for it.
template <typename ShownFor>
QString withTokensShown(const QString& text, const QRegularExpression& token, ShownFor shownFor)
{
    QString shown;
    qsizetype from = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += QStringView(text).mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        shown += shownFor(match);
    }
    shown += QStringView(text).mid(from);
    return shown;
}

// `sheet` with each `@role` replaced by the role's colour in one look, and
// each `@role/alpha` by that colour seen through.
QString resolved(const QString& sheet, bool dark)
{
    static const QRegularExpression token(QStringLiteral("@([A-Za-z]+)(?:/(\\d{1,3}))?"));
    return withTokensShown(sheet, token, [dark](const QRegularExpressionMatch& match) {
        const QStringView name = match.capturedView(1);
        const auto* row = std::find_if(std::begin(kRoles), std::end(kRoles),
                                       [&](const RoleColours& r) { return name == QLatin1String(r.name); });
        if (row == std::end(kRoles))
            return match.captured();
        QColor colour = LedgioTheme::colour(row->role, dark);
        if (!match.hasCaptured(2))
            return colour.name();
        colour.setAlpha(std::clamp(match.captured(2).toInt(), 0, 255));
        return colour.name(QColor::HexArgb);
    });
}

// The `@role` sheet a widget was given by setSheet(), and the palette roles
// setPaletteRoles() gave it.
constexpr char kRoleSheet[] = "ledgioRoleSheet";
constexpr char kPaletteRoles[] = "ledgioPaletteRoles";

void setPaletteIn(QWidget* widget, const QVariantList& roles, bool dark)
{
    QPalette palette = widget->palette();
    for (const QVariant& packed : roles) {
        const QList<int> one = packed.value<QList<int>>();
        const auto role = ColourRole(one.at(1));
        palette.setColor(QPalette::ColorGroup(one.at(2)), QPalette::ColorRole(one.at(0)),
                         LedgioTheme::colour(role, dark));
    }
    widget->setPalette(palette);
}

// Gives every open widget whose colours came from roles the same sheet and
// palette in the new look, as its screen would have built them there. A
// sheet a screen set since, of its own, is left as it is.
// The style sheet a widget written from colour values showed in each look
// (light, dark), once it has been taken from one to the other: taken back,
// it shows again exactly what it showed there, unless its screen gave it
// another since.
constexpr char kSheetLooks[] = "ledgioSheetLooks";

// A sheet written from colour values, taken to the other look.
void recolourValueSheet(QWidget* widget, const QString& sheet, bool fromDark)
{
    const int was = fromDark ? 1 : 0;
    const int now = fromDark ? 0 : 1;
    QStringList looks = widget->property(kSheetLooks).toStringList();
    if (looks.size() != 2 || looks.at(was) != sheet) {
        looks = QStringList{QString(), QString()};
        looks[was] = sheet;
        looks[now] = sheetInOtherLook(sheet, fromDark);
        widget->setProperty(kSheetLooks, looks);
    }
    if (looks.at(now) != sheet)
        widget->setStyleSheet(looks.at(now));
}

// Gives every open widget whose colours came from roles the same sheet and
// palette in the new look, as its screen would have built them there; a
// sheet a screen set since, of its own, is taken as written from values.
void recolourOpenWidgets(bool fromDark)
{
    const bool toDark = !fromDark;
    for (QWidget* widget : QApplication::allWidgets()) {
        const QVariant roles = widget->property(kPaletteRoles);
        if (!roles.isValid() && widget->testAttribute(Qt::WA_SetPalette)) {
            const QPalette palette = paletteInOtherLook(widget->palette(), fromDark);
            if (palette != widget->palette())
                widget->setPalette(palette);
        }
        const QString shown = widget->styleSheet();
        const QVariant source = widget->property(kRoleSheet);
        if (source.isValid() && shown == resolved(source.toString(), fromDark))
            widget->setStyleSheet(resolved(source.toString(), toDark));
        else if (!shown.isEmpty())
            recolourValueSheet(widget, shown, fromDark);
        if (source.isValid() && shown != resolved(source.toString(), fromDark))
            widget->setProperty(kRoleSheet, QVariant());
        // The roles' palette after the sheet: a new sheet puts back the
        // palette the widget had under the old one.
        if (roles.isValid())
            setPaletteIn(widget, roles.toList(), toDark);
        widget->update();
    }
}

}  // namespace

LedgioTheme LedgioTheme::light()
{
    LedgioTheme theme;
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    p.setColor(QPalette::WindowText, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xE0, 0xF2, 0xF1));
    p.setColor(QPalette::Text, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::Button, kTeal);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, kTeal);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, QColor(0x21, 0x21, 0x21));
    p.setColor(QPalette::PlaceholderText, QColor(0x75, 0x75, 0x75));
    p.setColor(QPalette::Link, kTeal);
    theme.palette = p;
    theme.styleSheet = commonSheet(false, kTeal, Qt::white, Qt::white, QColor(0x21, 0x21, 0x21))
                       + scrollBarSheet(QColor(0xC5, 0xCC, 0xD1), QColor(0xFF9E9E9E));
    return theme;
}

LedgioTheme LedgioTheme::dark()
{
    LedgioTheme theme;
    theme.isDark = true;
    QPalette p;
    const QColor page(0x26, 0x32, 0x38);  // dark blue-grey
    const QColor surface(0x37, 0x47, 0x4F);
    p.setColor(QPalette::Window, page);
    p.setColor(QPalette::WindowText, QColor(0xEC, 0xEF, 0xF1));
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, QColor(0x45, 0x5A, 0x64));
    p.setColor(QPalette::Text, QColor(0xEC, 0xEF, 0xF1));
    p.setColor(QPalette::Button, kDarkTeal);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x4D, 0xB6, 0xAC));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, QColor(0xEC, 0xEF, 0xF1));
    p.setColor(QPalette::PlaceholderText, QColor(0xB0, 0xBE, 0xC5));
    p.setColor(QPalette::Link, QColor(0x4D, 0xB6, 0xAC));
    theme.palette = p;
    theme.styleSheet = commonSheet(true, kDarkTeal, surface, surface, QColor(0xEC, 0xEF, 0xF1))
                       + scrollBarSheet(QColor(0x60, 0x7D, 0x8B), QColor(0x90, 0xA4, 0xAE));
    return theme;
}

void LedgioTheme::loadFonts()
{
    static const bool loaded = [] {
        for (const QString& file : BundledFonts::files()) {
            // A font stored uncompressed is read where the program holds
            // it: given its path, the font list would first copy it whole
            // (the emoji font is 11 MB) while the window waits to open.
            const QResource resource(file);
            const int added = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                                      ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                                reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())))
                                      : QFontDatabase::addApplicationFont(file);
            if (added < 0)
                qWarning("the bundled font %s does not load", qPrintable(file));
        }
        return true;
    }();
    Q_UNUSED(loaded);
}

QFont LedgioTheme::font(int pointSize)
{
    loadFonts();
    QFont font(QStringLiteral("Cairo"), pointSize);
    // The desktop's own fonts are never needed: every character the
    // screens write is in one of the bundled families.
    font.setFamilies(QStringList{QStringLiteral("Cairo")} + BundledFonts::fallbackFamilies());
    return font;
}

void LedgioTheme::apply(bool darkMode, const QString& language)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Set once: with a style sheet the application's style is the sheet's
    // own wrapper around it.
    static QPointer<KitStyle> style;
    if (!style) {
        style = new KitStyle;
        app->setStyle(style);
    }
    const bool wasDark = gDarkLook;
    gDarkLook = darkMode;
    const LedgioTheme theme = darkMode ? dark() : light();
    app->setFont(font());
    app->setPalette(theme.palette);
    app->setStyleSheet(theme.styleSheet);
    app->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    // The screens already open take the new look in place, as if built in it;
    // what they paint themselves reads the roles as it paints.
    if (wasDark != darkMode)
        recolourOpenWidgets(wasDark);
}

QColor LedgioTheme::colour(ColourRole role, bool dark)
{
    const RoleColours& row = kRoles[int(role)];
    return QColor(dark ? row.dark : row.light);
}

QColor LedgioTheme::colour(ColourRole role)
{
    return colour(role, gDarkLook);
}

bool LedgioTheme::darkLook()
{
    return gDarkLook;
}

QString LedgioTheme::paper(PaperColour colour)
{
    return QColor(kPaper[int(colour)].rgb).name().toUpper();
}

QString LedgioTheme::onPaper(const QString& html)
{
    static const QRegularExpression token(QStringLiteral("@([A-Za-z]+)"));
    return withTokensShown(html, token, [](const QRegularExpressionMatch& match) {
        const QStringView name = match.capturedView(1);
        const auto* row = std::find_if(std::begin(kPaper), std::end(kPaper),
                                       [&](const PaperRow& r) { return name == QLatin1String(r.name); });
        return row != std::end(kPaper) ? QColor(row->rgb).name().toUpper() : match.captured();
    });
}

QString LedgioTheme::roleName(ColourRole role)
{
    return QString::fromLatin1(kRoles[int(role)].name);
}

QString LedgioTheme::sheet(const QString& sheet)
{
    if (!sheet.contains(QLatin1Char('@')))
        return sheet;
    return resolved(sheet, gDarkLook);
}

void LedgioTheme::setSheet(QWidget* widget, const QString& sheet)
{
    if (sheet.contains(QLatin1Char('@')))
        widget->setProperty(kRoleSheet, sheet);
    else if (widget->property(kRoleSheet).isValid())
        widget->setProperty(kRoleSheet, QVariant());
    widget->setStyleSheet(LedgioTheme::sheet(sheet));
}

QString LedgioTheme::roleSheet(const QWidget* widget)
{
    const QVariant source = widget->property(kRoleSheet);
    if (source.isValid() && widget->styleSheet() == LedgioTheme::sheet(source.toString()))
        return source.toString();
    return widget->styleSheet();
}

void LedgioTheme::setPaletteRoles(QWidget* widget, std::initializer_list<PaletteRole> roles)
{
    QVariantList kept = widget->property(kPaletteRoles).toList();
    for (const PaletteRole& one : roles) {
        const QList<int> packed{int(one.slot), int(one.role), int(one.group)};
        // A slot given again takes its new role.
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const QVariant& k) {
                                      const QList<int> was = k.value<QList<int>>();
                                      return was.at(0) == packed.at(0) && was.at(2) == packed.at(2);
                                  }),
                   kept.end());
        kept.append(QVariant::fromValue(packed));
    }
    widget->setProperty(kPaletteRoles, kept);
    setPaletteIn(widget, kept, gDarkLook);
}

QString LedgioTheme::cardSheet(const QString& objectName, int radius)
{
    return QStringLiteral("#%1 { background: palette(base); border: 1px solid @border; border-radius: %2px; }")
        .arg(objectName)
        .arg(radius);
}

QString LedgioTheme::choiceChipSheet(int verticalPadding)
{
    return QStringLiteral("QPushButton { background: @card; color: @ink; border: 1px solid @fieldBorder;"
                          " border-radius: 14px; padding: %1px 14px; }"
                          "QPushButton:checked { background: @primary; color: white; border-color: @primary;"
                          " font-weight: bold; }")
        .arg(verticalPadding);
}

QString LedgioTheme::outlineChipSheet()
{
    return QStringLiteral("QPushButton { background: transparent; color: @primary; border: 1px solid @primary; "
                          "border-radius: 16px; padding: 5px 14px; }"
                          "QPushButton:checked { background: @primary; color: white; }");
}

QString LedgioTheme::toolButtonFocusRing()
{
    return QStringLiteral("QToolButton:focus { border: 2px solid @focusRing; }");
}

}  // namespace ledgio
