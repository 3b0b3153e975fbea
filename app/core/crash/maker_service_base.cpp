/*
 * Keeps one process-wide base address and answers from it where a service path leads and whether a
 * host belongs to the service. The setting is built on first use, from the environment or else the
 * placeholder; readers then copy it under a read/write lock. Joining and host checks both start
 * from makerServiceBase(), so a new base counts from their next call.
 */
#include "core/crash/maker_service_base.h"

#include <QReadWriteLock>

namespace zv {

namespace {

// No address of the real service is known to this build; the reserved ".invalid" domain
// never resolves, so an unconfigured build cannot reach anybody by accident.
const QString kDefaultBase = QStringLiteral("https://service.zelvoview.invalid");

bool usable(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

QUrl initialBase()
{
    const QUrl fromEnvironment(qEnvironmentVariable("ZV_SERVICE_BASE").trimmed());
    return usable(fromEnvironment) ? fromEnvironment : QUrl(kDefaultBase);
}

struct BaseSetting
{
    QReadWriteLock lock;
    QUrl base = initialBase();
};

BaseSetting &setting()
{
    static BaseSetting s;
    return s;
}

} // namespace

QUrl makerServiceBase()
{
    BaseSetting &s = setting();
    QReadLocker locker(&s.lock);
    return s.base;
}

void setMakerServiceBase(const QUrl &base)
{
    BaseSetting &s = setting();
    QWriteLocker locker(&s.lock);
    // An unusable base selects the placeholder, not the previous base or the environment's.
    s.base = usable(base) ? base : QUrl(kDefaultBase);
}

QUrl makerServiceUrl(const QString &path)
{
    QUrl url = makerServiceBase();
    QString basePath = url.path();
    // `path` brings its own slash: "/app/" and "/api/crash.php" give "/app/api/crash.php".
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool isMakerServiceHost(const QString &host)
{
    const QString maker = makerServiceBase().host().toLower();
    if (maker.isEmpty())
        return false;
    QString candidate = host.toLower();
    if (candidate.endsWith(QLatin1Char('.')))
        candidate.chop(1);
    return candidate == maker || candidate.endsWith(QLatin1Char('.') + maker);
}

} // namespace zv
