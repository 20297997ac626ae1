#include "seller/seller_data_source.h"

namespace ledgio {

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

}  // namespace ledgio
