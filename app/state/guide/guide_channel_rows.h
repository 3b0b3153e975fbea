#pragma once

#include "core/reactive/container_bound_controller.h"
#include "data/models/epg_entry.h"
#include "player/playable.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// The channel column of a guide overlay: one fixed-height row per channel of the zap list, in
// its order. What a row shows of its channel's schedule and recording comes from the row's own
// GuideChannelRowState, which lives only as long as its delegate, so only rows in view watch.
class GuideChannelListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the guide's controller")

    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { NameRole = Qt::UserRole + 1, StreamIdRole, LogoUrlRole, PlaylistIdRole, NumberRole };

    explicit GuideChannelListModel(QObject *parent = nullptr);

    void setChannels(QList<Playable> channels);
    const QList<Playable> &channels() const { return m_channels; }
    int count() const { return int(m_channels.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Playable> m_channels;
};

// One channel row's live facts: the programme on now with its progress at `nowMs`, and whether
// the channel records. Made by the row's delegate; watches only while it exists.
class GuideChannelRowState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString streamId READ streamId WRITE setStreamId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString channelName READ channelName WRITE setChannelName NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(qint64 nowMs READ nowMs WRITE setNowMs NOTIFY inputsChanged FINAL)

    Q_PROPERTY(bool hasNow READ hasNow NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY stateChanged FINAL)
    // 0..1; -1 when no bar is drawn (nothing on now, or a programme of no length).
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool recording READ recording NOTIFY stateChanged FINAL)

public:
    explicit GuideChannelRowState(QObject *parent = nullptr);
    ~GuideChannelRowState() override;

    QString streamId() const { return m_streamId; }
    void setStreamId(const QString &id);
    QString channelName() const { return m_channelName; }
    void setChannelName(const QString &name);
    QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString &id);
    qint64 nowMs() const { return m_nowMs; }
    void setNowMs(qint64 nowMs);

    bool hasNow() const { return m_hasNow; }
    QString nowTitle() const { return m_nowTitle; }
    double progress() const { return m_progress; }
    bool recording() const { return m_recording; }

Q_SIGNALS:
    void inputsChanged();
    void stateChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebind();
    void rebuild();
    void publish();

    QString m_streamId;
    QString m_channelName;
    QString m_playlistId;
    qint64 m_nowMs = 0;
    bool m_hasNow = false;
    QString m_nowTitle;
    double m_progress = -1;
    bool m_recording = false;
    QList<EpgProgramme> m_programmes;
    bool m_recordingNow = false;
    std::unique_ptr<ViewRef> m_ref;
};

} // namespace zv
