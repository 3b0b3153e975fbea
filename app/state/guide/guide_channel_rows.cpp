/*
 * Feeds a list of channels to a view row by row and works out, for one channel at a time, the
 * programme on air, its progress and whether it is being recorded. The list model holds plain
 * channel data and resets as a whole. The row state runs in two stages: rebuild() watches the
 * schedule and the recording and stores what they gave, then publish() combines that with the
 * host's time. Changes to the channel's identity pass through both stages, a change of time only
 * through the second. Watching starts once a container is attached.
 */
#include "state/guide/guide_channel_rows.h"

#include "core/reactive/view_ref.h"
#include "state/live/live_schedules.h"
#include "state/recording_lines.h"

#include <algorithm>

namespace zv {

GuideChannelListModel::GuideChannelListModel(QObject *parent) : QAbstractListModel(parent) {}

void GuideChannelListModel::setChannels(QList<Playable> channels)
{
    // Compared before the move below replaces the old list. A new list of the same length resets
    // the rows but sends no countChanged.
    const bool sized = channels.size() != m_channels.size();
    beginResetModel();
    m_channels = std::move(channels);
    endResetModel();
    if (sized)
        Q_EMIT countChanged();
}

int GuideChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant GuideChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_channels.size())
        return {};
    const Playable &channel = m_channels.at(index.row());
    switch (role) {
    case NameRole:
        return channel.title;
    case StreamIdRole:
        return channel.contentId.value_or(QString());
    case LogoUrlRole:
        return channel.imageUrl.value_or(QString());
    case PlaylistIdRole:
        return channel.playlistId.value_or(QString());
    case NumberRole:
        // Counted from one by position, so row 0 shows 1; it is not a number stored with the
        // channel.
        return index.row() + 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideChannelListModel::roleNames() const
{
    return {{NameRole, "name"}, {StreamIdRole, "streamId"}, {LogoUrlRole, "logoUrl"}, {PlaylistIdRole, "playlistId"},
            {NumberRole, "number"}};
}

GuideChannelRowState::GuideChannelRowState(QObject *parent) : ContainerBoundController(parent) {}

GuideChannelRowState::~GuideChannelRowState() = default;

void GuideChannelRowState::setStreamId(const QString &id)
{
    if (m_streamId == id)
        return;
    m_streamId = id;
    Q_EMIT inputsChanged();
    rebind();
}

void GuideChannelRowState::setChannelName(const QString &name)
{
    if (m_channelName == name)
        return;
    m_channelName = name;
    Q_EMIT inputsChanged();
    rebind();
}

void GuideChannelRowState::setPlaylistId(const QString &id)
{
    if (m_playlistId == id)
        return;
    m_playlistId = id;
    Q_EMIT inputsChanged();
    rebind();
}

void GuideChannelRowState::setNowMs(qint64 nowMs)
{
    if (m_nowMs == nowMs)
        return;
    m_nowMs = nowMs;
    Q_EMIT inputsChanged();
    // The host's time moves the bar over the schedule already here, without watching anew.
    publish();
}

void GuideChannelRowState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    rebind();
}

void GuideChannelRowState::rebind()
{
    // Setters may run before onAttached has made the ref. They then only store their value, and
    // the rebind in onAttached picks up all of them at once.
    if (!m_ref)
        return;
    m_ref->bind([this] { rebuild(); });
}

void GuideChannelRowState::rebuild()
{
    std::optional<QString> playlist;
    if (!m_playlistId.isEmpty())
        playlist = m_playlistId;
    QList<EpgProgramme> programmes;
    bool recording = false;
    try {
        // A channel without a stream id has no schedule.
        if (!m_streamId.isEmpty()) {
            const AsyncValue<QList<EpgProgramme>> schedule = m_ref->watch(channelFullScheduleProvider(m_streamId));
            // While the schedule has no value the list is empty, so publish() reports nothing on
            // now.
            programmes = schedule.valueOr({});
        }
        recording = m_ref->watch(recordingForChannelProvider(RecordingChannelKey{m_streamId, m_channelName, playlist})).has_value();
    } catch (const HolderDisposedError &) {
        // Leaves before anything is stored, so the row keeps what it last published.
        return;
    }
    // Kept as members so that setNowMs can publish again without another watch.
    m_programmes = programmes;
    m_recordingNow = recording;
    publish();
}

void GuideChannelRowState::publish()
{
    bool hasNow = false;
    QString title;
    double progress = -1;
    const ChannelEpg epg = ChannelEpg::fromProgrammes(m_programmes, m_nowMs);
    if (epg.now) {
        hasNow = true;
        title = epg.now->title();
        // Whole seconds; no bar for a programme of no length.
        const qint64 length = epg.now->stop() - epg.now->start();
        // Milliseconds are cut to whole seconds to match the programme's times. With start 1000,
        // stop 4600 and nowMs 1900000 this is 900 / 3600 = 0.25.
        if (length >= 1)
            progress = std::clamp(double(m_nowMs / 1000 - epg.now->start()) / double(length), 0.0, 1.0);
    }
    const bool recording = m_recordingNow;
    // A tick within the same second gives the same progress and stops here, so bindings are not
    // woken for nothing.
    if (hasNow == m_hasNow && title == m_nowTitle && progress == m_progress && recording == m_recording)
        return;
    m_hasNow = hasNow;
    m_nowTitle = title;
    m_progress = progress;
    m_recording = recording;
    Q_EMIT stateChanged();
}

} // namespace zv
