/*
 * Holds the staff account rules as plain functions without state: which dialog values may be
 * saved, which message a refusal shows and which letter stands in an avatar.
 */
#include "shell/user_management.h"

#include "seller/seller_service.h"

namespace ledgio {

std::optional<UserManagement::DialogResult> UserManagement::checkDialog(const QString& name, const QString& password,
                                                                        const QString& role, bool editing)
{
    const QString trimmed = name.trimmed();
    // Blanks are cut from the name only: two blanks are refused as a name, but as a new password
    // they are kept as typed.
    if (trimmed.isEmpty() || (!editing && password.isEmpty()))
        return std::nullopt;
    return DialogResult{trimmed, password, role};
}

QString UserManagement::refusalKey(const ServiceOutcome<>& outcome)
{
    if (outcome.reason == QLatin1String(SellerAccountRefusal::kDuplicatePassword))
        return QStringLiteral("dup_pwd");
    if (outcome.reason == QLatin1String(SellerAccountRefusal::kDuplicateName))
        return QStringLiteral("dup_name");
    // Any other reason ends here, an empty one included.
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
