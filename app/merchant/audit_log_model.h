#pragma once

#include "merchant/audit_log.h"

#include <QAbstractListModel>

#include <array>
#include <optional>

namespace ledgio {

// The entries of the audit log for a list view, with a filter by kind.
class AuditLogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit AuditLogModel(QString language, QObject* parent = nullptr);

    // Derives the entries from the records again.
    void rebuild(const RecordList& sales, const RecordList& products, const std::vector<ReceivedChange>& received = {});
    // None: every kind.
    void setFilter(std::optional<AuditLog::Kind> kind);
    std::optional<AuditLog::Kind> filter() const { return m_filter; }

    // Over the whole log, whatever the filter.
    int totalCount() const { return static_cast<int>(m_all.size()); }
    int count(AuditLog::Kind kind) const { return m_counts[static_cast<int>(kind)]; }

    const AuditLog::Entry& entryAt(int row) const { return m_all[m_shown[row]]; }
    // The detail line: actor label, ": ", actor, and " | " with the time when there is one.
    QString detailLine(const AuditLog::Entry& entry) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void applyFilter();

    QString m_language;
    std::vector<AuditLog::Entry> m_all;
    std::vector<std::size_t> m_shown;
    std::array<int, AuditLog::kKindCount> m_counts{};
    std::optional<AuditLog::Kind> m_filter;
};

}  // namespace ledgio
