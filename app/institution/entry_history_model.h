#pragma once

#include "core/json.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

namespace ledgio {

// The entries ("transactions") of one institution record as rows: a glyph
// of the type, the type's label, the note ("—" for an entry without one),
// the date (today's for an unreadable one) and the amount, all in the
// colour of the type. What a type looks like is up to the list it belongs
// to. setRecord() after every change of the record.
class EntryHistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { GlyphColumn, TypeColumn, NoteColumn, DateColumn, AmountColumn, ColumnCount };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // How the entries of a type show: colour, glyph, the text key of the
    // label and the sign put before the amount.
    struct Look
    {
        QColor color;
        QString glyph;
        QString labelKey;
        QString sign;
    };

    // `newestLast`: the record keeps its entries oldest first, and the rows
    // show them the other way round.
    EntryHistoryModel(QString language, QString currency, bool newestLast, QObject* parent);

    void setRecord(const Record& record);
    virtual Look lookOf(const QString& type) const = 0;

    QString m_language;
    QString m_currency;

private:
    const bool m_newestLast;
    Json m_entries = Json::array();
};

}  // namespace ledgio
