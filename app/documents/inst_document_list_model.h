#pragma once

#include "documents/inst_document.h"
#include "kit/record_rows_model.h"

#include <QColor>
#include <vector>

namespace ledgio {

// The institution's quotes or invoices as rows, in the order given (newest
// first): the client with the serial, project and date under it, and the
// total with the state badge in the state's colour.
class InstDocumentListModel : public RecordRowsModel
{
    Q_OBJECT

public:
    enum Column { ClientColumn, TotalColumn, ColumnCount };

    InstDocumentListModel(QString language, QString currency, QObject* parent = nullptr);

    void setDocuments(std::vector<InstDocument> documents);
    const std::vector<InstDocument>& documents() const { return m_documents; }
    const InstDocument* shownAt(int row) const;

    // A quote's state is its status, an invoice's its payment state.
    static QString stateOf(const InstDocument& document);
    static QColor stateColour(const InstDocument& document);
    // The serial, the project and the date, those present, joined by "  ·  "
    // and read in the language's direction: in Arabic the serial comes first
    // at the right, each part kept whole.
    static QString secondLine(const InstDocument& document, bool rightToLeft);

protected:
    QVariant cell(const Record& record, int column, int role) const override;
    QVariant heading(int section) const override;

private:
    std::vector<InstDocument> m_documents;
    RecordList m_rows;
};

}  // namespace ledgio
