#include "seller/seller_customer_list_model.h"

#include "core/number_text.h"
#include "l10n/app_localizations.h"

#include <QColor>
#include <QFont>

namespace ledgio {

namespace {

constexpr QRgb kOwesColour = 0xFFC62828;
constexpr QRgb kClearColour = 0xFF388E3C;

}  // namespace

SellerCustomerListModel::SellerCustomerListModel(QString language, QString currency, QObject* parent)
    : QAbstractTableModel(parent), m_language(std::move(language)), m_currency(std::move(currency))
{
}

void SellerCustomerListModel::setCustomers(std::vector<SellerCustomerLite> customers)
{
    m_all = std::move(customers);
    refilter();
}

void SellerCustomerListModel::setSearch(const QString& text)
{
    m_search = text.trimmed().toLower();
    refilter();
}

void SellerCustomerListModel::refilter()
{
    beginResetModel();
    m_shown.clear();
    for (const SellerCustomerLite& customer : m_all) {
        if (m_search.isEmpty() || customer.name.toLower().contains(m_search)
            || customer.phone.toLower().contains(m_search))
            m_shown.push_back(customer);
    }
    endResetModel();
}

int SellerCustomerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int SellerCustomerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SellerCustomerListModel::balanceText(double balance, const QString& language, const QString& currency)
{
    if (balance <= 0.0)
        return LedgioLocalizations::t(language, QStringLiteral("seller_tiers"), QStringLiteral("clear"));
    return formatMoney(balance, 0, currency);
}

QVariant SellerCustomerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SellerCustomerLite& customer = m_shown[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return isolatedText(customer.name.isEmpty() ? QStringLiteral("?") : customer.name);
        case Phone:
            return customer.phone.isEmpty() ? QString() : isolatedLtr(customer.phone);
        case Balance:
            return isolatedLtr(balanceText(customer.balance, m_language, m_currency));
        }
        break;
    case Qt::ForegroundRole:
        if (index.column() == Balance)
            return QColor(customer.balance > 0.0 ? kOwesColour : kClearColour);
        break;
    case Qt::FontRole:
        if (index.column() != Phone) {
            QFont font;
            font.setBold(true);
            return font;
        }
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == Balance)
            return int(Qt::AlignTrailing | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant SellerCustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const keys[] = {"name", "phone", "balance"};
    return LedgioLocalizations::t(m_language, QStringLiteral("seller_tiers"), QString::fromLatin1(keys[section]));
}

}  // namespace ledgio
