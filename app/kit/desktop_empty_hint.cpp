/*
 * Sets up a centred, wrapping label in the theme's muted colour, with 32 pixels of space above and
 * below its text.
 */
#include "kit/desktop_empty_hint.h"

#include "kit/plain_label.h"
#include "kit/theme.h"

namespace ledgio {

DesktopEmptyHint::DesktopEmptyHint(const QString& text, QWidget* parent)
    : PlainLabel(text, parent)
{
    setObjectName(QStringLiteral("desktopEmptyHint"));
    wrapWithin(this);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, 32, 0, 32);
    LedgioTheme::setSheet(this, QStringLiteral("color: @muted;"));
}

}  // namespace ledgio
