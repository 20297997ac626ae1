#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace ledgio {

class MerchantLists;

// The shop's branding sheet: logo, name, phone, address and WhatsApp number,
// with a preview of the invoice letterhead they make.
class ShopBrandingSheet
{
public:
    // Shows the sheet over `context` for the shop of `lists` and completes
    // when it closes. "Save" writes the fields into the lists' shop and calls
    // `saved`, which stores it.
    static QCoro::Task<> show(QWidget* context, QPointer<MerchantLists> lists, QString language,
                              std::function<void()> saved);
};

}  // namespace ledgio
