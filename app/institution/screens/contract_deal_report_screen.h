#pragma once

#include "institution/screens/deal_page.h"

#include <QColor>

namespace ledgio {

// The owner's account of one deal: what it brings in (the value, what the
// client paid, what is still to come), what it cost (the deal expenses,
// newest first) and the net profit, shared as text or printed. It changes
// nothing but the contract's id, given at the first opening.
class ContractDealReportScreen : public DealPage
{
    Q_OBJECT

public:
    ContractDealReportScreen(RecordLists& lists, std::string contractId, QString language, QString currency,
                             std::function<void()> onChanged = {}, QWidget* parent = nullptr);

    QString reportText() const override;
    QString reportHtml() const override;
    DealReport::Figures figures() const;

    // The value label of a row, by its "row" property ("deal", "collected",
    // "remaining", "expenses", "net"); nullptr before the expenses are read.
    QLabel* rowValue(const QString& row) const;

protected:
    void rebuild() override;

private:
    QWidget* row(const QString& label, const QString& value, const QColor& colour, const QString& name,
                 bool small, QWidget* parent) const;
    QWidget* section(const QString& title, const QColor& colour, const QList<QWidget*>& rows, QWidget* parent) const;

    QWidget* m_body = nullptr;
};

}  // namespace ledgio
