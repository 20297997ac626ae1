#pragma once

#include "merchant/party_record.h"
#include "core/date_time.h"
#include "core/json.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace ledgio {

// The shop's customers or suppliers as rows, in list order: the name, the
// running total, the last payment and the actions, and for kinds that ask
// for it the phone in a column of its own. It reads the frame's own list;
// reload() after every change of it. What each row needs for searching,
// filtering and summing up is worked out once per reload, so that long
// lists stay quick.
class PartyListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What a column shows.
    enum class Cell { Name, Phone, Total, LastPayment, Actions };

    struct Row
    {
        QString lowerName;
        QString lowerPhone;
        double balance = 0.0;  // the running total: a customer's balance, a supplier's debt
        std::optional<int> daysLate;
        QString lastPayment;  // 2025-01-05, or "" when never paid
    };

    void reload();
    const Row& rowAt(int position) const { return m_rows[static_cast<std::size_t>(position)]; }
    // The column that shows `cell`; -1 when none does.
    int columnOf(Cell cell) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    struct Column
    {
        Cell cell;
        const char* headingKey;
    };

    // What tells the list of customers from that of suppliers.
    struct Setup
    {
        PartyRecord::Kind kind;
        QList<Column> columns;
        const char* badge;  // UTF-8; nullptr: the name's first letter, "?" without a name
        // The line under the total when it stands the shop's way, and when
        // not; nullptr: no line.
        const char* favourCaptionKey;
        const char* againstCaptionKey;
        // Whether the name carries the tag of a late payer.
        bool lateTag;
    };

    // Subclasses call reload() once they are built.
    PartyListModel(RecordList& parties, Setup setup, QString language, QString currency, QObject* parent);

    // Called by reload() once the rows are read, before any view hears of
    // them: the place for the kind's own figures of each row and of the
    // whole list.
    virtual void rowsRead(std::vector<Row>& rows, const DateTime& now) {}

    RecordList& parties() const { return m_parties; }

private:
    QVariant nameData(const Record& party, const Row& row, int role) const;
    QVariant totalData(const Record& party, int role) const;

    RecordList& m_parties;
    Setup m_setup;
    QString m_language;
    QString m_currency;
    std::vector<Row> m_rows;
};

}  // namespace ledgio
