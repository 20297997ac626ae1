#pragma once

#include "core/json.h"

#include <QString>

#include <array>

namespace ledgio {

// The institution's header, the value of "org_info": one JSON object of
// texts that every document prints at its top. Every key may be absent and
// then reads as its default; keys the header settings do not know are kept.
struct OrgInfo
{
    // The keys the header settings write, in their order.
    static constexpr std::array<const char*, 17> kKeys = {
        "name",         "city",         "nif",  "rc",    "email",     "branch",
        "iban",         "legalRep",     "legalNote",     "paymentTerms",
        "serialPrefix", "taxEnabled",   "defaultTaxRate", "logo", "stamp", "signature",
        "nextSerial"};

    Record map = Json::object();  // every value a text, in stored order

    // A stored value: an object gives its members with every value turned
    // into text (null as ""); anything else gives an empty header.
    static OrgInfo fromMap(const Json& stored);
    Record toMap() const { return map; }

    // A value as stored; "" when absent.
    QString value(const char* key) const;
    // Sets a value; a new key goes after the others, a known one keeps its place.
    void set(const char* key, const QString& value);

    QString name() const { return value("name"); }
    QString logo() const { return value("logo"); }
    bool taxEnabled() const { return value("taxEnabled") == QLatin1String("1"); }
    // The counters; 1 when absent or unreadable.
    qint64 nextSerial() const { return counter("nextSerial"); }
    qint64 nextQuoteSerial() const { return counter("nextQuoteSerial"); }

private:
    qint64 counter(const char* key) const;
};

}  // namespace ledgio
