#include "shell/user_management.h"

#include "l10n/text_table.h"
#include "core/seller_service.h"

namespace ledgio {

namespace {

const TextTable& table()
{
    static const TextTable texts = {
        {"title", {"إدارة البائعين", "Seller Management", "Gestion des vendeurs"}},
        {"owner", {"المالك (أنت)", "Owner (you)", "Propriétaire (vous)"}},
        {"owner_sub", {"صلاحيات كاملة — الدخول عبر Google", "Full access — sign in via Google",
                       "Accès complet — connexion via Google"}},
        {"sellers", {"البائعون", "Sellers", "Vendeurs"}},
        {"no_sellers", {"لا يوجد بائعون بعد", "No sellers yet", "Aucun vendeur pour l'instant"}},
        {"no_sellers_sub", {"أضف بائعاً ليدخل بواجهة مبيعات مبسطة", "Add a seller to log in with a simplified sales UI",
                            "Ajoutez un vendeur pour qu'il se connecte à une interface de vente simplifiée"}},
        {"add", {"إضافة بائع", "Add seller", "Ajouter un vendeur"}},
        {"add_title", {"إضافة بائع جديد", "Add new seller", "Nouveau vendeur"}},
        {"edit_title", {"تعديل البائع", "Edit seller", "Modifier le vendeur"}},
        {"name", {"اسم البائع", "Seller name", "Nom du vendeur"}},
        {"password", {"كلمة السر", "Password", "Mot de passe"}},
        {"new_password", {"كلمة سر جديدة (اتركها فارغة للإبقاء)", "New password (leave empty to keep)",
                          "Nouveau mot de passe (laisser vide pour garder)"}},
        {"save", {"حفظ", "Save", "Enregistrer"}},
        {"cancel", {"إلغاء", "Cancel", "Annuler"}},
        {"edit", {"تعديل", "Edit", "Modifier"}},
        {"delete", {"حذف", "Delete", "Supprimer"}},
        {"delete_title", {"حذف البائع", "Delete seller", "Supprimer le vendeur"}},
        {"delete_confirm",
         {"هل تريد حذف البائع «{name}»؟ لن يستطيع الدخول بعد الآن.",
          "Delete seller \"{name}\"? They will no longer be able to log in.",
          "Supprimer le vendeur « {name} » ? Il ne pourra plus se connecter."}},
        {"empty", {"يرجى تعبئة الحقول المطلوبة", "Please fill in the required fields", "Veuillez remplir les champs requis"}},
        {"dup_name", {"يوجد بائع بهذا الاسم بالفعل", "A seller with this name already exists",
                      "Un vendeur portant ce nom existe déjà"}},
        {"dup_pwd", {"كلمة السر هذه مستعمَلة لبائع آخر — اختر غيرها",
                     "This password is used by another seller — choose another",
                     "Ce mot de passe est utilisé par un autre vendeur"}},
        {"added", {"تمت إضافة البائع", "Seller added", "Vendeur ajouté"}},
        {"updated", {"تم تحديث البائع", "Seller updated", "Vendeur mis à jour"}},
        {"deleted", {"تم حذف البائع", "Seller deleted", "Vendeur supprimé"}},
        {"hint",
         {"يدخل البائع بـ: معرّف المالك + كلمة السر فقط. يرى واجهة مبسطة (المبيعات/الصندوق/الأسعار) — بدون أسعار الشراء ولا الأرباح ولا التقارير.",
          "The seller logs in with: Owner ID + password only. They see a simplified UI (Sales/Cashbox/Tiers) — no "
          "purchase prices, no profit, no reports.",
          "Le vendeur se connecte avec : ID du propriétaire + mot de passe uniquement. Il voit une interface simplifiée "
          "(Ventes/Caisse/Tarifs) — sans prix d'achat, sans bénéfice, sans rapports."}},
        {"account_id", {"معرّف المالك لمشاركته مع البائع:", "Owner ID to share with the seller:",
                        "ID du propriétaire à partager avec le vendeur :"}},
        {"copied", {"تم نسخ معرّف المالك", "Owner ID copied", "ID du propriétaire copié"}},
        {"boxes", {"صناديق البائعين", "Sellers cashboxes", "Caisses des vendeurs"}},
        {"role", {"الدور", "Role", "Rôle"}},
        {"role_seller", {"بائع", "Seller", "Vendeur"}},
        {"role_supervisor", {"مشرف", "Supervisor", "Superviseur"}},
        {"role_seller_sub", {"واجهة مبيعات مبسطة (المبيعات/الصندوق/الأسعار)", "Simplified sales UI (Sales/Cashbox/Tiers)",
                             "Interface de vente simplifiée (Ventes/Caisse/Tarifs)"}},
        {"role_supervisor_sub",
         {"عمليات كاملة (المخزون/المشتريات/العملاء/المصاريف) — بدون أرباح ولا تقارير",
          "Full operations (inventory/purchases/customers/expenses) — no profit, no reports",
          "Opérations complètes (stock/achats/clients/dépenses) — sans bénéfice, sans rapports"}},
        // Names of the icon-only buttons, and the message of a store that refused a change.
        {"copy", {"نسخ", "Copy", "Copier"}},
        {"actions", {"خيارات", "Options", "Options"}},
        {"show_password", {"إظهار كلمة السر", "Show password", "Afficher le mot de passe"}},
        {"hide_password", {"إخفاء كلمة السر", "Hide password", "Masquer le mot de passe"}},
        {"save_failed", {"تعذّر حفظ الحسابات، لم يتغير شيء", "The accounts could not be saved; nothing was changed",
                         "Les comptes n'ont pas pu être enregistrés ; rien n'a été modifié"}},
    };
    return texts;
}

}  // namespace

QString UserManagement::t(const QString& language, const QString& key)
{
    return table().text(language, key);
}

std::optional<UserManagement::DialogResult> UserManagement::checkDialog(const QString& name, const QString& password,
                                                                        const QString& role, bool editing)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || (!editing && password.isEmpty()))
        return std::nullopt;
    return DialogResult{trimmed, password, role};
}

QString UserManagement::refusalKey(const std::exception& error)
{
    if (const auto* refusal = dynamic_cast<const SellerAccountError*>(&error))
        return refusal->isDuplicatePassword() ? QStringLiteral("dup_pwd") : QStringLiteral("dup_name");
    return QStringLiteral("save_failed");
}

QString UserManagement::initial(const QString& text, const QString& fallback)
{
    if (text.isEmpty())
        return fallback;
    // One character as the user sees it, so that a letter outside the basic
    // plane is not cut in half.
    const int length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length).toUpper();
}

}  // namespace ledgio
