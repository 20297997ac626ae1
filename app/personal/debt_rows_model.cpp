/*
 * Presents one shared snapshot of debts as a flat list where section headings and debt cards are
 * both rows. show() and setFilter() reset the model, and arrange() rebuilds the rows from the
 * snapshot's precomputed facts. A row holds just its section and an index into the snapshot, so it
 * has meaning only for the snapshot it was built from, and the debt is read in full when data()
 * needs it. Debts with a change running are tracked by id, apart from the rows, and flags()
 * disables their cards.
 */
#include "personal/debt_rows_model.h"

#include "core/number_text.h"
#include "core/record_fields.h"
#include "personal/debt_format.h"

#include <algorithm>
#include <array>

namespace ledgio {

DebtRowsModel::DebtRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void DebtRowsModel::show(std::shared_ptr<const DebtsData> data, DebtsListModel::Filter filter, const QString& lang,
                         const QString& currency)
{
    // The rows index into m_data, so the snapshot and the rows must change inside the same reset;
    // otherwise old indices could be used on new data.
    beginResetModel();
    m_data = std::move(data);
    m_filter = filter;
    m_lang = lang;
    m_currency = currency;
    // A debt whose change still runs has to be marked again after show(). setFilter() leaves the
    // marks in place.
    m_working.clear();
    arrange();
    endResetModel();
}

void DebtRowsModel::setFilter(DebtsListModel::Filter filter)
{
    // Leaving before the reset matters because a reset makes the view drop its selection and
    // current row.
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    arrange();
    endResetModel();
}

void DebtRowsModel::arrange()
{
    m_rows.clear();
    // The kept debt is keyed by row number, and the same number can stand for another debt once
    // the rows are rebuilt.
    m_lastRead.reset();
    if (!m_data)
        return;
    using Section = DebtsListModel::Section;
    // One list per section, indexed by the enum's value, so the values must stay within 0 to 4 and
    // follow the order of display. A new section needs a larger array.
    std::array<std::vector<int>, 5> sections;
    // Over each debt's figures: no debt is read whole to be placed.
    const DebtsData& data = *m_data;
    // Read once, so that a pass running over midnight places each debt by the same day.
    const std::int64_t today = DebtsData::today();
    for (int i = 0; i < static_cast<int>(data.debts().size()); ++i) {
        const DebtFacts& debt = data.factsAt(static_cast<std::size_t>(i));
        if (debt.trashed || !DebtsListModel::passes(debt, m_filter))
            continue;
        sections[static_cast<std::size_t>(DebtsListModel::sectionOf(debt, today))].push_back(i);
    }
    // What fell due first, or is due soonest, comes first among the
    // overdue and the urgent ones.
    for (const Section dated : {Section::Overdue, Section::Urgent}) {
        std::vector<int>& rows = sections[static_cast<std::size_t>(dated)];
        // The full due time is compared, not the day number, and debts with equal times keep their
        // snapshot order.
        std::stable_sort(rows.begin(), rows.end(),
                         [&data](int a, int b) { return data.factsAt(std::size_t(a)).dueDate < data.factsAt(std::size_t(b)).dueDate; });
    }
    // Each filled section takes its debts plus one heading: sections of 2, 0 and 3 debts need 3 +
    // 0 + 4 = 7 rows.
    std::size_t total = 0;
    for (const auto& section : sections)
        total += section.empty() ? 0 : section.size() + 1;
    m_rows.reserve(total);
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (sections[s].empty())
            continue;
        const auto section = static_cast<Section>(s);
        m_rows.push_back({section, -1});
        for (int debt : sections[s])
            m_rows.push_back({section, debt});
    }
}

void DebtRowsModel::setWorking(const std::string& debtId, bool working)
{
    if (working)
        m_working.insert(debtId);
    else
        m_working.erase(debtId);
    // A debt the filter hides has no row to repaint, but its mark stays and applies if a later
    // filter brings it back. For a shown one the signal makes the view ask flags() again.
    const int row = rowOfDebt(debtId);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row));
}

const Record* DebtRowsModel::recordAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[std::size_t(row)].debt < 0)
        return nullptr;
    return &m_data->debts().record(std::size_t(m_rows[std::size_t(row)].debt));
}

const Debt* DebtRowsModel::debtAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[std::size_t(row)].debt < 0)
        return nullptr;
    // The debt of a row is read from its record when asked for; the last
    // one read is kept, as the view asks for a row's texts one after another.
    if (!m_lastRead || m_lastRead->first != row)
        m_lastRead.emplace(row, m_data->debts()[std::size_t(m_rows[std::size_t(row)].debt)]);
    // The pointer leads into the single kept entry: asking for another row or rebuilding the rows
    // ends its use, so don't hold two of them at once.
    return &m_lastRead->second;
}

std::string DebtRowsModel::debtIdAt(int row) const
{
    // The id is taken from the stored record, which avoids reading the whole debt and leaves the
    // entry kept by debtAt() alone.
    const Record* debt = recordAt(row);
    return debt ? textFormOf(*debt, "id") : std::string();
}

std::string DebtRowsModel::personIdAt(int row) const
{
    const Record* debt = recordAt(row);
    return debt ? textFormOf(*debt, "personId") : std::string();
}

int DebtRowsModel::rowOfDebt(const std::string& debtId) const
{
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        const Record* debt = recordAt(row);
        // Headings give null and are passed over. With a repeated id the first row wins.
        if (debt && memberReads(*debt, "id", debtId))
            return row;
    }
    return -1;
}

int DebtRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

Qt::ItemFlags DebtRowsModel::flags(const QModelIndex& index) const
{
    const Record* debt = recordAt(index.row());
    // A heading stays enabled but can't be selected, while a working card below loses both flags.
    if (!debt)
        return Qt::ItemIsEnabled;
    if (m_working.contains(textFormOf(*debt, "id")))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant DebtRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    const QString sectionKey = DebtsListModel::sectionKey(row.section);
    if (row.debt < 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return dtr(m_lang, sectionKey);
        case HeadingRole:
            return true;
        case SectionRole:
            return sectionKey;
        default:
            return {};
        }
    }
    // Headings have returned above and the row is within range, so debtAt() can't give null here.
    const Debt& debt = *debtAt(index.row());
    const DebtsData& data = *m_data;
    // A lambda, so that roles without a name in them skip the person lookup.
    const auto name = [&] { return QString::fromStdString(data.personName(debt.personId)); };
    switch (role) {
    case Qt::DisplayRole:
        return isolatedText(name());
    case GlyphRole:
        return firstLetter(name());
    case AccentRole:
        return DebtPalette::forDebt(debt);
    case TrailingRole:
    case RemainingRole:
        return isolatedLtr(fmtMoney(data.remaining(debt), m_currency));
    case DetailRole: {
        QString detail = DebtsListModel::typeLabel(debt, m_lang) + QStringLiteral("  ·  ")
                         + DebtsListModel::dueText(debt, m_lang);
        // A done debt's detail stops after the due text; what was paid and the percentage are
        // added while it is active.
        if (debt.isActive())
            detail += QStringLiteral("  ·  ") + DebtsListModel::paidText(data, debt, m_lang, m_currency)
                      + QStringLiteral(" (") + DebtsListModel::percentText(data, debt) + QLatin1Char(')');
        return detail;
    }
    case ShownActionsRole:
        // A debt that isn't active answers with an empty list rather than an unset value.
        if (!debt.isActive())
            return QVariant::fromValue(QList<int>{});
        return QVariant::fromValue(debt.type == "owe" ? QList<int>{PartialAction, SettleAction, TrashAction}
                                                      : QList<int>{RemindAction, RecoverAction, TrashAction});
    case FadedRole:
        return debt.isDone();
    case ChevronRole:
        return true;
    case Qt::ToolTipRole: {
        QString tip = DebtsListModel::datesText(debt);
        if (debt.note && !debt.note->empty())
            tip += QLatin1Char('\n') + isolatedText(QString::fromStdString(*debt.note));
        return tip;
    }
    case Qt::AccessibleTextRole: {
        // The name and the amount go in plain here, without the isolation applied to them for
        // display.
        QStringList parts{name(), DebtsListModel::typeLabel(debt, m_lang),
                          dtr(m_lang, QStringLiteral("remaining")) + QLatin1Char(' ')
                              + fmtMoney(data.remaining(debt), m_currency),
                          DebtsListModel::dueText(debt, m_lang)};
        if (debt.isActive())
            parts << DebtsListModel::paidText(data, debt, m_lang, m_currency);
        if (debt.note && !debt.note->empty())
            parts << QString::fromStdString(*debt.note);
        return parts.join(QStringLiteral(", "));
    }
    case SectionRole:
        return sectionKey;
    case DebtIdRole:
        return QString::fromStdString(debt.id);
    case PersonIdRole:
        return QString::fromStdString(debt.personId);
    case TypeTextRole:
        return DebtsListModel::typeLabel(debt, m_lang);
    case DueTextRole:
        return DebtsListModel::dueText(debt, m_lang);
    case PaidTextRole:
        return DebtsListModel::paidText(data, debt, m_lang, m_currency);
    case PercentRole:
        return DebtsListModel::percentText(data, debt);
    case DatesTextRole:
        return DebtsListModel::datesText(debt);
    case NoteRole:
        return debt.note ? QString::fromStdString(*debt.note) : QString();
    default:
        return {};
    }
}

}  // namespace ledgio
