/*
 * Serves a person's timeline to a Qt view as a flat, read-only list. show() takes the events from
 * PersonProfileModel::timeline and keeps them with the language and currency; data() then builds
 * the texts from these on each request. Nothing follows the debt book by itself, so show() has to
 * run again after a change of data, language or currency.
 */
#include "personal/person_timeline_model.h"

#include "core/number_text.h"
#include "personal/debt_format.h"

namespace ledgio {

PersonTimelineModel::PersonTimelineModel(QObject* parent) : QAbstractListModel(parent) {}

void PersonTimelineModel::show(const DebtsData& data, const std::string& personId, const QString& lang,
                               const QString& currency)
{
    // The three members change inside one reset, so a view never pairs new rows with the old
    // currency. Pointers from eventAt() do not outlive it.
    beginResetModel();
    m_events = PersonProfileModel::timeline(data, personId);
    m_lang = lang;
    m_currency = currency;
    endResetModel();
}

const PersonProfileModel::Event* PersonTimelineModel::eventAt(int row) const
{
    return row >= 0 && row < static_cast<int>(m_events.size()) ? &m_events[std::size_t(row)] : nullptr;
}

int PersonTimelineModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : static_cast<int>(m_events.size());
}

QVariant PersonTimelineModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which eventAt() gives null; the lambdas below follow event
    // unchecked, so they must stay after the return.
    const PersonProfileModel::Event* event = eventAt(index.row());
    if (!index.isValid() || !event)
        return {};
    const auto amount = [&] {
        return isolatedLtr(event->payment ? fmtSigned(event->amount, m_currency) : fmtMoney(event->amount, m_currency));
    };
    const auto note = [&] { return event->note ? QString::fromStdString(*event->note) : QString(); };
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return dtr(m_lang, event->labelKey);
    case GlyphRole:
        return event->payment ? QStringLiteral("💸") : QStringLiteral("📝");
    case AccentRole:
    case TrailingColorRole:
        // The colour tells payments from debts, not owed from lent: a payment takes the lend
        // colour under either type of debt.
        return event->payment ? DebtPalette::lend() : DebtPalette::owe();
    case TrailingRole:
    case AmountTextRole:
        return amount();
    case DetailRole: {
        // A date reads left to right and a note in its own direction.
        QString detail = isolatedLtr(fmtDate(event->date));
        if (!note().isEmpty())
            detail += QStringLiteral("  ·  ") + isolatedText(note());
        return detail;
    }
    case DateTextRole:
        return fmtDate(event->date);
    case ShownActionsRole:
        // The empty list is still a QList<int>, so a delegate reads the same type whether or not
        // there is a picture.
        if (!event->attachmentPath)
            return QVariant::fromValue(QList<int>{});
        return QVariant::fromValue(QList<int>{event->payment ? ViewReceiptAction : ViewShotAction});
    case ChevronRole:
        return true;
    case Qt::ToolTipRole:
        return note().isEmpty() ? QVariant() : QVariant(isolatedText(note()));
    case Qt::AccessibleTextRole: {
        // Plain date and amount, without the isolating wrappers of the shown texts. The parts read
        // as label, date, amount, then the note if there is one.
        QStringList parts{dtr(m_lang, event->labelKey), fmtDate(event->date),
                          event->payment ? fmtSigned(event->amount, m_currency) : fmtMoney(event->amount, m_currency)};
        if (!note().isEmpty())
            parts << note();
        return parts.join(QStringLiteral(", "));
    }
    case DebtIdRole:
        return QString::fromStdString(event->debtId);
    case NoteRole:
        return note();
    case AttachmentRole:
        return event->attachmentPath ? QString::fromStdString(*event->attachmentPath) : QString();
    case PaymentRole:
        return event->payment;
    default:
        return {};
    }
}

}  // namespace ledgio
