/*
 * Builds a card in one pass: an outer layout without margins holds the frame, and the frame's
 * column takes the header row first and the caller's content below it. No pointer to a part is
 * kept, so the title, icon and trailing action stay as they were given.
 */
#include "kit/desktop_panel.h"

#include "kit/elided_label.h"
#include "kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgio {

DesktopPanel::DesktopPanel(const QString& title, const QIcon& icon, QWidget* content, const QString& trailingLabel,
                           std::function<void()> onTrailing, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("desktopPanelCard"));
    // The selector names this one frame because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the border round the labels inside too.
    LedgioTheme::setSheet(card, QStringLiteral("QFrame#desktopPanelCard { background: @card; border: 1px solid @divider; border-radius: 14px; }"));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* iconLabel = new QLabel(card);
    iconLabel->setPixmap(icon.pixmap(20, 20));
    iconLabel->setStyleSheet(QStringLiteral("border: none;"));
    header->addWidget(iconLabel);
    auto* titleLabel = new ElidedLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("panelTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    LedgioTheme::setSheet(titleLabel, QStringLiteral("border: none; color: @text;"));
    // With its own width ignored, a long title elides instead of widening the card.
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    header->addWidget(titleLabel, 1);
    if (!trailingLabel.isEmpty()) {
        auto* trailing = new QPushButton(trailingLabel, card);
        trailing->setObjectName(QStringLiteral("panelTrailing"));
        trailing->setFlat(true);
        trailing->setCursor(Qt::PointingHandCursor);
        LedgioTheme::setSheet(trailing, QStringLiteral("QPushButton#panelTrailing { background: transparent; color: @primary;"
                                               " padding: 2px 6px; }"));
        // The callback is copied into the lambda and tested first, since calling an empty
        // std::function throws.
        connect(trailing, &QPushButton::clicked, this, [onTrailing] {
            if (onTrailing)
                onTrailing();
        });
        header->addWidget(trailing);
    }
    column->addLayout(header);
    if (content) {
        // From here the card owns the content and deletes it; null content leaves a header alone.
        content->setParent(card);
        column->addWidget(content);
    }
}

}  // namespace ledgio
