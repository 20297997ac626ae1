#pragma once

#include "seller/seller_data_source.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;

namespace ledgio {

class SellerCustomerListModel;

// The seller's customers page: who owes what, searched by name or phone,
// read again by its refresh button.
class SellerTiersScreen : public QWidget
{
    Q_OBJECT

public:
    SellerTiersScreen(SellerDataSource& source, QString language, QString currency, QWidget* parent = nullptr);

    SellerCustomerListModel* model() const { return m_model; }
    QCoro::Task<> refresh();

Q_SIGNALS:
    void refreshed();

private:
    void showList();

    SellerDataSource& m_source;
    QString m_language;
    SellerCustomerListModel* m_model = nullptr;
    QProgressBar* m_loading = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_empty = nullptr;
    bool m_loaded = false;
    int m_reads = 0;
};

}  // namespace ledgio
