#pragma once

#include "merchant/audit_log.h"

#include <QWidget>

#include <array>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QListView;
class QStackedWidget;

#include "core/local_db.h"

#include <QCoroTask>

#include <vector>

namespace ledgio {

class AuditLogModel;

// Who edited or deleted invoices and who deleted products, read from the
// merchant lists lent by the frame; the screen never changes them.
class AuditLogScreen : public QWidget
{
    Q_OBJECT

public:
    AuditLogScreen(const RecordList& sales, const RecordList& products, QString language,
                   QWidget* parent = nullptr);

    AuditLogModel* model() const { return m_model; }
    // Reads the lists again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateChips();
    void updateBody();
    // What other computers changed, read from the store beside the lists.
    QCoro::Task<> readReceived();

    const RecordList& m_sales;
    const RecordList& m_products;
    QString m_language;
    AuditLogModel* m_model = nullptr;
    QButtonGroup* m_chips = nullptr;
    QListView* m_list = nullptr;
    QStackedWidget* m_body = nullptr;
    std::vector<ReceivedChange> m_received;
};

}  // namespace ledgio
