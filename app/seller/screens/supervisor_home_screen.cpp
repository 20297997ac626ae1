#include "seller/screens/supervisor_home_screen.h"

#include "core/app_state.h"
#include "kit/placeholder_page.h"
#include "l10n/app_localizations.h"
#include "seller/screens/staff_home_bar.h"

#include <QVBoxLayout>

namespace ledgio {

SupervisorHomeScreen::SupervisorHomeScreen(AppState& state, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SupervisorHomeScreen"));
    setLayoutDirection(state.isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString title = LedgioLocalizations::t(state.language(), QStringLiteral("seller_home"), QStringLiteral("supervisor"));
    layout->addWidget(new StaffHomeBar(state, title, this));
    auto* page = new PlaceholderPage(QStringLiteral("SupervisorHomeScreen"), QStringLiteral("seller_home.supervisor"), state, this);
    page->setObjectName(QStringLiteral("placeholder"));
    layout->addWidget(page, 1);
}

}  // namespace ledgio
