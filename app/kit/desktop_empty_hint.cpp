#include "kit/desktop_empty_hint.h"

#include "kit/plain_label.h"
#include "kit/theme.h"

namespace ledgio {

DesktopEmptyHint::DesktopEmptyHint(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("desktopEmptyHint"));
    setTextFormat(Qt::PlainText);
    setText(text);
    wrapWithin(this);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, 32, 0, 32);
    setStyleSheet(LedgioTheme::sheet(QStringLiteral("color: @muted;")));
}

}  // namespace ledgio
