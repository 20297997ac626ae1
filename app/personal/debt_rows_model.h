#pragma once

#include "kit/row_roles.h"
#include "personal/debts_list_model.h"

#include <QAbstractListModel>

#include <memory>
#include <optional>
#include <utility>
#include <set>
#include <string>
#include <vector>

namespace ledgio {

// The rows of the debts list over one snapshot: a heading for each section
// and one card per debt that passes the filter, in the sections' order.
// A new filter is applied here, on the rows, without reading the book
// again. The texts of a card are worked out when the view asks for them.
class DebtRowsModel : public QAbstractListModel, public CardRoles
{
    Q_OBJECT

public:
    enum DebtRole {
        SectionRole = Qt::UserRole + 200,  // QString: the section's dictionary key
        DebtIdRole,
        PersonIdRole,
        TypeTextRole,       // the type pill
        DueTextRole,        // the due badge
        PaidTextRole,       // what was paid, or that nothing was
        PercentRole,        // how much is paid, "30%"
        RemainingRole,      // what remains, with its currency
        DatesTextRole,      // the start and due dates
        NoteRole,
    };
    // The actions a card offers: an active owed debt the partial payment,
    // settling and the trash; an active lent one the reminder, recovery and
    // the trash; a done one none.
    enum Action { PartialAction, RemindAction, SettleAction, RecoverAction, TrashAction };

    explicit DebtRowsModel(QObject* parent = nullptr);

    void show(std::shared_ptr<const DebtsData> data, DebtsListModel::Filter filter, const QString& lang,
              const QString& currency);
    void setFilter(DebtsListModel::Filter filter);
    // The snapshot the rows are read from; none before the first show().
    const std::shared_ptr<const DebtsData>& snapshot() const { return m_data; }
    // A change of the debt runs: its card takes no action until it ends.
    void setWorking(const std::string& debtId, bool working);

    std::string debtIdAt(int row) const;
    std::string personIdAt(int row) const;
    int rowOfDebt(const std::string& debtId) const;
    bool isEmpty() const { return m_rows.empty(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row
    {
        DebtsListModel::Section section;
        int debt = -1;  // the debt's place in the snapshot; -1 for a heading
    };
    void arrange();
    // The stored record of a row's debt, and the debt read from it; none for a heading.
    const Record* recordAt(int row) const;
    const Debt* debtAt(int row) const;

    std::shared_ptr<const DebtsData> m_data;
    DebtsListModel::Filter m_filter = DebtsListModel::Filter::All;
    QString m_lang;
    QString m_currency;
    std::vector<Row> m_rows;
    std::set<std::string> m_working;
    mutable std::optional<std::pair<int, Debt>> m_lastRead;  // the row and its debt, last read
};

}  // namespace ledgio
