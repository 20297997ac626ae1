/*
 * Holds the arithmetic and the fixed words shared by the cash register's data sources.
 */
#include "seller/seller_data_source.h"

#include <string_view>

namespace ledgio {

double linesTotal(const std::vector<SellerSaleLine>& lines)
{
    CentSum sum;
    // Each line is rounded before it is added: three lines of 0.333 at price 1 make 0.99, not
    // 1.00.
    for (const SellerSaleLine& line : lines)
        sum.add(line.total());
    return sum.value();
}

QString payStatusName(SellerPayStatus status)
{
    switch (status) {
    case SellerPayStatus::Partial:
        return QStringLiteral("partial");
    case SellerPayStatus::Debt:
        return QStringLiteral("debt");
    case SellerPayStatus::Paid:
        break;
    }
    return QStringLiteral("paid");
}

QString payMethodName(SellerPayMethod method)
{
    return method == SellerPayMethod::Card ? QStringLiteral("card") : QStringLiteral("cash");
}

ServiceOutcome<> SellerRefusal::outcome(const char* reason)
{
    // Wrapped in a view so that the comparisons below go by the text, not by the pointer. A reason
    // not listed counts as Refused.
    const std::string_view why(reason);
    const ServiceFailure failure = why == kUnreadable         ? ServiceFailure::Unreadable
                                   : why == kChangedElsewhere ? ServiceFailure::ChangedElsewhere
                                   : why == kStoreFailed      ? ServiceFailure::StoreFailed
                                                              : ServiceFailure::Refused;
    return ServiceOutcome<>::failed(failure, QString::fromLatin1(reason));
}

}  // namespace ledgio
