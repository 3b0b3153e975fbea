/*
 * Keeps one current URL per host in a process-wide table behind a read-write lock. The first call
 * fills the table from the environment or the defaults; after that, calls read or replace one
 * slot, picked by the enum's value.
 */
#include "core/http/public_service_hosts.h"

#include <QReadWriteLock>

#include <array>

namespace zv::PublicServiceHosts {
namespace {

struct Entry
{
    const char *defaultUrl;
    const char *variable;
};

// The order must match Host, whose values index this array and Settings::urls.
constexpr std::array<Entry, 3> kEntries = {{
    {"https://www.youtube-nocookie.com", "ZV_YOUTUBE_EMBED_ORIGIN"},
    {"https://www.youtube.com/iframe_api", "ZV_YOUTUBE_API_SCRIPT"},
    {"https://i.ytimg.com", "ZV_YOUTUBE_THUMB_ORIGIN"},
}};

bool usable(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

QUrl initial(const Entry &entry)
{
    const QUrl fromEnvironment(qEnvironmentVariable(entry.variable).trimmed());
    return usable(fromEnvironment) ? fromEnvironment : QUrl(QString::fromLatin1(entry.defaultUrl));
}

struct Settings
{
    QReadWriteLock lock;
    std::array<QUrl, kEntries.size()> urls{initial(kEntries[0]), initial(kEntries[1]), initial(kEntries[2])};
};

Settings &settings()
{
    // Built once, even when threads race here, so later changes to the environment have no effect.
    static Settings s;
    return s;
}

} // namespace

QUrl url(Host host)
{
    Settings &s = settings();
    QReadLocker locker(&s.lock);
    // The copy is made before the lock is released.
    return s.urls[static_cast<std::size_t>(host)];
}

void setUrl(Host host, const QUrl &url)
{
    const auto index = static_cast<std::size_t>(host);
    Settings &s = settings();
    QWriteLocker locker(&s.lock);
    s.urls[index] = usable(url) ? url : QUrl(QString::fromLatin1(kEntries[index].defaultUrl));
}

} // namespace zv::PublicServiceHosts
