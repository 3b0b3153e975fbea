#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"
#include "player/player_engine.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The Live tab's preview pane: what the 16:9 frame shows for the channel chosen for preview
// (the preview itself, or why it is paused), its badges and the actions of its button row. It
// keeps nothing of its own: every output is recomputed from its inputs and the watched state.
// UI thread only.

// Where a shown channel stands in the list the full player opens on: its index by identity, or,
// when it is not in the list, a list of that one channel at 0.
struct PreviewFullscreenTarget
{
    QList<LiveChannel> channels;
    int index = 0;
};
PreviewFullscreenTarget previewFullscreenTarget(const QList<LiveChannel> &list, const LiveChannel &shown);

// The channel the pane shows: the given one, else the list entry whose identity is the previewed
// one, else the list's first; none for an empty list.
std::optional<LiveChannel> previewShownChannel(const std::optional<LiveChannel> &given, const QList<LiveChannel> &list,
                                               const QString &previewId);

// A recording's title counts as adult by its name, or by a file-name prefix marked adult.
bool isAdultRecordingTitle(const QString &title, const QSet<QString> &adultPrefixes);

// The views the pane's actions open, replaceable in tests.
struct PreviewPaneDialogs
{
    // The leave-group question; true for Remove.
    std::function<QCoro::Task<bool>(QObject *context, QString channelName, QString groupName)> askLeaveGroup;
    // The subtitle sheet over the engine's tracks: a track's index, -1 for Off, none when dismissed.
    std::function<QCoro::Task<std::optional<int>>(QObject *context, QList<SubtitleTrackInfo> tracks)> pickSubtitle;
    // A short notice at the bottom of the window.
    std::function<void(QObject *context, QString text, std::chrono::milliseconds shownFor)> notice;
};
extern const Provider<PreviewPaneDialogs> previewPaneDialogsProvider;

// The engine of the preview that runs now, asked at the moment an action needs it; null when
// no preview runs.
extern const Provider<std::function<PlayerEngine *()>> previewPaneEngineProvider;

// Flips the preview's mute state and, when a preview runs, its volume (0 or 100); a failing
// volume change is ignored.
void togglePreviewMute(ProviderContainer &container);
// The running preview's subtitle choice, remembered for the show key; nothing without a running
// preview.
QCoro::Task<void> showPreviewSubtitles(ProviderContainer &container, QObject *context, QString showKey);
// Asks, then takes the channel out of the media group.
QCoro::Task<void> confirmLeaveGroupFromPreview(ProviderContainer &container, QObject *context, LiveChannel channel,
                                               QString groupId, QString playlistId);

class LivePreviewPaneState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT

    // Inputs, from the Live screen. Channels are the opaque values of live_channel_variant.h.
    Q_PROPERTY(QString selectionId READ selectionId WRITE setSelectionId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString previewId READ previewId WRITE setPreviewId NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariant channel READ channel WRITE setChannel NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString previewUrl READ previewUrl WRITE setPreviewUrl NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QVariant browsedChannel READ browsedChannel WRITE setBrowsedChannel NOTIFY inputsChanged FINAL)
    // What dialogs open over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY inputsChanged FINAL)

    // The shown channel.
    Q_PROPERTY(bool hasChannel READ hasChannel NOTIFY paneChanged FINAL)
    Q_PROPERTY(QVariant shownChannel READ shownChannel NOTIFY paneChanged FINAL)
    Q_PROPERTY(QString channelName READ channelName NOTIFY paneChanged FINAL)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool showLogos READ showLogos NOTIFY paneChanged FINAL)
    Q_PROPERTY(QString playlistId READ playlistId NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool hasOwnStreamUrl READ hasOwnStreamUrl NOTIFY paneChanged FINAL)
    Q_PROPERTY(QVariantMap streamHeaders READ streamHeaders NOTIFY paneChanged FINAL)
    Q_PROPERTY(QVariant fullscreenList READ fullscreenList NOTIFY paneChanged FINAL)
    Q_PROPERTY(int fullscreenIndex READ fullscreenIndex NOTIFY paneChanged FINAL)
    // The browsed channel when there is one, else the shown one: what "more options" opens on.
    Q_PROPERTY(QVariant moreChannel READ moreChannel NOTIFY paneChanged FINAL)

    // The frame: what plays, and why it does not.
    Q_PROPERTY(QString streamUrl READ streamUrl NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool plays READ plays NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool recording READ recording NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool pausedByRecording READ pausedByRecording NOTIFY paneChanged FINAL)
    Q_PROPERTY(QString pausedText READ pausedText NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool heldByOtherRoom READ heldByOtherRoom NOTIFY paneChanged FINAL)
    Q_PROPERTY(QString otherRoomText READ otherRoomText NOTIFY paneChanged FINAL)

    // The action row.
    Q_PROPERTY(bool favourite READ favourite NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool canFavourite READ canFavourite NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool canLeaveGroup READ canLeaveGroup NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool showRecord READ showRecord NOTIFY paneChanged FINAL)
    Q_PROPERTY(bool muted READ muted NOTIFY paneChanged FINAL)

public:
    explicit LivePreviewPaneState(QObject *parent = nullptr);
    ~LivePreviewPaneState() override;

    QString selectionId() const { return m_selectionId; }
    void setSelectionId(const QString &id);
    QString previewId() const { return m_previewId; }
    void setPreviewId(const QString &id);
    QVariant channel() const { return m_channel; }
    void setChannel(const QVariant &channel);
    QString previewUrl() const { return m_previewUrl; }
    void setPreviewUrl(const QString &url);
    QVariant browsedChannel() const { return m_browsed; }
    void setBrowsedChannel(const QVariant &channel);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    bool hasChannel() const { return m_shown.has_value(); }
    QVariant shownChannel() const;
    QString channelName() const;
    QString logoUrl() const;
    bool showLogos() const { return m_showLogos; }
    QString playlistId() const;
    bool hasOwnStreamUrl() const;
    QVariantMap streamHeaders() const;
    QVariant fullscreenList() const;
    int fullscreenIndex() const { return m_fullscreen.index; }
    QVariant moreChannel() const;

    QString streamUrl() const { return m_streamUrl; }
    bool plays() const { return m_plays; }
    bool recording() const { return m_recording; }
    bool pausedByRecording() const { return m_pausedByRecording; }
    QString pausedText() const { return m_pausedText; }
    bool heldByOtherRoom() const { return m_heldByOtherRoom; }
    QString otherRoomText() const { return m_otherRoomText; }

    bool favourite() const { return m_favourite; }
    bool canFavourite() const;
    bool canLeaveGroup() const;
    bool showRecord() const { return m_showRecord; }
    bool muted() const { return m_muted; }

    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void showSubtitles();
    Q_INVOKABLE void leaveGroup();
    // Left from the watch-full-screen button: the channel column takes focus back.
    Q_INVOKABLE void restoreChannelFocus();

Q_SIGNALS:
    void inputsChanged();
    void paneChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    template<typename T>
    void setInput(T &slot, const T &value)
    {
        if (slot == value)
            return;
        slot = value;
        Q_EMIT inputsChanged();
        rebind();
    }
    void rebind();
    void rebuild();
    QObject *dialogContext();

    QString m_selectionId;
    QString m_previewId;
    QVariant m_channel;
    QString m_previewUrl;
    QVariant m_browsed;
    QPointer<QQuickItem> m_view;

    std::optional<LiveChannel> m_shown;
    PreviewFullscreenTarget m_fullscreen;
    bool m_showLogos = false;
    QString m_streamUrl;
    bool m_plays = false;
    bool m_recording = false;
    bool m_pausedByRecording = false;
    QString m_pausedText;
    bool m_heldByOtherRoom = false;
    QString m_otherRoomText;
    bool m_favourite = false;
    bool m_showRecord = false;
    bool m_muted = false;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
