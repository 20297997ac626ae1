#pragma once

#include "kit/record_row_delegate.h"

namespace ledgio {

// The rows of the employee list: the record row cells with a frame around
// each row, light red on a row whose salary is due and light grey on the
// others.
class EmployeeRowDelegate : public RecordRowDelegate
{
    Q_OBJECT

public:
    EmployeeRowDelegate(QString editText, QString deleteText, int dueRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor frameColor(bool due);

private:
    int m_dueRole;
};

}  // namespace ledgio
