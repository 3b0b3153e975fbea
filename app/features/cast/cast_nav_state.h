#pragma once

#include "core/reactive/container_bound_controller.h"
#include "core/reactive/holder_engine.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

// What the top bar's cast button shows: the receiver being cast to, from the Cast service's
// state, whichever screen connected or disconnected it.
class CastNavState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected NOTIFY changed FINAL)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed FINAL)
    // "Casting · <name>"
    Q_PROPERTY(QString tip READ tip NOTIFY changed FINAL)

public:
    explicit CastNavState(QObject *parent = nullptr);
    ~CastNavState() override;

    bool connected() const { return m_connected; }
    const QString &deviceName() const { return m_deviceName; }
    QString tip() const;

    // The sheet, to see the receiver and stop casting; its result is not used.
    Q_INVOKABLE void openSheet(QObject *context);

Q_SIGNALS:
    void changed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    bool m_connected = false;
    QString m_deviceName;
    ProviderSubscription m_sub;
};

} // namespace zv
