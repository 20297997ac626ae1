#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace ledgio::test {

// Runs the rest of a scope in another local time zone and puts the old zone
// back when the scope ends.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char* zone) : m_before(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    QByteArray m_before;
    bool m_had;
};

}  // namespace ledgio::test
