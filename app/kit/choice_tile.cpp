/*
 * Builds a selectable push button out of four labels in a row: glyph, name over detail, and tick.
 * The selected flag is changed through setSelected, which passes control to restyle, and that
 * derives the colours, the tick and the accessibility event from the flag. Text alignment is kept
 * apart and follows the layout direction, at construction and at each later change. A click does
 * not select by itself here; the owner of the tile calls setSelected.
 */
#include "kit/choice_tile.h"

#include "kit/glyph_icon.h"
#include "kit/plain_label.h"
#include "kit/selected_button_accessible.h"
#include "kit/theme.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ledgio {

namespace {
// A line of the tile: clicks go through it to the tile.
QLabel* tileLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
}  // namespace

ChoiceTile::ChoiceTile(const QString& glyph, const QString& name, const QString& detail, QWidget* parent)
    : QPushButton(parent),
      m_glyph(tileLabel(glyph, this)),
      m_name(tileLabel(name, this)),
      m_detail(tileLabel(detail, this)),
      m_check(tileLabel(QString(), this))
{
    installSelectedButtonAccessible();
    setObjectName(QStringLiteral("choiceTile"));
    setCursor(Qt::PointingHandCursor);
    // The child labels are separate widgets, so the tile carries their text as one name: "A" with
    // the detail "B" is announced as "A — B", and without a detail just as "A".
    setAccessibleName(detail.isEmpty() ? name : name + QStringLiteral(" — ") + detail);
    setMinimumHeight(detail.isEmpty() ? 56 : 64);

    QFont glyphFont = m_glyph->font();
    glyphFont.setPointSize(20);
    m_glyph->setFont(glyphFont);
    QFont nameFont = m_name->font();
    nameFont.setPointSize(13);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_detail->setVisible(!detail.isEmpty());
    QFont checkFont = m_check->font();
    checkFont.setPointSize(16);
    checkFont.setBold(true);
    m_check->setFont(checkFont);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(14);
    row->addWidget(m_glyph);
    row->addLayout(texts, 1);
    row->addWidget(m_check);
    // Called directly because setSelected(false) would return early: the flag already starts as
    // false and the tile would stay unstyled.
    restyle();
    alignTexts();
}

void ChoiceTile::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignTexts();
}

// AlignAbsolute stops Qt from mirroring the flag again: without it AlignRight in a right-to-left
// layout would land on the left.
void ChoiceTile::alignTexts()
{
    // At the leading edge whatever the script of the text (a symbol in
    // Arabic letters under an English name, for one).
    const Qt::Alignment leading =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    m_name->setAlignment(leading);
    m_detail->setAlignment(leading);
}

QString ChoiceTile::name() const
{
    return m_name->text();
}

void ChoiceTile::setSelected(bool selected)
{
    // An unchanged choice stops here, so no sheet is rebuilt and no accessibility event is sent
    // for it.
    if (m_selected == selected)
        return;
    m_selected = selected;
    restyle();
}

void ChoiceTile::restyle()
{
    // Both states have a border of 2 pixels, in the page colour when unselected, so selecting a
    // tile does not shift its contents. The selector uses the object name set in the constructor
    // and would match nothing without it.
    LedgioTheme::setSheet(this, m_selected
                      ? QStringLiteral("QPushButton#choiceTile { background: @primaryTint; border: 2px solid @primary;"
                                       " border-radius: 12px; }")
                      : QStringLiteral("QPushButton#choiceTile { background: @page; border: 2px solid @page;"
                                       " border-radius: 12px; }"
                                       "QPushButton#choiceTile:focus { border-color: @primarySoft; }"));
    LedgioTheme::setSheet(m_name, m_selected ? QStringLiteral("color: @primary;") : QStringLiteral("color: @text;"));
    LedgioTheme::setSheet(m_detail, QStringLiteral("color: @mutedText;"));
    // The tick is drawn: the bundled fonts have none.
    m_check->setPixmap(GlyphIcon::make(QStringLiteral("✓"), LedgioTheme::colour(ColourRole::Primary)).pixmap(20, 20));
    m_check->setVisible(m_selected);
    // Keeps the row's height and width when the mark comes and goes.
    QSizePolicy keep = m_check->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_check->setSizePolicy(keep);
    // A reader hears the choice as selected; the tick itself says nothing.
    QAccessible::State selection;
    // In a state change event the flag marks which state changed, not its new value, so it is true
    // for deselecting as well.
    selection.selected = true;
    QAccessibleStateChangeEvent changed(this, selection);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace ledgio
