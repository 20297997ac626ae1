#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace ledgio::alerts {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

// A record field of another kind than the checks expect ends the run.
class WrongKind : public std::runtime_error
{
public:
    explicit WrongKind(const char* field)
        : std::runtime_error(std::string("unexpected kind of value in \"") + field + "\"")
    {
    }
};

// The fields of a record as the alert rules read them: an absent or null
// field is empty (0, nothing); a field of another kind throws WrongKind.
bool absent(const Record& record, const char* key);
std::string textField(const Record& record, const char* key);
std::optional<double> numberField(const Record& record, const char* key);
double number(const Record& record, const char* key);
std::int64_t wholeNumber(double value);
// A list of maps.
const Json& listField(const Record& record, const char* key);
std::optional<DateTime> dateField(const Record& record, const char* key);

// The local calendar day of a time, at midnight.
DateTime localMidnight(const DateTime& time);
std::int64_t wholeDays(const DateTime& from, const DateTime& to);
// An amount for a message: rounded to a whole number, halves away from zero.
QString wholeAmount(double amount);

// The language of the alerts: the one chosen in the settings.
QString languagePreference();
QString text(const QString& language, const char* key, const QList<QPair<QString, QString>>& values = {});

// Salaries due today or in the next three days, as alerts of `category`;
// the pay date is "nextPayDate", else "payDate", else "salaryDate".
QCoro::Task<> checkSalaries(RecordList employees, QString language, QString category);

}  // namespace ledgio::alerts
