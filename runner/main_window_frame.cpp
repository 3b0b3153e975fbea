/*
 * Decides the opening frame and stores it between launches. load() rebuilds the margins from two
 * stored rectangles and rejects inconsistent ones; plan() then takes the saved frame if isUsable
 * accepts it, or else the available area. The static methods work on their arguments alone,
 * without a window or settings.
 */
#include "runner/main_window_frame.h"

#include <QSettings>

namespace zv::host {

namespace {

const QString kFrameKey = QStringLiteral("frame");
const QString kContentKey = QStringLiteral("content");

} // namespace

QSize MainWindowFrame::minimumContentSize(const std::optional<QRect> &availableArea, const QMargins &margins)
{
    if (!availableArea)
        return kMinimumContentSize;
    // Each axis is capped separately: an 800 x 600 area with a 30 px top margin gives 800 x 570.
    return kMinimumContentSize.boundedTo(availableArea->marginsRemoved(margins).size());
}

bool MainWindowFrame::isUsable(const QRect &frame, const QMargins &margins, const QSize &minimumContent,
                               const QList<QRect> &availableAreas, Placement placement)
{
    const QSize content = frame.marginsRemoved(margins).size();
    // For a minimum of 1024 x 640, content of 1023 x 639 still passes and 1022 x 640 does not.
    if (content.width() < minimumContent.width() - 1 || content.height() < minimumContent.height() - 1)
        return false;
    if (placement == Placement::SizeOnly)
        return true;
    const QRect strip(frame.left(), frame.top(), frame.width(), kTitleStripHeight);
    for (const QRect &area : availableAreas) {
        // Screens are not added up: a strip with 60 px on each of two screens fails.
        if (strip.intersected(area).width() >= kTitleStripReach)
            return true;
    }
    return false;
}

MainWindowFrame::Plan MainWindowFrame::plan(const std::optional<Saved> &saved, const std::optional<QRect> &screenArea,
                                            const QList<QRect> &availableAreas, const QMargins &margins,
                                            Placement placement)
{
    Plan plan;
    plan.minimumContent = minimumContentSize(screenArea, margins);
    if (saved && (!screenArea || isUsable(saved->frame, saved->margins, plan.minimumContent, availableAreas, placement))) {
        plan.frame = saved->frame;
        plan.restored = true;
    } else if (screenArea) {
        plan.frame = *screenArea;
    }
    return plan;
}

MainWindowFrame::MainWindowFrame(QSettings &settings)
    : m_settings(settings)
{
}

std::optional<MainWindowFrame::Saved> MainWindowFrame::load() const
{
    m_settings.beginGroup(kSettingsGroup);
    const QVariant frame = m_settings.value(kFrameKey);
    const QVariant content = m_settings.value(kContentKey);
    m_settings.endGroup();
    if (frame.typeId() != QMetaType::QRect || content.typeId() != QMetaType::QRect)
        return std::nullopt;
    const QRect f = frame.toRect();
    const QRect c = content.toRect();
    // A frame that contains its content guarantees that no margin below is negative.
    if (!f.isValid() || !c.isValid() || !f.contains(c))
        return std::nullopt;
    // Frame 0,0 1000 x 700 with content 5,30 990 x 665 gives left 5, top 30, right 5, bottom 5.
    return Saved{f, QMargins(c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom())};
}

void MainWindowFrame::save(const QRect &frame, const QMargins &margins)
{
    m_settings.beginGroup(kSettingsGroup);
    m_settings.setValue(kFrameKey, frame);
    // load() compares this rectangle with the frame to get the margins back.
    m_settings.setValue(kContentKey, frame.marginsRemoved(margins));
    m_settings.endGroup();
}

} // namespace zv::host
