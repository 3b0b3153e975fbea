/*
 * Works out what the preview pane shows in one function, rebuild(), and runs its button actions as
 * coroutines. Most setters store a changed input and call rebind(), which runs rebuild() through
 * the ViewRef; providers watched there run it again when they change. rebuild() picks the channel,
 * clears the per-channel fields and fills them in dependency order: the recording decides the
 * stream URL and whether the line is busy, these decide whether the preview plays, and that
 * decides the other-room text. Dialogs and the running engine are reached through providers, and
 * the actions do nothing until a container is attached.
 */
#include "features/live/live_preview_pane.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "data/repositories/media_groups_repository.h"
#include "features/live/live_neighbour_hooks.h"
#include "features/live/live_preview_player.h"
#include "features/live/live_selection.h"
#include "state/content_actions/item_actions.h"
#include "features/sync/sync_routes.h"
#include "state/line_ledger.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_lists.h"
#include "state/live/live_recents.h"
#include "state/live/live_signals.h"
#include "state/live/media_groups_state.h"
#include "state/parental/adult_filter.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "state/subtitle_prefs.h"
#include "widgets/popup_choice.h"
#include "widgets/popup_stage.h"
#include "widgets/snack_bar.h"

#include <QLoggingCategory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcPreviewPane, "zv.live.preview_pane")

using namespace std::chrono_literals;

// The same kind keys the group list, the favourite lookup and the favourite toggle; a differing
// value in one of them would leave the button out of step with what it toggles.
const QString kPaneChannelKind = QStringLiteral("channel");
const QUrl kPaneLeaveGroupDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PreviewLeaveGroupDialog.qml"));
const QUrl kPaneSubtitleSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PreviewSubtitleSheet.qml"));

QString paneText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

// The first "%s" takes the name as it stands: a name holding "%1" or "%s" stays as written.
QString paneFillOnce(QString text, const QString &name)
{
    // Plain search and replace rather than QString::arg(), which would treat a "%1" in the text as
    // a place marker.
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, name);
    // An empty name leaves a stray space where it stood: "Paused for %s" becomes "Paused for " and
    // is trimmed to "Paused for".
    return text.trimmed();
}

QCoro::Task<bool> paneAskLeaveGroup(QObject *context, QString channelName, QString groupName)
{
    auto asking = askPopup(context, kPaneLeaveGroupDialogUrl,
                           withRootNavigator({{QStringLiteral("channelName"), channelName},
                                              {QStringLiteral("groupName"), groupName}}));
    co_return co_await std::move(asking);
}

// The popup answers just yes or no, so the picked index travels back in the PopupChoice object
// handed to the sheet.
QCoro::Task<std::optional<int>> panePickSubtitle(QObject *context, QList<SubtitleTrackInfo> tracks)
{
    QVariantList rows;
    for (const SubtitleTrackInfo &track : tracks)
        rows.append(QVariantMap{{QStringLiteral("label"), track.label()}, {QStringLiteral("selected"), track.selected}});
    auto *choice = new PopupChoice;
    // The coroutine owns the choice object for as long as the sheet may write to it, and frees it
    // on both return paths. The raw pointer stays valid until then.
    std::unique_ptr<PopupChoice> owned(choice);
    auto asking = askPopup(context, kPaneSubtitleSheetUrl,
                           withRootNavigator({{QStringLiteral("tracks"), rows},
                                              {QStringLiteral("choice"), QVariant::fromValue<QObject *>(choice)}}));
    const bool chose = co_await std::move(asking);
    // A sheet accepted without a value counts as dismissed. Without this test toInt() on an
    // invalid variant would give 0 and pick the first track.
    if (!chose || !choice->value().isValid())
        co_return std::nullopt;
    co_return choice->value().toInt();
}

// Awaits the work and turns a std::exception into a debug line, so a detached action ends quietly.
// The text behind `what` is read after the wait, so pass a string literal.
QCoro::Task<void> paneIgnoringFailure(QCoro::Task<void> work, const char *what)
{
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        qCDebug(lcPreviewPane) << what << "failed:" << error.what();
    }
}

// Yields the Task<void> that paneIgnoringFailure() takes. The item is held by value in the
// coroutine, so the caller's copy may go away during the wait.
QCoro::Task<void> paneToggleFavourite(ProviderContainer &container, FavouriteToggle item)
{
    auto toggling = toggleFavourite(container, std::move(item));
    co_await std::move(toggling);
}

} // namespace

const Provider<PreviewPaneDialogs> previewPaneDialogsProvider =
    Provider<PreviewPaneDialogs>([](Ref &) {
        return PreviewPaneDialogs{&paneAskLeaveGroup, &panePickSubtitle, &showPlayerSnack};
    }).named("previewPaneDialogsProvider");

// Hands out a function rather than an engine pointer, so each call looks up the engine afresh and
// a value read earlier does not go stale with the engine.
const Provider<std::function<PlayerEngine *()>> previewPaneEngineProvider =
    Provider<std::function<PlayerEngine *()>>([](Ref &) {
        return std::function<PlayerEngine *()>(&activePreviewEngine);
    }).named("previewPaneEngineProvider");

// The index fits the returned list in both cases: with channels a, b, c and b shown the result is
// the whole list and 1; with x shown it is the list {x} and 0. Of duplicates the first match wins.
PreviewFullscreenTarget previewFullscreenTarget(const QList<LiveChannel> &list, const LiveChannel &shown)
{
    const QString identity = shown.identity();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).identity() == identity)
            return {list, int(i)};
    return {{shown}, 0};
}

// With a list a, b, c and no given channel, preview id "b" gives b and an unknown id gives a. The
// caller must therefore compare identities before treating the result as the previewed channel, as
// rebuild() does.
std::optional<LiveChannel> previewShownChannel(const std::optional<LiveChannel> &given, const QList<LiveChannel> &list,
                                               const QString &previewId)
{
    if (given)
        return given;
    if (list.isEmpty())
        return std::nullopt;
    for (const LiveChannel &channel : list)
        if (channel.identity() == previewId)
            return channel;
    return list.first();
}

bool isAdultRecordingTitle(const QString &title, const QSet<QString> &adultPrefixes)
{
    return isAdultItemTitle(title) || adultPrefixes.contains(recordingNamePrefix(title));
}

void togglePreviewMute(ProviderContainer &container)
{
    const bool muted = !container.read(livePreviewMutedProvider);
    // The flag is stored before the engine is asked for, so muting also works with no preview
    // running: the next LivePreviewPlayer reads the flag when it sets its volume.
    container.set(livePreviewMutedProvider, muted);
    if (PlayerEngine *engine = container.read(previewPaneEngineProvider)())
        detail::detachTask(paneIgnoringFailure(engine->setVolume(muted ? 0 : 100), "preview volume"), "preview volume");
}

QCoro::Task<void> showPreviewSubtitles(ProviderContainer &container, QObject *context, QString showKey)
{
    PlayerEngine *engine = container.read(previewPaneEngineProvider)();
    if (!engine)
        co_return;
    // The dialogs and the track list are copied before the wait. The picked index refers to this
    // list, even if the engine's own tracks change while the sheet is open.
    const PreviewPaneDialogs dialogs = container.read(previewPaneDialogsProvider);
    const QList<SubtitleTrackInfo> tracks = engine->subtitleTracks();
    if (tracks.isEmpty()) {
        dialogs.notice(context, QStringLiteral("This channel is not sending subtitles"), 2s);
        co_return;
    }
    auto picking = dialogs.pickSubtitle(context, tracks);
    const std::optional<int> picked = co_await std::move(picking);
    // Just the upper bound is refused here; a negative index passes because it means Off.
    if (!picked || *picked >= tracks.size())
        co_return;
    // The engine may have gone while the sheet was open.
    engine = container.read(previewPaneEngineProvider)();
    if (!engine)
        co_return;
    const std::optional<SubtitleTrackInfo> track = *picked < 0 ? std::nullopt : std::optional(tracks.at(*picked));
    // Three kinds of choice are stored: "__off__" for Off, "__on__" for a track without a
    // language, else the language in lower case, so "EN" is kept as "en".
    const QString choice = !track                                  ? QStringLiteral("__off__")
                           : track->language.value_or(QString()).isEmpty() ? QStringLiteral("__on__")
                                                                   : track->language->toLower();
    // Stored before the engine switches, so the choice is remembered even when the switch fails.
    container.read(subtitlePrefsProvider)->setFor(showKey, choice);
    auto choosing = paneIgnoringFailure(engine->setSubtitle(track), "preview subtitle");
    co_await std::move(choosing);
}

QCoro::Task<void> confirmLeaveGroupFromPreview(ProviderContainer &container, QObject *context, LiveChannel channel,
                                               QString groupId, QString playlistId)
{
    // The name stays empty when the group list is not loaded or lacks the id; the question is
    // still asked.
    QString groupName;
    for (const MediaGroup &group : container.read(mediaGroupsProvider(kPaneChannelKind)).valueOr({}))
        if (group.id == groupId)
            groupName = group.name;
    const PreviewPaneDialogs dialogs = container.read(previewPaneDialogsProvider);
    // Dialogs and repository are fetched before the question, so nothing is read from the
    // container after the wait. The shared pointer keeps the repository alive meanwhile.
    const std::shared_ptr<MediaGroupsRepository> groups = container.read(mediaGroupsRepositoryProvider);
    auto asking = dialogs.askLeaveGroup(context, channel.name(), groupName);
    if (!co_await std::move(asking))
        co_return;
    auto removing = groups->removeMember(groupId, channel.streamId(), playlistId);
    co_await std::move(removing);
}

LivePreviewPaneState::LivePreviewPaneState(QObject *parent) : ContainerBoundController(parent) {}

LivePreviewPaneState::~LivePreviewPaneState() = default;

void LivePreviewPaneState::setSelectionId(const QString &id)
{
    setInput(m_selectionId, id);
}

void LivePreviewPaneState::setPreviewId(const QString &id)
{
    setInput(m_previewId, id);
}

void LivePreviewPaneState::setChannel(const QVariant &channel)
{
    setInput(m_channel, channel);
}

void LivePreviewPaneState::setPreviewUrl(const QString &url)
{
    setInput(m_previewUrl, url);
}

// Compares the channels inside the variants, not the variants. There is no rebind because
// rebuild() does not read this input; moreChannel() does, so paneChanged is emitted directly.
void LivePreviewPaneState::setBrowsedChannel(const QVariant &channel)
{
    if (liveChannelOf(m_browsed) == liveChannelOf(channel))
        return;
    m_browsed = channel;
    Q_EMIT inputsChanged();
    Q_EMIT paneChanged();
}

// The view matters just to dialogContext(), so a new one needs no rebuild.
void LivePreviewPaneState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT inputsChanged();
}

QVariant LivePreviewPaneState::shownChannel() const
{
    return m_shown ? liveChannelVariant(*m_shown) : QVariant();
}

QString LivePreviewPaneState::channelName() const
{
    return m_shown ? m_shown->name() : QString();
}

QString LivePreviewPaneState::logoUrl() const
{
    return m_shown ? m_shown->streamIcon().value_or(QString()) : QString();
}

QString LivePreviewPaneState::playlistId() const
{
    return m_shown ? m_shown->playlistId().value_or(QString()) : QString();
}

bool LivePreviewPaneState::hasOwnStreamUrl() const
{
    return m_shown && m_shown->streamUrl() && !m_shown->streamUrl()->isEmpty();
}

QVariantMap LivePreviewPaneState::streamHeaders() const
{
    QVariantMap headers;
    if (m_shown)
        for (auto it = m_shown->streamHeaders().cbegin(); it != m_shown->streamHeaders().cend(); ++it)
            headers.insert(it.key(), it.value());
    return headers;
}

QVariant LivePreviewPaneState::fullscreenList() const
{
    return liveChannelListVariant(m_fullscreen.channels);
}

// Tests for a real channel inside the variant, so a set but channel-less value also falls back to
// the shown channel.
QVariant LivePreviewPaneState::moreChannel() const
{
    if (liveChannelOf(m_browsed))
        return m_browsed;
    return shownChannel();
}

// A favourite is keyed by kind, stream and playlist; without a playlist id there is no key to
// toggle.
bool LivePreviewPaneState::canFavourite() const
{
    return !playlistId().isEmpty();
}

bool LivePreviewPaneState::canLeaveGroup() const
{
    return isGroupSel(m_selectionId) && canFavourite();
}

// Inputs set before this point were merely stored, as rebind() does nothing without m_ref. This
// first rebind makes them count.
void LivePreviewPaneState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    rebind();
}

void LivePreviewPaneState::rebind()
{
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void LivePreviewPaneState::rebuild()
{
    const ViewRef &ref = *m_ref;
    // A list still loading or failed reads as empty, so without a given channel the pane shows
    // nothing until the list arrives.
    const QList<LiveChannel> list = watchLiveSelectionChannels(ref, m_selectionId).valueOr({});
    m_shown = previewShownChannel(liveChannelOf(m_channel), list, m_previewId);
    m_showLogos = ref.watch(showChannelLogosProvider);
    m_muted = ref.watch(livePreviewMutedProvider);
    m_fullscreen = m_shown ? previewFullscreenTarget(list, *m_shown) : PreviewFullscreenTarget{};
    // Cleared before the early return below, so a channel that goes away leaves no stream URL,
    // badge or text behind.
    m_streamUrl.clear();
    m_plays = m_recording = m_pausedByRecording = m_heldByOtherRoom = m_favourite = false;
    m_pausedText.clear();
    m_otherRoomText.clear();
    m_showRecord = false;
    if (!m_shown) {
        Q_EMIT paneChanged();
        return;
    }

    const LiveChannel &shown = *m_shown;
    const QString playlist = shown.playlistId().value_or(QString());
    const std::optional<QString> ownPlaylist = playlist.isEmpty() ? std::nullopt : std::optional(playlist);
    const std::optional<ActiveRecording> recording =
        ref.watch(recordingForChannelProvider(RecordingChannelKey{shown.streamId(), shown.name(), ownPlaylist}));
    m_recording = recording.has_value();
    // The line's recordings are read below from current values: these watches rebuild them.
    ref.watch(activeRecordingsProvider);
    ref.watch(scheduledRecordingsProvider);
    // A recording plays its own relay; one without a relay leaves nothing to play.
    m_streamUrl = recording ? recording->relayUrl.value_or(QString()) : m_previewUrl;
    // A recording of this very channel does not make the line busy, since the pane then plays the
    // recording's relay.
    const bool lineBusy = !m_recording && lineBusySync(m_ref->container(), shown.streamId(), shown.name(), playlist);
    const bool previewed = shown.identity() == m_previewId;
    // The order of the tests is harmless to the watch: with an empty URL the tab state is not
    // watched, but the result is false anyway and a new URL brings another rebuild.
    m_plays = !m_streamUrl.isEmpty() && ref.watch(liveTabActiveProvider) && !lineBusy && previewed;
    m_pausedByRecording = lineBusy && previewed;
    if (m_pausedByRecording) {
        QString holder;
        // The first recording with a non-blank label names the holder; with none the text is
        // filled with an empty name.
        for (const LineUse &use : recordingsOnLineSync(m_ref->container(), playlist)) {
            const QString label = use.label.value_or(QString()).trimmed();
            if (!label.isEmpty()) {
                holder = label;
                break;
            }
        }
        // An adult title is dropped from the notice unless adult content is visible. The prefixes
        // are watched just when that question comes up.
        if (!holder.isEmpty() && ref.watch(adultVisibilityProvider) != AdultVisibility::visible
            && isAdultRecordingTitle(holder, ref.watch(adultRecordingPrefixesProvider)))
            holder.clear();
        m_pausedText = paneFillOnce(paneText("preview_paused_recording"), holder);
    }
    // Watched whatever the preview does, so the presence list stays current for the tab.
    const std::optional<RemotePresence> room = roomHoldingLine(ref, playlist);
    // The other room is named when it is the remaining reason for a silent preview: a running
    // preview or a recording on the line takes precedence.
    if (!m_plays && !lineBusy && previewed && room) {
        m_heldByOtherRoom = true;
        m_otherRoomText = room->deviceName + QStringLiteral(" is watching");
    }
    if (!playlist.isEmpty())
        m_favourite = ref.watch(isFavouriteProvider(FavouriteRef{kPaneChannelKind, shown.streamId(), playlist})).valueOr(false);
    // While this channel records the button stays, whatever canRecordProvider says, so a running
    // recording keeps its control.
    m_showRecord = m_recording || ref.watch(canRecordProvider);
    Q_EMIT paneChanged();
}

// The view pointer empties itself when the item is destroyed; dialogs then open from this object
// instead.
QObject *LivePreviewPaneState::dialogContext()
{
    return m_view ? static_cast<QObject *>(m_view.data()) : this;
}

void LivePreviewPaneState::toggleFavourite()
{
    if (!m_ref || !m_shown || !canFavourite())
        return;
    const LiveChannel &shown = *m_shown;
    FavouriteToggle item;
    item.contentType = kPaneChannelKind;
    item.contentId = shown.streamId();
    item.playlistId = playlistId();
    item.title = shown.name();
    item.imageUrl = shown.streamIcon().value_or(QString());
    item.categoryId = shown.categoryId().value_or(QString());
    // Either the channel's own flag or its name is enough to mark the favourite as adult.
    item.isAdult = shown.isAdult() || isAdultItemTitle(shown.name());
    auto work = paneToggleFavourite(m_ref->container(), std::move(item));
    detail::detachTask(paneIgnoringFailure(std::move(work), "favourite"), "preview favourite");
}

void LivePreviewPaneState::toggleMute()
{
    if (m_ref)
        togglePreviewMute(m_ref->container());
}

void LivePreviewPaneState::showSubtitles()
{
    if (!m_ref)
        return;
    // The key is built from stream and playlist, so a subtitle choice is remembered per channel.
    const QString showKey =
        SubtitlePrefs::showKey(m_shown ? std::optional(m_shown->streamId()) : std::nullopt, playlistId(), std::nullopt);
    auto work = showPreviewSubtitles(m_ref->container(), dialogContext(), showKey);
    detail::detachTask(std::move(work), "preview subtitles");
}

void LivePreviewPaneState::leaveGroup()
{
    if (!m_ref || !m_shown || !canLeaveGroup())
        return;
    // Channel, group and playlist are passed by value. Moving to another channel while the
    // question is open does not change what gets removed.
    auto work = confirmLeaveGroupFromPreview(m_ref->container(), dialogContext(), *m_shown, groupIdOf(m_selectionId), playlistId());
    detail::detachTask(paneIgnoringFailure(std::move(work), "leaving the group"), "preview leave group");
}

void LivePreviewPaneState::restoreChannelFocus()
{
    if (m_ref)
        pulse(m_ref->container(), liveRestoreChannelFocusProvider);
}

} // namespace zv
