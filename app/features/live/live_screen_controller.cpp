#include "features/live/live_screen_controller.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"

namespace zv {

const Provider<LiveDeviceKind> liveDeviceKindProvider =
    Provider<LiveDeviceKind>([](Ref &) { return LiveDeviceKind{}; }).named("liveDeviceKindProvider");

struct LiveScreenController::Private
{
};

LiveScreenController::LiveScreenController(QObject *parent) : ContainerBoundController(parent), d(std::make_unique<Private>()) {}

LiveScreenController::~LiveScreenController() = default;

void LiveScreenController::setBodyWidth(qreal width)
{
    if (qFuzzyCompare(m_bodyWidth, width))
        return;
    m_bodyWidth = width;
    Q_EMIT bodyWidthChanged();
}

void LiveScreenController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

QString LiveScreenController::railLabel() const { return m_railSelectionLabel; }
bool LiveScreenController::showFavouritesBar() const { return false; }
bool LiveScreenController::showRecentsBar() const { return false; }
QString LiveScreenController::groupEntryId() const { return {}; }
bool LiveScreenController::middleIsReminders() const { return false; }
QVariant LiveScreenController::selectedChannel() const { return {}; }
QVariant LiveScreenController::browseHighlight() const { return {}; }

void LiveScreenController::selectMode(int) {}
void LiveScreenController::selectCategory(const QString &, const QString &) {}
void LiveScreenController::openGuideChip() {}
void LiveScreenController::browseChannel(const QVariant &) {}
void LiveScreenController::clearBrowse() {}
void LiveScreenController::tapChannel(const QVariant &, const QVariant &, int) {}
void LiveScreenController::goFullscreen(const QVariant &, int) {}
void LiveScreenController::pickerChosen(const QString &) {}
void LiveScreenController::editPlaylist(const QString &) {}
void LiveScreenController::restoreChannelFocus() {}
void LiveScreenController::restoreCategoryFocus() {}
bool LiveScreenController::handleShellBack() { return false; }

QCoro::Task<void> LiveScreenController::tapChannelAsync(LiveChannel, QList<LiveChannel>, int) { co_return; }
QCoro::Task<void> LiveScreenController::goFullscreenAsync(QList<LiveChannel>, int) { co_return; }
QCoro::Task<void> LiveScreenController::selectForPreview(LiveChannel, bool) { co_return; }
QCoro::Task<void> LiveScreenController::pickerChosenAsync(QString) { co_return; }

void LiveScreenController::setRoute(NavRoute *) {}
void LiveScreenController::onAttached(ProviderContainer &) {}
void LiveScreenController::didPushNext() {}
void LiveScreenController::didPopNext() {}

} // namespace zv
