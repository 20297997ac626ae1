/*
 * Shows quotes and invoices as two-column rows: the client with a detail line and badge, and the
 * total with a state tag. The model keeps the documents themselves and gives the row base small
 * records that hold just a position. When a cell is asked for, that position leads back to the
 * document, and text and colour are worked out from it then. Tag and colours come from the same
 * state, so they agree.
 */
#include "documents/inst_document_list_model.h"

#include "core/number_text.h"
#include "documents/inst_texts.h"
#include "kit/row_roles.h"
#include "kit/theme.h"

namespace ledgio {

InstDocumentListModel::InstDocumentListModel(QString language, QString currency, QObject* parent)
    : RecordRowsModel(m_rows, ColumnCount, -1, std::move(language), std::move(currency), parent)
{
}

void InstDocumentListModel::setDocuments(std::vector<InstDocument> documents)
{
    // Documents and rows are both replaced before reload, because each record's "row" is an index
    // into the new vector. Pointers obtained earlier from shownAt are invalid from here on.
    m_documents = std::move(documents);
    m_rows.clear();
    for (std::size_t i = 0; i < m_documents.size(); ++i)
        m_rows.push_back(Json{{"row", i}});
    reload();
}

const InstDocument* InstDocumentListModel::shownAt(int row) const
{
    // The negative test has to come before the cast, which would turn -1 into a huge index. The
    // returned pointer belongs to the model.
    if (row < 0 || std::size_t(row) >= m_documents.size())
        return nullptr;
    return &m_documents[std::size_t(row)];
}

// A quote shows its stored status; any other document shows its payment state, whatever its status
// says. The word also ends a text key in cell, so a new state needs its own "st_" text.
QString InstDocumentListModel::stateOf(const InstDocument& document)
{
    return QString::fromStdString(document.isQuote() ? document.status : document.paymentState());
}

QColor InstDocumentListModel::stateColour(const InstDocument& document)
{
    const QString state = stateOf(document);
    if (document.isQuote()) {
        if (state == QLatin1String("approved"))
            return LedgioTheme::colour(ColourRole::SuccessText);
        if (state == QLatin1String("rejected"))
            return LedgioTheme::colour(ColourRole::DangerText);
        if (state == QLatin1String("converted"))
            return LedgioTheme::colour(ColourRole::Primary);
        // Draft, sent and any unlisted status share the neutral colour.
        return LedgioTheme::colour(ColourRole::BlueGrey);
    }
    if (state == QLatin1String("paid"))
        return LedgioTheme::colour(ColourRole::SuccessText);
    if (state == QLatin1String("partial"))
        return LedgioTheme::colour(ColourRole::WarningText);
    // Of the three payment states only "unpaid" gets this far.
    return LedgioTheme::colour(ColourRole::DangerText);
}

QString InstDocumentListModel::secondLine(const InstDocument& document, bool rightToLeft)
{
    QStringList parts;
    if (!document.serial.empty())
        parts << isolatedText(QString::fromStdString(document.serial));
    if (!document.projectName.empty())
        parts << isolatedText(QString::fromStdString(document.projectName));
    // The date is added unconditionally, so a draft without serial or project still has a second
    // line.
    parts << isolatedLtr(instDate(document.issueDate));
    // Every part is isolated, so the line has no direction of its own: a
    // right-to-left mark gives it the page's.
    return (rightToLeft ? QString(QChar(0x200F)) : QString()) + parts.join(QStringLiteral("  ·  "));
}

QVariant InstDocumentListModel::cell(const Record& record, int column, int role) const
{
    // A record without "row" gives -1, for which shownAt answers null and the cell stays empty.
    const InstDocument* document = shownAt(record.value("row", -1));
    if (!document)
        return {};
    switch (column) {
    case ClientColumn:
        if (role == Qt::DisplayRole) {
            const QString client = QString::fromStdString(document->clientName).trimmed();
            return client.isEmpty() ? QStringLiteral("—") : isolatedText(client);
        }
        if (role == RowRoles::SubText)
            return secondLine(*document, m_language == QLatin1String("ar"));
        if (role == RowRoles::Badge)
            return document->isQuote() ? QStringLiteral("📄") : QStringLiteral("🧾");
        if (role == RowRoles::BadgeColor)
            return stateColour(*document);
        return {};
    case TotalColumn:
        if (role == Qt::DisplayRole)
            return isolatedLtr(shownMoney(document->total(), m_currency));
        // The tag's words double as the accessible text, so a partly paid invoice is announced
        // through "st_partial" and its state does not rest on colour alone.
        if (role == RowRoles::Tag || role == Qt::AccessibleTextRole)
            return itr(m_language, QStringLiteral("st_") + stateOf(*document));
        if (role == RowRoles::TagColor)
            return stateColour(*document);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignTrailing | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant InstDocumentListModel::heading(int section) const
{
    switch (section) {
    case ClientColumn:
        return itr(m_language, QStringLiteral("client_name"));
    case TotalColumn:
        return itr(m_language, QStringLiteral("grand_total"));
    default:
        return {};
    }
}

}  // namespace ledgio
