/*
 * Turns the lock state and the device id into properties for the strip, recomputed in a binding
 * that watches their providers. One changed() signal serves those two and the width, from which
 * idLineShown() is derived on each read.
 */
#include "features/shell/demo_banner.h"

#include "core/reactive/view_ref.h"
#include "data/device/device_id_gen.h"
#include "state/maker_service.h"
#include "state/state_spine.h"

namespace zv {

DemoBannerController::DemoBannerController(QObject *parent)
    : ContainerBoundController(parent)
{
}

DemoBannerController::~DemoBannerController() = default;

void DemoBannerController::setWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    Q_EMIT changed();
}

bool DemoBannerController::idLineShown() const
{
    // The limit is inclusive: a width of 600 shows the line, 599.5 does not.
    return m_shown && !m_deviceId.isEmpty() && m_width >= kIdLineMinWidth;
}

void DemoBannerController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        const bool shown = m_ref->watch(premiumLockedProvider);
        QString id;
        // Asking for the identity registers the device, so only while the strip is there.
        if (shown) {
            const auto link = m_ref->watch(linkInfoProvider);
            if (const LinkInfo *info = link.valueOrNull(); info && !info->deviceId.isEmpty())
                id = DeviceIdGen::formatMac(info->deviceId);
        }
        // A rerun that yields the same pair stays silent, so QML does not re-evaluate for nothing.
        if (shown == m_shown && id == m_deviceId)
            return;
        m_shown = shown;
        m_deviceId = id;
        Q_EMIT changed();
    });
}

} // namespace zv
