/*
 * Holds shared navigation state and describes the menus of two areas. The state is three
 * notifiers, two starting at "home" and one at false, and every caller gets the same objects. The
 * section functions return lists of items, each a key with an emoji, while the label functions
 * translate a section's title by its index. Only the order ties the two together, so a section
 * added or moved in one needs the same change in the other.
 */
#include "kit/desktop_nav.h"

#include "l10n/app_localizations.h"
#include "core/value_notifier.h"

#include <QStringList>

namespace ledgio {

namespace {

// The list must not be empty. With two keys, index 5 is held to 1 and index -1 to 0.
QString sectionLabel(const QStringList& keys, int index, const QString& language)
{
    // An index past the list gives the last label.
    return LedgioLocalizations::t(language, keys.at(qBound(0, index, static_cast<int>(keys.size()) - 1)));
}

}  // namespace

ValueNotifier& desktopMerchantModule()
{
    // The object is created on the first call and never deleted here, so a reference to it stays
    // usable even while other statics are destroyed at exit.
    static ValueNotifier* value = new ValueNotifier(QStringLiteral("home"));
    return *value;
}

ValueNotifier& desktopInstitutionModule()
{
    // Starts at the key of the first item that institutionNavSectionsFor() returns.
    static ValueNotifier* value = new ValueNotifier(QStringLiteral("home"));
    return *value;
}

ValueNotifier& desktopInventoryLowStockOnly()
{
    static ValueNotifier* value = new ValueNotifier(false);
    return *value;
}

NavSections merchantNavSections(bool isOwner)
{
    QList<MerchantNavItem> main{{QStringLiteral("home"), QStringLiteral("📊")},
                                {QStringLiteral("inventory"), QStringLiteral("📦")},
                                {QStringLiteral("sales"), QStringLiteral("🛒")},
                                {QStringLiteral("invoices"), QStringLiteral("🧾")},
                                {QStringLiteral("customers"), QStringLiteral("👥")},
                                {QStringLiteral("suppliers"), QStringLiteral("🚚")},
                                {QStringLiteral("purchases"), QStringLiteral("🛍️")}};
    QList<MerchantNavItem> finance{{QStringLiteral("expenses"), QStringLiteral("💸")},
                                   {QStringLiteral("cashbox"), QStringLiteral("🏦")},
                                   {QStringLiteral("reports"), QStringLiteral("📈")}};
    // These two entries are for an owner only; the finance section itself exists either way.
    if (isOwner) {
        finance.append({QStringLiteral("audit_log"), QStringLiteral("🕘")});
        finance.append({QStringLiteral("trash"), QStringLiteral("🧹")});
    }
    return {main, finance};
}

NavSections institutionNavSectionsFor(bool hasInventory, bool hasProjects)
{
    QList<MerchantNavItem> main{{QStringLiteral("home"), QStringLiteral("📊")},
                                {QStringLiteral("employees"), QStringLiteral("🪪")},
                                {QStringLiteral("contracts"), QStringLiteral("📄")},
                                {QStringLiteral("banks"), QStringLiteral("🏦")},
                                {QStringLiteral("assets"), QStringLiteral("💼")}};
    QList<MerchantNavItem> documents;
    if (hasInventory)
        documents.append({QStringLiteral("inst_inventory"), QStringLiteral("📦")});
    if (hasProjects)
        documents.append({QStringLiteral("inst_quotes"), QStringLiteral("📝")});
    // This entry is added whatever the flags say, so the documents section is never empty and
    // finance stays at index 2, where institutionNavSectionLabel() expects it.
    documents.append({QStringLiteral("inst_invoices"), QStringLiteral("🧾")});
    QList<MerchantNavItem> finance{{QStringLiteral("expenses"), QStringLiteral("💸")},
                                   {QStringLiteral("monthly_report"), QStringLiteral("📈")},
                                   {QStringLiteral("invoice_settings"), QStringLiteral("⚙️")}};
    return {main, documents, finance};
}

QString merchantNavSectionLabel(int index, const QString& language)
{
    // Same order as merchantNavSections(): 0 is main, 1 is finance.
    static const QStringList keys{QStringLiteral("nav.section_main"), QStringLiteral("nav.section_finance")};
    return sectionLabel(keys, index, language);
}

QString institutionNavSectionLabel(int index, const QString& language)
{
    static const QStringList keys{QStringLiteral("nav.section_main"), QStringLiteral("nav.section_documents"),
                                  QStringLiteral("nav.section_finance")};
    return sectionLabel(keys, index, language);
}

QString merchantHomeLabel(const QString& language)
{
    return LedgioLocalizations::t(language, QStringLiteral("nav.home"));
}

}  // namespace ledgio
