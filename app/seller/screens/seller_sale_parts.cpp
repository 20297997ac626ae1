/*
 * Small builders and helpers for the widgets of the sale tabs, together with a shared count that
 * tells whether a sheet is open.
 */
#include "seller/screens/seller_sale_parts.h"

#include "kit/glyph_icon.h"
#include "kit/theme.h"

#include <QFrame>
#include <QLabel>
#include <QLayoutItem>
#include <QToolButton>

#include <chrono>
#include <utility>

namespace ledgio {

namespace SellerSaleParts {

QString colourName(QRgb colour)
{
    // Gives the #rrggbb form for style sheets, without alpha: 0xff1a2b3c becomes #1a2b3c.
    return QColor(colour).name();
}

void setBold(QLabel* label, int grow)
{
    QFont font = label->font();
    font.setBold(true);
    // Counts in points, so a 10 point label with `grow` 3 becomes 13 points.
    if (grow)
        font.setPointSize(font.pointSize() + grow);
    label->setFont(font);
}

QToolButton* iconButton(const QString& glyph, QRgb colour, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(GlyphIcon::make(glyph, QColor(colour)));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    LedgioTheme::setSheet(line, QStringLiteral("color: @border;"));
    return line;
}

void alignToStart(QLabel* label, const QString& language)
{
    const Qt::Alignment side = language == QLatin1String("ar") ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute stops Qt from mirroring left and right in a right-to-left layout; the label's
    // vertical alignment is kept.
    label->setAlignment(Qt::AlignAbsolute | side | (label->alignment() & Qt::AlignVertical_Mask));
}

qint64 steadyMillis()
{
    using namespace std::chrono;
    // Good only for measuring time spans, as it has no tie to the time of day.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace SellerSaleParts

SellerSaleSheets::Open::Open(std::shared_ptr<int> count)
    : m_count(std::move(count))
{
    // One sheet makes the count 1, a second 2, and any() turns false only when both are gone.
    ++*m_count;
}

SellerSaleSheets::Open::~Open()
{
    // The shared pointer keeps the count alive here even if the dialog went first.
    --*m_count;
}

}  // namespace ledgio
