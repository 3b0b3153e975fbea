/*
 * Keeps the belt's cards in step with the continue-watching list and hands a chosen card to the
 * opening or removal flow. rebuild() copies the list into m_entries, and makeCards() turns it into
 * maps in the same order, so one index serves both. Changes of the history table do not edit the
 * cards: they invalidate continueWatchingProvider, and the new list comes back through rebuild().
 * A new device name only makes the cards again.
 */
#include "features/home/continue_belt_controller.h"

#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "core/shell/my_device_name.h"
#include "data/repositories/history_repository.h"
#include "features/home/continue_actions.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <cmath>
#include <limits>

// Stands outside the namespace because the category is defined at global scope in
// continue_actions.cpp.
Q_DECLARE_LOGGING_CATEGORY(lcHomeContinue)

namespace zv {

namespace {

const QUrl kContinueManageUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ContinueManageScreen.qml"));

// An entry with neither series nor film gets no name, poster or ids, only the three common values
// at the end.
QVariantMap continueCard(const ContinueItem &entry, const QString &myDevice)
{
    QVariantMap card;
    if (entry.series) {
        card.insert(QStringLiteral("name"), entry.series->name());
        card.insert(QStringLiteral("posterUrl"), entry.series->cover().value_or(QString()));
        card.insert(QStringLiteral("isSeries"), true);
        card.insert(QStringLiteral("playlistId"), entry.series->playlistId().value_or(QString()));
        card.insert(QStringLiteral("contentId"), QString());
    } else if (entry.movie) {
        card.insert(QStringLiteral("name"), entry.movie->name());
        card.insert(QStringLiteral("posterUrl"), entry.movie->streamIcon().value_or(QString()));
        card.insert(QStringLiteral("isSeries"), false);
        card.insert(QStringLiteral("playlistId"), entry.movie->playlistId().value_or(QString()));
        // Only a film of this device's own history is surely the catalogue's film of that id.
        card.insert(QStringLiteral("contentId"), entry.fromDevice ? QString() : entry.movie->streamId());
    }
    card.insert(QStringLiteral("subtitle"), entry.subtitle());
    // NaN marks an unknown progress, which a 0 would confuse with a film just begun.
    card.insert(QStringLiteral("progress"), entry.progress ? *entry.progress : std::numeric_limits<double>::quiet_NaN());
    card.insert(QStringLiteral("deviceBadge"), entry.fromDevice.value_or(myDevice));
    return card;
}

} // namespace

ContinueBeltController::ContinueBeltController(QObject *parent) : ContainerBoundController(parent)
{
    // The cards of this device's own entries carry its name.
    m_deviceName = connect(&MyDeviceName::listenable(), &ObservableBase::changed, this, &ContinueBeltController::makeCards);
}

ContinueBeltController::~ContinueBeltController()
{
    // Cut while the members still exist; QObject's own destructor would do it only after they are
    // gone.
    disconnect(m_deviceName);
}

void ContinueBeltController::onAttached(ProviderContainer &container)
{
    // A list built before this belt came (the home is made again after another tab) may be
    // older than the history, which the player writes as it plays; the list itself does not
    // follow the table.
    const bool builtBefore = container.contains(continueWatchingProvider);
    // builtBefore has to be read above this: rebuild() watches the list and thereby creates it,
    // after which contains() would be true in any case.
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
    if (const std::shared_ptr<HistoryRepository> history = container.read(historyRepositoryProvider)) {
        // A list built just now needs no refresh from the first delivery, so that one is skipped.
        // With an older list the flag starts false and the first delivery already refreshes. The
        // flag is shared, so copies of the callback use the same one.
        auto first = std::make_shared<bool>(!builtBefore);
        QPointer<ContinueBeltController> self(this);
        m_history = history->watchRecent().subscribe([first, self](const QList<WatchHistoryData> &) {
            if (std::exchange(*first, false) || !self)
                return;
            // Not from inside the stream's own delivery.
            QMetaObject::invokeMethod(
                self, [self] {
                    // Checked again because this runs later from the event loop, when the
                    // controller or its container may be gone.
                    if (ProviderContainer *owner = self ? self->container() : nullptr; owner && !owner->isDisposed())
                        owner->invalidate(continueWatchingProvider);
                },
                Qt::QueuedConnection);
        });
    }
}

void ContinueBeltController::rebuild()
{
    const AsyncValue<QList<ContinueItem>> list = m_ref->watch(continueWatchingProvider);
    // A value is looked for first, so a reload or an error that still carries the old list keeps
    // showing it.
    if (const QList<ContinueItem> *entries = list.valueOrNull()) {
        // An empty list also ends the loading state, and rebuild() does not set it again, so a
        // later reload without a value leaves the belt as it is.
        m_loading = false;
        m_entries = *entries;
    } else if (list.isLoading()) {
        // A reload keeps what is on screen; only the first list shows the skeleton.
        if (!m_entries.isEmpty() || !m_loading)
            return;
    } else {
        // Failed with no list to fall back on: the old entries go, and the belt ends up empty
        // instead of loading.
        m_loading = false;
        m_entries.clear();
    }
    makeCards();
}

void ContinueBeltController::makeCards()
{
    // Read anew each time, as this also runs when the name itself has changed.
    const QString myDevice = MyDeviceName::value();
    m_cards.clear();
    m_cards.reserve(m_entries.size());
    for (const ContinueItem &entry : std::as_const(m_entries))
        m_cards.append(continueCard(entry, myDevice));
    Q_EMIT cardsChanged();
}

void ContinueBeltController::open(int index)
{
    ProviderContainer *owner = container();
    // The index comes from the page and is checked against the current entries, which may have
    // become fewer since.
    if (!owner || index < 0 || index >= m_entries.size())
        return;
    // The entry is copied into the coroutine, so a rebuild during its awaits does not change what
    // opens. The controller is the context, so the flow stops at its next check once the belt is
    // gone.
    detail::detachTask(_openContinue(this, *owner, m_entries[index]), "continue watching entry");
}

void ContinueBeltController::remove(int index)
{
    ProviderContainer *owner = container();
    if (!owner || index < 0 || index >= m_entries.size())
        return;
    // The card stays until the flow has deleted the history and the invalidated list comes back; a
    // refusal leaves it in place.
    detail::detachTask(_removeFromContinue(this, *owner, m_entries[index]), "continue watching removal");
}

void ContinueBeltController::edit()
{
    detail::detachTask(openContinueManageScreen(), "continue watching manage screen");
}

QCoro::Task<void> openContinueManageScreen()
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcHomeContinue) << "no root navigator to show the manage screen on";
        co_return;
    }
    NavRoute *route = navigator->push(QVariant(kContinueManageUrl),
                                      {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)}});
    // The task lasts as long as the pushed screen, so an awaiting caller goes on after it has
    // closed.
    auto ending = route->ended();
    co_await std::move(ending);
}

} // namespace zv
