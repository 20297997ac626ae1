/*
 * Converts debts, payments and people to JSON records and back, and fills the gaps of incomplete
 * records while reading. A missing id gets a new one and a missing or unreadable required date
 * becomes the present moment, so reading the same incomplete record twice can give different
 * results until it has been written back. The readable() checks look for values of the wrong kind
 * beforehand; fromMap() does not call them, so that is up to the caller.
 */
#include "personal/debt.h"
#include "core/record_fields.h"

#include "core/audit.h"

#include <ctime>

namespace ledgio {

namespace {

// A key holding null counts as absent, the same as no key at all.
bool present(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it != map.end() && !it->is_null();
}

// A present value as text: a text itself, anything else as its JSON.
std::string textValue(const Json& map, const char* key, const std::string& fallback)
{
    return textFormOf(map, key, fallback);
}

std::string idOf(const Json& map)
{
    std::string id = textValue(map, "id", std::string());
    // An empty id is replaced like a missing one, so records without an id do not all share the
    // empty text.
    return id.empty() ? Audit::newId() : id;
}

DateTime timeValue(const Json& map, const char* key)
{
    if (!present(map, key))
        return Clock::now();
    const std::optional<DateTime> parsed = DateTime::parse(textValue(map, key, std::string()));
    // Text that does not parse as a time falls back to now, as a missing one does. Parsed times
    // are turned to local time, which is also how iso() writes them.
    return parsed ? parsed->toLocal() : Clock::now();
}

std::optional<DateTime> optionalTime(const Json& map, const char* key)
{
    if (!present(map, key))
        return std::nullopt;
    // Absent stays unset, but a present value that cannot be parsed becomes now. A debt with an
    // unreadable "trashedAt" thus stays in the trash, in line with trashedRecord().
    return timeValue(map, key);
}

std::optional<std::string> optionalText(const Json& map, const char* key)
{
    const auto it = map.find(key);
    // Other kinds than text are dropped instead of converted, and an empty text reads as unset, so
    // the two cannot be told apart afterwards.
    if (it == map.end() || !it->is_string() || it->str().empty())
        return std::nullopt;
    return it->get<std::string>();
}

double amountValue(const Json& map)
{
    return numberOf(map, "amount");
}

bool numberOrAbsent(const Json& map, const char* key)
{
    return !readNumberField(map, key).wrongKind();
}

bool textOrAbsent(const Json& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() || it->is_string();
}

std::string iso(const DateTime& when)
{
    return when.toLocal().toIso();
}

}  // namespace

Record Debt::toMap() const
{
    Record map = Json::object();
    map["id"] = id;
    map["type"] = type;
    map["personId"] = personId;
    map["amount"] = amount;
    map["borrowOrLendDate"] = iso(borrowOrLendDate);
    map["dueDate"] = iso(dueDate);
    map["reminderOffset"] = reminderOffset;
    // Unset optional fields are left out of the record rather than written as null; fromMap()
    // reads both as unset.
    if (note)
        map["note"] = *note;
    if (attachmentPath)
        map["attachmentPath"] = *attachmentPath;
    map["status"] = status;
    if (doneDate)
        map["doneDate"] = iso(*doneDate);
    if (trashedAt)
        map["trashedAt"] = iso(*trashedAt);
    map["createdAt"] = iso(createdAt);
    map["updatedAt"] = iso(updatedAt);
    return map;
}

Debt Debt::fromMap(const Record& map)
{
    Debt debt;
    debt.id = idOf(map);
    // A record without type, reminder and status reads as an active debt of type "owe" with the
    // reminder "1d".
    debt.type = textValue(map, "type", "owe");
    debt.personId = textValue(map, "personId", std::string());
    debt.amount = amountValue(map);
    debt.borrowOrLendDate = timeValue(map, "borrowOrLendDate");
    debt.dueDate = timeValue(map, "dueDate");
    debt.reminderOffset = textValue(map, "reminderOffset", "1d");
    debt.note = optionalText(map, "note");
    debt.attachmentPath = optionalText(map, "attachmentPath");
    debt.status = textValue(map, "status", "active");
    debt.doneDate = optionalTime(map, "doneDate");
    debt.trashedAt = optionalTime(map, "trashedAt");
    debt.createdAt = timeValue(map, "createdAt");
    debt.updatedAt = timeValue(map, "updatedAt");
    return debt;
}

bool Debt::readable(const Json& map)
{
    // The note and the attachment path are checked because optionalText() would silently drop a
    // number or an object there. The remaining texts accept other kinds through textValue() and
    // need no check.
    return map.is_object() && numberOrAbsent(map, "amount") && textOrAbsent(map, "note")
           && textOrAbsent(map, "attachmentPath");
}

bool Debt::trashedRecord(const Json& map)
{
    // Looks at the raw record, so callers can tell a trashed debt without building it and making
    // up its missing dates.
    return present(map, "trashedAt");
}

bool memberReads(const Json& record, const char* key, std::string_view text)
{
    const auto it = record.find(key);
    // A missing or null member matches the empty text and nothing else.
    if (it == record.end() || it->is_null())
        return text.empty();
    // A text is compared in place; other kinds are compared by their text form, so the number 42
    // matches "42".
    return it->is_string() ? it->str() == text : textFormOf(record, key) == text;
}

Record DebtPayment::toMap() const
{
    Record map = Json::object();
    map["id"] = id;
    map["debtId"] = debtId;
    map["amount"] = amount;
    map["paymentDate"] = iso(paymentDate);
    if (attachmentPath)
        map["attachmentPath"] = *attachmentPath;
    map["createdAt"] = iso(createdAt);
    return map;
}

DebtPayment DebtPayment::fromMap(const Record& map)
{
    DebtPayment payment;
    payment.id = idOf(map);
    // Empty when the record names no debt; whether the debt exists is not checked here.
    payment.debtId = textValue(map, "debtId", std::string());
    payment.amount = amountValue(map);
    payment.paymentDate = timeValue(map, "paymentDate");
    payment.attachmentPath = optionalText(map, "attachmentPath");
    payment.createdAt = timeValue(map, "createdAt");
    return payment;
}

bool DebtPayment::readable(const Json& map)
{
    return map.is_object() && numberOrAbsent(map, "amount") && textOrAbsent(map, "attachmentPath");
}

QString Person::avatarLetter() const
{
    const QString trimmed = QString::fromStdString(name).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("؟");
    // Taken as a full code point, so a first character that needs two UTF-16 units, such as an
    // emoji, is not cut in half. The text is known not to be empty at this point.
    const char32_t first = trimmed.toUcs4().front();
    return QString::fromUcs4(&first, 1);
}

Record Person::toMap() const
{
    Record map = Json::object();
    map["id"] = id;
    map["name"] = name;
    return map;
}

Person Person::fromMap(const Record& map)
{
    Person person;
    person.id = idOf(map);
    person.name = textValue(map, "name", std::string());
    return person;
}

bool Person::readable(const Json& map)
{
    // Being an object is enough, since the id and the name both have a fallback and accept other
    // kinds than text.
    return map.is_object();
}

}  // namespace ledgio
