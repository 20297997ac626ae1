/*
 * Builds a clickable settings row from child labels in a horizontal layout, leaving only the hover
 * ground and the focus frame to paintEvent. The labels hold the shown texts, which title() and
 * subtitle() read back, while the setters also copy them to the accessible name and description.
 * Changes of palette or layout direction arrive through changeEvent, which tints or aligns the
 * subtitle again.
 */
#include "kit/settings_tile.h"

#include <QEvent>
#include "kit/theme.h"

#include "kit/chevron_label.h"
#include "kit/glyph_icon.h"
#include "kit/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace ledgio {

SettingsTile::SettingsTile(const QString& glyph, const QString& title, const QString& subtitle,
                           const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent never draws this text, but Qt still takes a shortcut from an ampersand in it.
    setText(title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(14);

    m_icon = new QLabel(this);
    m_icon->setPixmap(GlyphIcon::make(glyph, color).pixmap(24, 24));
    layout->addWidget(m_icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = plainLabel(title, this);
    // Decided once, here: the title turns red only when the colour equals the theme's Danger
    // exactly.
    const bool red = color == LedgioTheme::colour(ColourRole::Danger);
    // The tile's own colours, whatever the theme gives buttons.
    LedgioTheme::setSheet(m_title, red ? QStringLiteral("color: @danger; background: transparent;")
                                       : QStringLiteral("color: palette(window-text); background: transparent;"));
    m_subtitle = plainLabel(subtitle, this, QStringLiteral("tileSubtitle"));
    wrapWithin(m_subtitle);
    // A value such as "AR" or "USD" sits under its caption, at the start.
    alignAtStart(m_subtitle, layoutDirection());
    tintSubtitle();
    // A hidden label takes no room, so the title stands alone in the column.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);

    // The forward arrow points to the end side, and turns with the language.
    m_arrow = new ChevronLabel(this);
    m_arrow->setObjectName(QStringLiteral("tileChevron"));
    QPalette muted = m_arrow->palette();
    // Set on the role the label draws its foreground with, whichever that is.
    muted.setColor(m_arrow->foregroundRole(), LedgioTheme::colour(ColourRole::Muted));
    m_arrow->setPalette(muted);
    layout->addWidget(m_arrow);
    m_progress = new QProgressBar(this);
    // An empty range (0 to 0) makes the bar run without showing a percentage.
    m_progress->setRange(0, 0);
    m_progress->setFixedSize(20, 20);
    m_progress->setTextVisible(false);
    m_progress->hide();
    layout->addWidget(m_progress);

    // Presses on the children fall through to the tile, so the whole row acts as one button.
    for (QWidget* child : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_title),
                           static_cast<QWidget*>(m_subtitle), static_cast<QWidget*>(m_arrow),
                           static_cast<QWidget*>(m_progress)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
}

void SettingsTile::setTitle(const QString& title)
{
    // The title lives in three places, the label, the button text and the accessible name, which
    // must change together.
    m_title->setText(title);
    setText(title);
    setAccessibleName(title);
}

void SettingsTile::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignAtStart(m_subtitle, layoutDirection());
    if (event->type() == QEvent::PaletteChange)
        tintSubtitle();
}

void SettingsTile::tintSubtitle()
{
    // The theme's secondary text, which reads on the page and on the tile's
    // hover ground alike.
    if (!m_subtitle)
        return;
    // The colour is written into the sheet as a fixed value, so it has to be built again when the
    // palette changes.
    m_subtitle->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                      .arg(palette().color(QPalette::PlaceholderText).name()));
}

void SettingsTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
}

QString SettingsTile::title() const
{
    return m_title->text();
}

QString SettingsTile::subtitle() const
{
    return m_subtitle->text();
}

void SettingsTile::setBusy(bool busy)
{
    // Only the flag and the display change: a busy tile stays enabled and still emits clicked.
    m_busy = busy;
    m_arrow->setVisible(!busy);
    m_progress->setVisible(busy);
}

QSize SettingsTile::sizeHint() const
{
    // Width and height are raised separately: a layout hint of 180 x 60 gives 200 x 60.
    return layout()->sizeHint().expandedTo(QSize(200, 52));
}

void SettingsTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The hover ground is the theme's pale tint of rows, under which the
    // secondary line keeps its contrast.
    if (underMouse() || isDown())
        painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        // Copies the tile's rectangle, palette and state, so the frame runs round the whole row.
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

}  // namespace ledgio
