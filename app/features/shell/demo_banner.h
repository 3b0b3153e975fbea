#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// What the strip under the top bar shows while no playlist is known: whether it is there, and
// this device's id for the line beside it. Only the id: the device key signs every call to the
// maker's service, so it is never put on screen. UI thread only.
class DemoBannerController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    // The device id as colon-joined pairs ("A1:B2:C3:D4:E5:F6"); empty until it is known.
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY changed FINAL)
    // The strip's width, which is the window's: the id line needs 600 px.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY changed FINAL)
    Q_PROPERTY(bool idLineShown READ idLineShown NOTIFY changed FINAL)

public:
    // Narrower windows leave the id out.
    static constexpr int kIdLineMinWidth = 600;

    explicit DemoBannerController(QObject *parent = nullptr);
    ~DemoBannerController() override;

    bool shown() const { return m_shown; }
    QString deviceId() const { return m_deviceId; }

    qreal width() const { return m_width; }
    void setWidth(qreal width);
    bool idLineShown() const;

Q_SIGNALS:
    void changed();

private:
    void onAttached(ProviderContainer &container) override;

    std::unique_ptr<ViewRef> m_ref;
    bool m_shown = false;
    QString m_deviceId;
    qreal m_width = 0;
};

} // namespace zv
