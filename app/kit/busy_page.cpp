/*
 * Builds a page whose bar sits midway between two equal stretches, all of it owned by the page.
 */
#include "kit/busy_page.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace ledgio {

QWidget* busyPage(const QString& barName, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    bar->setObjectName(barName);
    // An equal minimum and maximum make Qt show a moving bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    column->addStretch();
    column->addWidget(bar, 0, Qt::AlignCenter);
    column->addStretch();
    return page;
}

}  // namespace ledgio
