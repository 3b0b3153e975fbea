/*
 * Turns an interface scale into card sizes and feeds them to QML. A container change runs follow,
 * which binds a fresh ViewRef whose callback hands the watched scale to setScale. Getters
 * recompute their sizes from m_scale on each read, so a single sizesChanged covers them all.
 */
#include "widgets/hub_sizes.h"

#include "core/reactive/qml_container_link.h"
#include "core/reactive/view_ref.h"
#include "core/shell/ui_scale_notifier.h"

#include <algorithm>
#include <cmath>

namespace zv {

HubSizes HubSizes::of(double uiScale, qreal textScale)
{
    // clamp would pass NaN through, so non-finite input is sorted out first: 2.0 becomes the upper
    // limit, but infinity gives 0.9.
    const double s = std::isfinite(uiScale) ? std::clamp(uiScale, UiScaleNotifier::kMin, UiScaleNotifier::kMax) : kDefaultScale;
    HubSizes out;
    out.liveWidth = 224 * s;
    out.posterWidth = 112 * s;
    out.posterHeight = posterHeightFor(out.posterWidth, textScale);
    out.recordingWidth = 224 * s;
    out.groupWidth = 224 * s;
    out.groupHeight = 9 * out.groupWidth / 16;
    return out;
}

qreal HubSizes::posterHeightFor(qreal width, qreal textScale)
{
    const qreal t = textScale > 0 ? textScale : 1;
    const qreal t14 = 14 * t;
    const qreal t12 = 12 * t;
    // Width 100.8 at text scale 1 gives 151.2 + 50 = 201.2; text scale 1.5 adds 10 and 8 for the
    // two lines.
    return 1.5 * width + 6 + 8 + 20 + 16 + (t14 - 14) * 20 / 14 + (t12 - 12) * 16 / 12;
}

HubSizesQml::HubSizesQml(QQmlEngine *engine) : QObject(engine), m_engine(engine)
{
    connect(&QmlContainerLink::of(*engine), &QmlContainerLink::containerChanged, this, &HubSizesQml::follow);
    follow();
}

HubSizesQml::~HubSizesQml() = default;

HubSizesQml *HubSizesQml::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    return new HubSizesQml(qmlEngine);
}

void HubSizesQml::follow()
{
    m_ref.reset();
    ProviderContainer *container = QmlContainerLink::of(*m_engine).container();
    if (!container) {
        setScale(HubSizes::kDefaultScale);
        return;
    }
    m_ref = std::make_unique<ViewRef>(*container);
    m_ref->bind([this] { setScale(m_ref->watch(uiScaleProvider)); });
}

void HubSizesQml::setScale(double scale)
{
    if (m_scale == scale)
        return;
    m_scale = scale;
    Q_EMIT sizesChanged();
}

} // namespace zv
