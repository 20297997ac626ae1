#include "seller/screens/seller_home_screen.h"

#include "core/app_state.h"
#include "kit/placeholder_page.h"
#include "l10n/app_localizations.h"
#include "seller/screens/staff_home_bar.h"

#include <QVBoxLayout>

namespace ledgio {

SellerHomeScreen::SellerHomeScreen(AppState& state, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SellerHomeScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString title = LedgioLocalizations::t(state.language(), QStringLiteral("seller_home"), QStringLiteral("sell"));
    layout->addWidget(new StaffHomeBar(state, title, this));
    auto* page = new PlaceholderPage(QStringLiteral("SellerHomeScreen"), QStringLiteral("seller_home.sell"), state, this);
    page->setObjectName(QStringLiteral("placeholder"));
    layout->addWidget(page, 1);
}

}  // namespace ledgio
