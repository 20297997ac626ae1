/*
 * Gives a row widget a context menu that is built anew at each request, so its entries follow the
 * buttons' state at that moment.
 */
#include "kit/row_menu.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace ledgio {

void giveRowMenu(QWidget* row, const QList<QAbstractButton*>& buttons)
{
    // The connection can outlive a button; a deleted one then reads as null and is skipped.
    QList<QPointer<QAbstractButton>> kept;
    for (QAbstractButton* button : buttons)
        kept << QPointer<QAbstractButton>(button);
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(row, &QWidget::customContextMenuRequested, row, [row, kept](const QPoint& at) {
        auto* menu = new QMenu(row);
        menu->setObjectName(QStringLiteral("rowMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setLayoutDirection(row->layoutDirection());
        for (const QPointer<QAbstractButton>& button : kept) {
            if (!button || !button->isVisibleTo(row) || !button->isEnabled())
                continue;
            const QString name = button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
            // Checked again, because the button may be disabled or deleted while the menu is open.
            menu->addAction(name, button.data(), [button] {
                if (button && button->isEnabled())
                    button->click();
            });
        }
        // A menu that never opens never closes, so WA_DeleteOnClose would not free it.
        if (menu->isEmpty()) {
            delete menu;
            return;
        }
        menu->popup(row->mapToGlobal(at));
    });
}

}  // namespace ledgio
