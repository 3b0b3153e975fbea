#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace zv {

struct DnsSdService
{
    QString instanceName;
    // "_googlecast._tcp"
    QString serviceType;
    int port = 0;
    // Address literals, in the order the answers named them.
    QStringList hostAddresses;
    QMap<QString, QString> txt;

    bool operator==(const DnsSdService &) const = default;
};

class DnsSdError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Browses one service type on the local network. Events arrive on the thread that made it.
class DnsSdBrowser : public QObject
{
    Q_OBJECT
public:
    ~DnsSdBrowser() override = default;

    // Opens what browsing needs; throws DnsSdError when nothing could be opened.
    virtual void initialise() = 0;
    virtual void startBrowsing() = 0;
    // Idempotent; never throws.
    virtual void stopBrowsing() = 0;
    // Asks for what `service` still lacks; serviceResolved follows once it is known.
    virtual void resolve(const DnsSdService &service) = 0;

Q_SIGNALS:
    void serviceFound(const zv::DnsSdService &service);
    void serviceResolved(const zv::DnsSdService &service);
};

using DnsSdBrowserFactory = std::function<std::unique_ptr<DnsSdBrowser>(const QString &serviceType)>;

} // namespace zv
