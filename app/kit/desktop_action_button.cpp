/*
 * Builds a push button that carries its icon, text and chevron as child widgets in a layout, not
 * as the button's own text and icon. The icon and text pass mouse events through to the button,
 * and its click signal runs the caller's function.
 */
#include "kit/desktop_action_button.h"

#include "kit/chevron_label.h"

#include "kit/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ledgio {

DesktopActionButton::DesktopActionButton(const QString& label, const QIcon& icon, const QColor& color,
                                         std::function<void()> onPressed, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("desktopActionButton"));
    // The button's own text stays empty, so the accessible name is what tells a screen reader its
    // label.
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The alpha of 26 out of 255 gives about a tenth of the colour, and 48 under the pointer about
    // a fifth.
    const QString tint = QColor(color.red(), color.green(), color.blue(), 26).name(QColor::HexArgb);
    const QString hover = QColor(color.red(), color.green(), color.blue(), 48).name(QColor::HexArgb);
    setStyleSheet(QStringLiteral("QPushButton#desktopActionButton { background: %1; border: none; border-radius: 10px;"
                                 " padding: 0; }"
                                 "QPushButton#desktopActionButton:hover { background: %2; }")
                      .arg(tint, hover));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.pixmap(20, 20));
    iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(iconLabel);
    auto* text = new ElidedLabel(label, this);
    text->setObjectName(QStringLiteral("actionLabel"));
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(text, 1);
    auto* chevron = new ChevronLabel(this);
    chevron->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    row->addWidget(chevron);
    // An empty function is allowed: calling it would throw std::bad_function_call, so the click
    // does nothing then.
    connect(this, &QPushButton::clicked, this, [onPressed] {
        if (onPressed)
            onPressed();
    });
}

}  // namespace ledgio
