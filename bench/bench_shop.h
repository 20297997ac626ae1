#pragma once

// The products of the benches' shop, as the product form makes them.

#include "merchant/inventory_item.h"

#include <QString>

namespace ledgio::bench {

constexpr int kShopProducts = 10000;

// Product `i`; one in three has a second sale price and one in seven a
// third, so that some rows need two or three lines.
inline ProductForm shopProductForm(int i)
{
    ProductForm form;
    form.name = QStringLiteral("Product %1 علبة شاي أخضر").arg(i);
    form.barcode = QString::number(6110000000000LL + i);
    form.buyPrice = QString::number(12.5 + i % 7);
    form.sellPrice = QString::number(18.75 + i % 11);
    if (i % 3 == 0)
        form.sellPrice2 = QStringLiteral("17");
    if (i % 7 == 0)
        form.sellPrice3 = QStringLiteral("16.5");
    form.quantity = QString::number(100 + i % 50);
    form.lowStockThreshold = QStringLiteral("5");
    return form;
}

}  // namespace ledgio::bench
