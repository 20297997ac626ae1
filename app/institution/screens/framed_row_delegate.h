#pragma once

#include "kit/record_row_delegate.h"

namespace ledgio {

// Record rows with a frame around each row: light red on a row that needs
// attention (a salary due, an account below zero), whose `alertRole` answers
// true, and light grey on the others.
class FramedRowDelegate : public RecordRowDelegate
{
    Q_OBJECT

public:
    FramedRowDelegate(QString editText, QString deleteText, int alertRole, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor frameColor(bool alert);

private:
    int m_alertRole;
};

}  // namespace ledgio
