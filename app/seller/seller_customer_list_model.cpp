/*
 * Feeds customers to a Qt view as a three-column table, out of two lists: the full one handed in
 * last and a filtered copy, which is the one the view sees. A new customer list or a new search
 * text replaces one input and rebuilds the copy inside a model reset, so either stays in force
 * when the other changes. Row counts and cells read the filtered copy, and what a cell shows is
 * worked out on request for the role asked.
 */
#include "seller/seller_customer_list_model.h"

#include "core/number_text.h"
#include "l10n/app_localizations.h"
#include "kit/theme.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace ledgio {

namespace {



// A round badge with `letter`, teal on light teal.
QPixmap badge(const QString& letter)
{
    // Views ask for the decoration again as they repaint, so a badge is drawn once for its letter
    // and served from here afterwards.
    static QHash<QString, QPixmap> made;
    if (const auto found = made.constFind(letter); found != made.constEnd())
        return *found;
    constexpr int kSide = 28;
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The pixmap is sized in device pixels, 56 by 56 at a ratio of 2, while the drawing below
    // keeps to 28 logical units once the ratio is set on it.
    QPixmap pixmap(QSize(kSide, kSide) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined content, so the corners outside the circle have to be
    // cleared.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LedgioTheme::colour(ColourRole::PrimaryTint));
    painter.drawEllipse(QRectF(0, 0, kSide, kSide));
    QFont font;
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(LedgioTheme::colour(ColourRole::Primary));
    painter.drawText(QRectF(0, 0, kSide, kSide), Qt::AlignCenter, letter);
    // Ends the painting before the pixmap is copied into the cache and returned.
    painter.end();
    made.insert(letter, pixmap);
    return pixmap;
}

}  // namespace

QString SellerCustomerListModel::badgeText(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // One whole character, even outside the basic plane.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    // For example, " anna" gives "A".
    return trimmed.left(length).toUpper();
}

SellerCustomerListModel::SellerCustomerListModel(QString language, QString currency, QObject* parent)
    : QAbstractTableModel(parent), m_language(std::move(language)), m_currency(std::move(currency))
{
}

void SellerCustomerListModel::setCustomers(std::vector<SellerCustomerLite> customers)
{
    m_all = std::move(customers);
    // The search text is kept, so the new customers appear already filtered by it.
    refilter();
}

void SellerCustomerListModel::setSearch(const QString& text)
{
    // Kept in lower case, so refilter has to lower only the customer's side: " Ann " becomes "ann"
    // and finds "Joanna".
    m_search = text.trimmed().toLower();
    refilter();
}

void SellerCustomerListModel::refilter()
{
    // The rows may change only between the begin and end calls, which make attached views drop
    // their old indexes.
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
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int SellerCustomerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString SellerCustomerListModel::balanceText(double balance, const QString& language, const QString& currency)
{
    // A balance below zero also reads as clear, not as a negative amount.
    if (balance <= 0.0)
        return LedgioLocalizations::t(language, QStringLiteral("seller_tiers"), QStringLiteral("clear"));
    return shownMoney(balance, currency);
}

QVariant SellerCustomerListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the filtered list, which may be shorter than the full one.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SellerCustomerLite& customer = m_shown[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return customer.name.isEmpty() ? QString() : isolatedText(customer.name);
        case Phone:
            return customer.phone.isEmpty() ? QString() : isolatedLtr(customer.phone);
        case Balance:
            return isolatedLtr(balanceText(customer.balance, m_language, m_currency));
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == Name)
            return badge(badgeText(customer.name));
        break;
    case BadgeTextRole:
        if (index.column() == Name)
            return badgeText(customer.name);
        break;
    case Qt::ForegroundRole:
        // Uses the same threshold as balanceText, so the "clear" text gets the success colour.
        if (index.column() == Balance)
            return LedgioTheme::colour(customer.balance > 0.0 ? ColourRole::DangerText : ColourRole::SuccessText);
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
    // In the order of the Column enum, because the section number is the index here; a new column
    // needs its key at the same place.
    static const char* const keys[] = {"name", "phone", "balance"};
    return LedgioLocalizations::t(m_language, QStringLiteral("seller_tiers"), QString::fromLatin1(keys[section]));
}

}  // namespace ledgio
