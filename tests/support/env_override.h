#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>
#include <optional>

namespace zv::test {

// Sets an environment variable for the life of the object.
class EnvOverride
{
public:
    EnvOverride(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvOverride(const EnvOverride &) = delete;
    EnvOverride &operator=(const EnvOverride &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Local time is that of the zone named like TZ ("Europe/Berlin") for the life of the object,
// its DST changes included.
class LocalTimeZone
{
public:
    explicit LocalTimeZone(const QByteArray &zone)
        : m_tz(std::in_place, "TZ", zone)
    {
        tzset();
    }
    ~LocalTimeZone()
    {
        m_tz.reset();
        tzset();
    }
    LocalTimeZone(const LocalTimeZone &) = delete;
    LocalTimeZone &operator=(const LocalTimeZone &) = delete;

private:
    std::optional<EnvOverride> m_tz;
};

} // namespace zv::test
