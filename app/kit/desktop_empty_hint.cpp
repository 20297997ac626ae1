#include "kit/desktop_empty_hint.h"

namespace ledgio {

DesktopEmptyHint::DesktopEmptyHint(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("desktopEmptyHint"));
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, 32, 0, 32);
    setStyleSheet(QStringLiteral("color: #9E9E9E;"));
}

}  // namespace ledgio
