// One keystroke in the products search over 10,000 products: the model
// filters again and the list view takes the new rows.
#include "merchant/inventory_list_model.h"
#include "merchant/screens/inventory_row_delegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace ledgio;

namespace {
// Each field follows from i, so each run gets the same list. Item 21 is "olive oil 21" with
// barcode 100021. Three of the ten words contain "o" and only "olive oil" contains "ol", so the
// two search texts below fit different shares of the names.
RecordList products(int count)
{
    static const char* words[] = {"apple", "olive oil", "rice", "sugar", "tea", "milk", "soap", "bread", "dates", "flour"};
    RecordList items;
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Record item = Json::object();
        item["name"] = std::string(words[i % 10]) + " " + std::to_string(i);
        item["barcode"] = std::to_string(100000 + i);
        item["buyPrice"] = 1.5 + i % 7;
        item["sellPrice"] = 2.5 + i % 7;
        item["quantity"] = 20 + i % 13;
        item["sold"] = i % 17;
        if (i % 5 == 0)
            item["lowStockThreshold"] = 10;
        // A multiple of 50 is also a multiple of ten, so the deleted items are all apples and all
        // have a low-stock threshold.
        if (i % 50 == 0)
            item["status"] = "deleted";
        items.push_back(std::move(item));
    }
    return items;
}

void BM_ProductsFilterKeystroke(benchmark::State& state)
{
    const RecordList items = products(int(state.range(0)));
    // The model is given the address of items, so items must be declared first: it is then
    // destroyed after the model.
    InventoryListModel model(&items);
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new InventoryRowDelegate(QStringLiteral("edit"), QStringLiteral("delete"), &view));
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(InventoryRowDelegate::kRowHeight);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(1200, 700);
    view.show();
    // The first layout and paint happen here, before the timed loop.
    QApplication::processEvents();
    // Typing "ol" then deleting the "l", over and over: each step is one keystroke.
    const QString texts[] = {QStringLiteral("o"), QStringLiteral("ol")};
    int step = 0;
    for (auto _ : state) {
        model.setSearch(texts[step++ % 2]);
        // Runs the layout and paint events that the new rows caused, so they count towards this
        // keystroke.
        QApplication::processEvents();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ProductsFilterKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same keystrokes with no view attached: the difference from the benchmark above is the cost
// of the view.
void BM_ProductsFilterModelOnly(benchmark::State& state)
{
    const RecordList items = products(int(state.range(0)));
    InventoryListModel model(&items);
    const QString texts[] = {QStringLiteral("o"), QStringLiteral("ol")};
    int step = 0;
    for (auto _ : state) {
        model.setSearch(texts[step++ % 2]);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ProductsFilterModelOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace
