#pragma once

#include "kit/row_roles.h"
#include "personal/debts_data.h"

#include <QAbstractListModel>

#include <memory>

namespace ledgio {

// The rows of the debts trash over one snapshot: the trashed debts, the
// most recently trashed first, each with its whole amount and when it was
// trashed, offering restore and delete for good.
class DebtTrashRowsModel : public QAbstractListModel, public CardRoles
{
    Q_OBJECT

public:
    enum TrashRole {
        DebtIdRole = Qt::UserRole + 200,
        AmountRole,     // the whole amount, with its currency
        TrashedOnRole,  // when it went to the trash
    };
    enum Action { RestoreAction, DeleteAction };

    explicit DebtTrashRowsModel(QObject* parent = nullptr);

    void show(const DebtsData& data, const QString& lang, const QString& currency);
    std::string debtIdAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Debt> m_debts;
    std::vector<QString> m_names;
    QString m_lang;
    QString m_currency;
};

}  // namespace ledgio
