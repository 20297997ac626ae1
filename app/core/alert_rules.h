#pragma once

#include "core/date_time.h"
#include "core/json.h"
#include "core/record_fields.h"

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


// The alert rules read a record's fields strictly (core/record_fields.h,
// FieldRead::strict): an absent or null field is empty; a field of another
// kind throws WrongFieldKind and ends the run.
bool absent(const Record& record, const char* key);
std::int64_t wholeNumber(double value);
// A list of maps.
const Json& listField(const Record& record, const char* key);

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
