#pragma once

#include "seller/screens/seller_sale_parts.h"
#include "seller/seller_data_source.h"
#include "seller/seller_sale_cart.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace ledgio {

class SellerProductResultsModel;

// The details tab of the sale dialog: the products are searched and scanned,
// each chosen one gets an add sheet (tier, price, quantity), and the cart's
// lines are counted up and down or removed.
class SellerSaleDetailsTab : public QWidget
{
    Q_OBJECT

public:
    SellerSaleDetailsTab(std::shared_ptr<SellerDataSource> source, QString language, QString currency,
                         SellerSaleSheets sheets, std::function<void(const QString&, QRgb)> say,
                         QWidget* parent = nullptr);

    const SellerSaleCart& cart() const { return m_cart; }
    QLineEdit* searchField() const { return m_search; }
    QListView* resultsView() const { return m_resultsView; }

    // A code from a scanner: the product whose code is exactly that text
    // (blanks and letter case aside) gets its add sheet. While a sheet is
    // open no other opens: the same code again counts one more on the open
    // add sheet, anything else is refused with a short message.
    QCoro::Task<> handleScannedCode(QString code);

Q_SIGNALS:
    // A line came, went or changed its quantity.
    void cartChanged();

private:
    class AddSheet;

    // The quantity of the open add sheet as it was before the keys of a
    // scan reached it: the scanner types into the focused field.
    struct SheetQuantity
    {
        QPointer<QLineEdit> field;
        QString code;
        QString beforeBurst;
        QString current;
        qint64 changedAt = -1'000'000;
    };

    QString t(const QString& key) const;
    void showRed(const QString& text);
    bool takeScanIntoOpenSheet(const QString& code);
    QCoro::Task<> runSearch(QString text);
    void applyResults();
    QCoro::Task<> scanCode();
    QCoro::Task<> showAddSheet(SellerProduct product);
    QCoro::Task<> confirmRemoveLine(std::size_t position);
    void refreshCart();

    std::shared_ptr<SellerDataSource> m_source;
    QString m_language;
    QString m_currency;
    SellerSaleSheets m_sheets;
    std::function<void(const QString&, QRgb)> m_say;

    SellerSaleCart m_cart;
    QString m_latestQuery;
    std::shared_ptr<SheetQuantity> m_sheetQuantity;

    QLineEdit* m_search = nullptr;
    QFrame* m_resultsBox = nullptr;
    QLabel* m_noProducts = nullptr;
    QListView* m_resultsView = nullptr;
    SellerProductResultsModel* m_results = nullptr;
    QStackedWidget* m_cartStack = nullptr;
    QVBoxLayout* m_cartRows = nullptr;
};

}  // namespace ledgio
