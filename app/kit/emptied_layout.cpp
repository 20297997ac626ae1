/*
 * Clears a layout from the front and leaves the deletion of its widgets to the event loop.
 */
#include "kit/emptied_layout.h"

#include <QLayout>
#include <QWidget>

namespace ledgio {

void letGo(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void emptyLayout(QLayout* layout, int keepLast)
{
    while (layout->count() > keepLast) {
        QLayoutItem* item = layout->takeAt(0);
        if (!item)
            break;
        if (QWidget* widget = item->widget())
            letGo(widget);
        // takeAt() gave up ownership of the item.
        delete item;
    }
}

}  // namespace ledgio
