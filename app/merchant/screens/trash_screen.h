#pragma once

#include "core/json.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace ledgio {

class RecordCardDelegate;
class TrashListModel;

// The merchant trash: trashed invoices and deleted products, each brought
// back or removed for good, or the whole trash emptied. Changes the frame's
// lists in place and calls the frame's save callback after each change.
class TrashScreen : public QWidget
{
    Q_OBJECT

public:
    TrashScreen(RecordList& sales, RecordList& products, std::function<void()> save, QString language,
                QString currency, QWidget* parent = nullptr);

    TrashListModel* invoicesModel() const { return m_invoices; }
    TrashListModel* productsModel() const { return m_products; }
    // Reads the lists again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* tab(TrashListModel* model, const char* name);
    void restore(TrashListModel* model, int row);
    QCoro::Task<> deleteForever(TrashListModel* model, int row);
    QCoro::Task<> emptyAll();
    void snack(const QString& text, QRgb color);

    RecordList& m_salesList;
    RecordList& m_productList;
    std::function<void()> m_save;
    QString m_language;
    QString m_currency;
    TrashListModel* m_invoices = nullptr;
    TrashListModel* m_products = nullptr;
    QTabWidget* m_tabs = nullptr;
    QToolButton* m_emptyAll = nullptr;
    QList<QStackedWidget*> m_bodies;
};

}  // namespace ledgio
