#pragma once

#include "kit/row_roles.h"
#include "personal/person_profile_model.h"

#include <QAbstractListModel>

#include <vector>

namespace ledgio {

// The rows of a person's timeline: each debt with the person and each of
// its payments, the latest first. A row opens its debt; a row with a
// picture offers to show it.
class PersonTimelineModel : public QAbstractListModel, public CardRoles
{
    Q_OBJECT

public:
    enum TimelineRole {
        DebtIdRole = Qt::UserRole + 200,
        LabelRole,       // what happened
        DateTextRole,    // when
        AmountTextRole,  // how much; a payment with its "+"
        NoteRole,
        AttachmentRole,  // the picture's path, or nothing
        PaymentRole,     // bool: the row is a payment
    };
    // A debt's picture is a shot, a payment's a receipt.
    enum Action { ViewShotAction, ViewReceiptAction };

    explicit PersonTimelineModel(QObject* parent = nullptr);

    void show(const DebtsData& data, const std::string& personId, const QString& lang, const QString& currency);
    const PersonProfileModel::Event* eventAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<PersonProfileModel::Event> m_events;
    QString m_lang;
    QString m_currency;
};

}  // namespace ledgio
