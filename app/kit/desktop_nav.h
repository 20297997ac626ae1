#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include "core/value_notifier.h"

namespace ledgio {

// One item of the sidebar's module navigation; its key selects the module
// and names its label in the text table ("home" aside).
struct MerchantNavItem
{
    QString key;
    QString glyph;  // the icon's character
};

using NavSections = QList<QList<MerchantNavItem>>;

// The module the merchant frame is asked to open ("home" at first).
ValueNotifier& desktopMerchantModule();
// The module the institution frame is asked to open ("home" at first).
ValueNotifier& desktopInstitutionModule();
// True when the inventory is to start with its low-stock filter on.
ValueNotifier& desktopInventoryLowStockOnly();

// The merchant navigation; the audit log and the trash only for an owner.
NavSections merchantNavSections(bool isOwner);
// The institution navigation for an institution with products and/or projects.
NavSections institutionNavSectionsFor(bool hasInventory, bool hasProjects);

QString merchantNavSectionLabel(int index, const QString& language);
QString institutionNavSectionLabel(int index, const QString& language);
QString merchantHomeLabel(const QString& language);

}  // namespace ledgio
