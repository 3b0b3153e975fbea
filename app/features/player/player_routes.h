#pragma once

#include "core/reactive/provider.h"
#include "data/models/live_channel.h"
#include "player/live_handoff_offer.h"
#include "player/playable.h"
#include "state/cast_service_provider.h"
#include "state/line_check.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zv {

class ProviderContainer;

// The one way every screen starts playback: it keeps two opens from racing, refuses a second
// player unless asked to replace the first, settles the provider's connection limit (take-over
// from another device, a recording that must give way), notes the player's line use, hands the
// item to a connected Cast receiver, or else pushes the full-screen player and waits for it to
// close. Process-wide state, UI thread only.

struct OpenPlayerOptions
{
    // The series episodes around an episode (series detail screen).
    std::optional<EpisodeQueue> episodes;
    // On exit, park the live engine for the preview that handed it over.
    bool handBack = false;
    // A running preview engine offered to the player; never made on this platform.
    std::optional<LiveHandoffOffer> handoff;
    // A line-busy probe the caller started early.
    std::optional<PendingLineCheck> lineCheck;
    // Open the in-player guide once the player is on screen.
    bool openGuide = false;
    // The live address behind a recording watched through the local relay.
    std::optional<QString> recordingLiveUrl;
    // Close a player that is on screen and open this item in its place.
    bool replaceExisting = false;
    // The channel list for zapping.
    std::optional<LiveZapContext> zap;
};

// `context` stands for the calling screen: after every await the call goes on only while it
// still exists (a QQuickItem also only while it is in a window) and `ref` is not disposed;
// otherwise it ends silently. Completes when the player route has closed, when the item went
// to a Cast receiver, or when the call was dropped or refused.
QCoro::Task<void> openPlayer(QObject *context, ProviderContainer &ref, Playable playable, OpenPlayerOptions options = {});

// Whether a preview's offer of its engine may serve this item: never while a Cast receiver is
// connected or a player is on screen, only for a live item on a network address that is not
// the machine itself, and only when the addresses are the same.
bool liveHandoffApplies(bool castConnected, const QString &offerUrl, const Playable &playable, bool playerOnScreen);

// A player route pushed by openPlayer is on screen (the shell and the recording bar read it).
bool playerOnScreen();
// What the last closed player route returned: the live item on screen when the viewer left
// from the player itself, else none. Cleared by every accepted call.
std::optional<Playable> lastPlayerResult();
// Forgets every open and player; for tests, whose navigators come and go.
void resetPlayerEntryForTests();

// Tells of playerOnScreen changes: `instance()` in C++, one object per engine in QML.
class PlayerEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool playerOnScreen READ playerOnScreen NOTIFY playerOnScreenChanged FINAL)

public:
    static PlayerEntry *instance();
    static PlayerEntry *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    bool playerOnScreen() const { return zv::playerOnScreen(); }

Q_SIGNALS:
    void playerOnScreenChanged();

private:
    // Not default-constructible on purpose: QML would build its own instance and never call
    // create(), so bindings on playerOnScreen would not hear the changes.
    explicit PlayerEntry(QObject *parent);
};

// The page the player route shows (a URL or a Component); tests put their own here.
extern const Provider<QVariant> playerPageProvider;

// Asks whether to stop the recordings that fill the line; true: continue. The default shows
// PlayerLineLimitDialog over the window of `context`; tests answer it themselves.
using LineLimitDialog = std::function<QCoro::Task<bool>(QObject *context, QString title, QString body)>;
extern const Provider<LineLimitDialog> lineLimitDialogProvider;


// Whether a receiver on the network can reach the item: the recorder's relay on this machine
// and local files cannot be cast, and play here even while a receiver is connected.
bool castReachable(const Playable &playable);

// Hands an item to the connected Cast receiver (castMedia); true when it started there.
using PlayerCast = std::function<QCoro::Task<bool>(ProviderContainer &ref, CastMediaRequest request)>;
extern const Provider<PlayerCast> playerCastProvider;

// The player entry's own pieces of view, shown over the window of the calling screen (or, for
// a caller without a window of its own, the root navigator's). UI thread only.

// PlayerLineLimitDialog; true when the viewer chose Continue. Cancel, Back, Escape, a press
// outside, the window closing or `context` going away all answer false.
QCoro::Task<bool> showLineLimitDialog(QObject *context, QString title, QString body);

// Completes once every full-screen engine the viewer has left, or that is being disposed, is
// gone (at once when there is none), so that a preview opened next does not meet the player's
// connection on a one-stream line.
QCoro::Task<void> playerEnginesReleased();


// Turns a channel list into the player's zap list and opens the player on the tapped channel.
// The Live tab, the full guide and the per-channel guide open live channels through here.
// UI thread only.

struct PlayLiveListOptions
{
    QString sourceLabel;
    std::optional<LiveHandoffOffer> handoff;
    bool handBack = false;
    // LiveZapContext::sourceKey: "" for all channels, none when the list does not say.
    std::optional<QString> sourceKey;
};

// A half-open range of list indices.
struct LiveZapWindow
{
    int first = 0;
    int end = 0;
    bool operator==(const LiveZapWindow &) const = default;
};

// Lists longer than liveZapWholeLimit give the tapped index ± liveZapReach, clamped to the
// list; shorter ones are used whole. An empty list gives an empty window.
inline constexpr int liveZapWholeLimit = 400;
inline constexpr int liveZapReach = 150;
LiveZapWindow liveZapWindow(int size, int index);

// Builds the window's playables one after another with one shared login cache while a line
// check for the tapped channel's playlist runs, then opens the player and completes when it
// has closed. A tapped channel without a playable shows "unable_to_play" and opens nothing.
// Nothing opens when `context` went away meanwhile. An index outside the list does nothing.
QCoro::Task<void> playLiveList(QObject *context, ProviderContainer &ref, QList<LiveChannel> channels, int index,
                               PlayLiveListOptions options = {});

// How playLiveList opens the player: openPlayer, unless tests or the benchmark put their own.
using LivePlayerOpener =
    std::function<QCoro::Task<void>(QObject *context, ProviderContainer &ref, Playable playable, OpenPlayerOptions options)>;
extern const Provider<LivePlayerOpener> livePlayerOpenerProvider;
// What the player route returned when it closed last (lastPlayerResult, unless tests put their
// own): the channel the viewer had zapped to.
using LivePlayerResult = std::function<std::optional<Playable>()>;
extern const Provider<LivePlayerResult> livePlayerResultProvider;

} // namespace zv
