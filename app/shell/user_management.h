#pragma once

#include "core/service_outcome.h"

#include <QString>

#include <optional>

namespace ledgio {

// The rules of the staff accounts screen that do not need a widget: its
// own text table, the check of the account dialog and the message a
// refused change shows.
class UserManagement
{
public:
    // What the account dialog gives back.
    struct DialogResult
    {
        QString name;      // trimmed
        QString password;  // as typed; may be empty when editing
        QString role;
    };

    // The dialog's values when they may be saved: a name that is not blank
    // and, when adding, a password that is not empty (blanks are a password).
    static std::optional<DialogResult> checkDialog(const QString& name, const QString& password,
                                                   const QString& role, bool editing);

    // The text key of the message for a failed add, edit or removal:
    // "dup_pwd", "dup_name", or "save_failed" for a store that refused.
    static QString refusalKey(const ServiceOutcome<>& outcome);

    // The first character in capitals, or `fallback` for an empty text.
    static QString initial(const QString& text, const QString& fallback);
};

}  // namespace ledgio
