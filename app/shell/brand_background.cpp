/*
 * Paints the vertical gradient of the first-run pages and makes the pieces that stand on it: white
 * labels, the continue button and the card. The helpers are static and keep no state, so a page
 * calls them with its own parent and places the results itself. The sheets of the button and the
 * card select by object name, so renaming one of these widgets takes its look away.
 */
#include "shell/brand_background.h"
#include "kit/plain_label.h"
#include "kit/theme.h"

#include <QPushButton>
#include <QScrollArea>

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace ledgio {

BrandBackground::BrandBackground(QWidget* parent) : QWidget(parent)
{
    // With this set Qt does not clear the widget before paintEvent, so the gradient has to go on
    // covering the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QLabel* BrandBackground::productName(QWidget* parent, int pointSize)
{
    auto* label = whiteText(QStringLiteral("Ledgio"), pointSize, true, parent);
    label->setObjectName(QStringLiteral("productName"));
    // whiteText has already set the size and bold; only the weight changes on this copy of the
    // font.
    QFont font = label->font();
    font.setWeight(QFont::Black);
    label->setFont(font);
    return label;
}

QLabel* BrandBackground::whiteText(const QString& text, int pointSize, bool bold, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

QPushButton* BrandBackground::continueButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("continueButton"));
    button->setFixedSize(320, 52);
    LedgioTheme::setSheet(button, QStringLiteral(
        "QPushButton#continueButton { background: white; color: @primary; border: none; border-radius: 14px;"
        " font-size: 15pt; font-weight: bold; }"
        "QPushButton#continueButton:focus { border: 2px solid @primarySoft; }"
        "QPushButton#continueButton:disabled { background: rgba(255,255,255,0.45); color: @muted; }"));
    return button;
}

QWidget* BrandBackground::whiteCardContent(const QString& name)
{
    auto* content = new QWidget;
    content->setObjectName(name);
    LedgioTheme::setSheet(content, QStringLiteral("QWidget#%1 { background: @card; }").arg(name));
    return content;
}

QScrollArea* BrandBackground::whiteCard(const QString& name, QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFixedWidth(480);
    // The content follows the width of the viewport instead of staying at its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    LedgioTheme::setSheet(scroll, QStringLiteral("QScrollArea#%1 { background: @card; border-radius: 20px; }").arg(name));
    // The scroll area takes ownership of `content`, which whiteCardContent makes without a parent.
    scroll->setWidget(content);
    return scroll;
}

void BrandBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, LedgioTheme::colour(ColourRole::BrandTop));
    gradient.setColorAt(1.0, LedgioTheme::colour(ColourRole::BrandBottom));
    painter.fillRect(rect(), gradient);
}

}  // namespace ledgio
