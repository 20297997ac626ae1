#include "kit/theme.h"

#include "kit/bundled_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

namespace ledgio {

namespace {

const QColor kTeal(LedgioTheme::kTeal);
const QColor kDarkTeal(LedgioTheme::kTealDeep);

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
            painter->setPen(QPen(QColor(LedgioTheme::kFocusRing), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1), 7, 7);
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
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

QString commonSheet(const QColor& appBar, const QColor& card, const QColor& field, const QColor& fieldText)
{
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
               "QPushButton:disabled { background: #9E9E9E; }"
               "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox {"
               " background: %3; color: %4; border: 1px solid #B0BEC5; border-radius: 8px; padding: 6px; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus {"
               " border: 2px solid %5; }"
               "QToolButton:focus { border: 2px solid %6; border-radius: 6px; }"
               // The arrow of a choice lies inside the rounded field, with no box of its own.
               "QComboBox::drop-down { border: none; width: 24px; }"
               "QComboBox::down-arrow { image: url(:/kit/choice_arrow.png); width: 10px; height: 6px; }")
        .arg(appBar.name(), card.name(), field.name(), fieldText.name(), kTeal.name(),
             QColor(LedgioTheme::kFocusRing).name());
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
    theme.styleSheet = commonSheet(kTeal, Qt::white, Qt::white, QColor(0x21, 0x21, 0x21))
                       + scrollBarSheet(QColor(0xC5, 0xCC, 0xD1), QColor(LedgioTheme::kGrey));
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
    theme.styleSheet = commonSheet(kDarkTeal, surface, surface, QColor(0xEC, 0xEF, 0xF1))
                       + scrollBarSheet(QColor(0x60, 0x7D, 0x8B), QColor(0x90, 0xA4, 0xAE));
    return theme;
}

void LedgioTheme::loadFonts()
{
    static const bool loaded = [] {
        for (const QString& file : BundledFonts::files())
            if (QFontDatabase::addApplicationFont(file) < 0)
                qWarning("the bundled font %s does not load", qPrintable(file));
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
    const LedgioTheme theme = darkMode ? dark() : light();
    app->setFont(font());
    app->setPalette(theme.palette);
    app->setStyleSheet(theme.styleSheet);
    app->setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
}

QString LedgioTheme::toolButtonFocusRing()
{
    return QStringLiteral("QToolButton:focus { border: 2px solid %1; }").arg(QColor(kFocusRing).name());
}

}  // namespace ledgio
