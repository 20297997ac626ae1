// The saved invoices over 50,000 sales: reading the list again after a
// change (the trashed ones drop out) and scrolling the table a screen down.
#include "merchant/invoice_list_model.h"
#include "merchant/screens/invoice_row_delegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace ledgio;

namespace {

// The sales vary by remainders of i that can coincide: sale 60 is paid, unnamed and trashed, while
// sale 21 is paid, unnamed and edited. Of 50,000 sales, 2,500 are trashed, which leaves 47,500 for
// the list.
RecordList sales(int count)
{
    static const char* statuses[] = {"paid", "partial", "debt"};
    RecordList list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Record sale = Json::object();
        sale["items"] = Json::array({Json{{"name", "tea"}, {"price", 2.5}, {"qty", 2}, {"total", 5.0}}});
        sale["total"] = 5.0 + i % 11;
        sale["date"] = "2026-03-05T09:07:00.000";
        // The same remainder picks "paid" below, so no paid sale has an invoice name.
        if (i % 3 != 0)
            sale["invoiceName"] = "Invoice " + std::to_string(i);
        sale["customerName"] = "Customer " + std::to_string(i % 97);
        sale["paymentStatus"] = statuses[i % 3];
        if (i % 20 == 0)
            sale["status"] = "trashed";
        if (i % 7 == 0)
            sale["lastEditedAt"] = "2026-03-06T10:00:00.000";
        list.push_back(std::move(sale));
    }
    return list;
}

void BM_InvoicesReload(benchmark::State& state)
{
    RecordList list = sales(int(state.range(0)));
    InvoiceListModel model(list, QStringLiteral("en"), QStringLiteral("USD"), true);
    for (auto _ : state) {
        // Nothing changes the sales between iterations, so each reload goes through the same
        // records.
        model.reload();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_InvoicesReload)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_InvoicesScrollPage(benchmark::State& state)
{
    RecordList list = sales(int(state.range(0)));
    InvoiceListModel model(list, QStringLiteral("en"), QStringLiteral("USD"), true);
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new InvoiceRowDelegate({}, &view));
    // With fixed sections the header does not ask the rows for their size.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(72);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        // The remainder takes the bar back towards the top once it passes the end: with a maximum
        // of 1000, a value of 900 and a height of 200 it goes to 100. A list that fits the view
        // has a maximum of 0, and max keeps the divisor at 1 then.
        bar->setValue((bar->value() + view.viewport()->height()) % std::max(1, bar->maximum()));
        // repaint() draws before it returns, so the painting falls inside the timed iteration
        // without a turn of the event loop.
        view.viewport()->repaint();
        benchmark::DoNotOptimize(bar->value());
    }
}
BENCHMARK(BM_InvoicesScrollPage)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
