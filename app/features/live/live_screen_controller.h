#pragma once

#include "core/async/life_guard.h"
#include "core/navigation/navigator.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"
#include "data/models/live_channel.h"

#include <QColor>
#include <QHash>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

template<typename T>
class AsyncValue;
struct ActiveRecording;
class Clock;
struct MediaGroup;
class ViewRef;

// What kind of device the Live tab runs on. This desktop is neither, but the branches stay
// so that tests can take them.
struct LiveDeviceKind
{
    bool tv = false;
    bool lowMemory = false;
};
extern const Provider<LiveDeviceKind> liveDeviceKindProvider;

// The Live tab's state: the mode, the rail selection, the highlighted channel and what its
// preview plays, the header's playlist and mode chips, and the tab's life (landing on the
// recent channels, coming back to the tab, pages pushed over it, Back). LiveScreen.qml lays it
// out and hands the pieces' callbacks here. Channels travel as the opaque values of
// live_channel_variant.h. UI thread only.
class LiveScreenController : public zv::ContainerBoundController, private RouteAware
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int mode READ mode NOTIFY modeChanged FINAL)
    Q_PROPERTY(int body READ body NOTIFY bodyChanged FINAL)
    Q_PROPERTY(qreal bodyWidth READ bodyWidth WRITE setBodyWidth NOTIFY bodyWidthChanged FINAL)
    Q_PROPERTY(bool wide READ wide NOTIFY bodyWidthChanged FINAL)
    // The view that dialogs and pages open over; the parent item when not set.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)

    // "" is All channels.
    Q_PROPERTY(QString railSelection READ railSelection NOTIFY railSelectionChanged FINAL)
    Q_PROPERTY(QString railSelectionLabel READ railSelectionLabel NOTIFY railSelectionChanged FINAL)
    Q_PROPERTY(QString railLabel READ railLabel NOTIFY railSelectionChanged FINAL)
    Q_PROPERTY(bool showFavouritesBar READ showFavouritesBar NOTIFY railSelectionChanged FINAL)
    Q_PROPERTY(bool showRecentsBar READ showRecentsBar NOTIFY railSelectionChanged FINAL)
    // The rail entry ("__group__" + group id) when it is a media group, else "".
    Q_PROPERTY(QString groupEntryId READ groupEntryId NOTIFY railSelectionChanged FINAL)
    Q_PROPERTY(bool middleIsReminders READ middleIsReminders NOTIFY railSelectionChanged FINAL)

    Q_PROPERTY(QString selectedIdentity READ selectedIdentity NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QVariant selectedChannel READ selectedChannel NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString previewUrl READ previewUrl NOTIFY previewUrlChanged FINAL)
    Q_PROPERTY(QString refusedIdentity READ refusedIdentity NOTIFY refusedIdentityChanged FINAL)
    Q_PROPERTY(QVariant browseHighlight READ browseHighlight NOTIFY browseHighlightChanged FINAL)
    Q_PROPERTY(bool coveredByRoute READ coveredByRoute NOTIFY coveredByRouteChanged FINAL)
    Q_PROPERTY(bool userInteracted READ userInteracted NOTIFY userInteractedChanged FINAL)
    Q_PROPERTY(int previewGeneration READ previewGeneration NOTIFY previewGenerationChanged FINAL)

    // The header row.
    Q_PROPERTY(bool hasPlaylists READ hasPlaylists NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString activePlaylistName READ activePlaylistName NOTIFY headerChanged FINAL)
    Q_PROPERTY(int playlistCount READ playlistCount NOTIFY headerChanged FINAL)
    Q_PROPERTY(QColor activePlaylistColour READ activePlaylistColour NOTIFY headerChanged FINAL)
    Q_PROPERTY(QString activePlaylistIcon READ activePlaylistIcon NOTIFY headerChanged FINAL)
    // [{mode: int, labelKey, icon, iconColour (a colour or ""), badge: int}]
    Q_PROPERTY(QVariantList modeChips READ modeChips NOTIFY headerChanged FINAL)
    Q_PROPERTY(int unseenShared READ unseenShared NOTIFY headerChanged FINAL)
    // [{id, name, type ("XTREAM"/"M3U"), colour, icon, active: bool}]
    Q_PROPERTY(QVariantList pickerRows READ pickerRows NOTIFY headerChanged FINAL)

    // The shared modes. The list-and-preview body takes the tab: below 600 px in both shared
    // modes, and at any width once the sent side of the direction toggle was chosen.
    Q_PROPERTY(bool sharedListBody READ sharedListBody NOTIFY sharedChanged FINAL)
    Q_PROPERTY(bool showSentShares READ showSentShares NOTIFY sharedChanged FINAL)
    Q_PROPERTY(bool showSharedToggle READ showSharedToggle NOTIFY sharedChanged FINAL)
    // The rail entry the list-and-preview body lists.
    Q_PROPERTY(QString sharedEntryId READ sharedEntryId NOTIFY sharedChanged FINAL)
    // Whether that list is of the shares the user sent: the toggle's selected side.
    Q_PROPERTY(bool sharedSentSide READ sharedSentSide NOTIFY sharedChanged FINAL)
    Q_PROPERTY(QString sharedEntryLabel READ sharedEntryLabel NOTIFY sharedChanged FINAL)
    // Stream id to the line under a shared channel: for the list-and-preview body ("From A",
    // "To B"), and for the column of the other layouts, which names recipients its own way.
    Q_PROPERTY(QVariantMap sharedBodyAttributions READ sharedBodyAttributions NOTIFY sharedChanged FINAL)
    Q_PROPERTY(QVariantMap columnAttributions READ columnAttributions NOTIFY sharedChanged FINAL)

public:
    enum Mode { AllChannels, RecentlyWatched, Favourites, Recordings, Reminders, Guide, SharedWithMe, SharedByMe };
    Q_ENUM(Mode)
    // Which view fills the whole tab.
    enum Body { Browser, PlaylistProblem, NoLiveTv };
    Q_ENUM(Body)

    static constexpr qreal kWideWidth = 600;

    explicit LiveScreenController(QObject *parent = nullptr);
    ~LiveScreenController() override;

    int mode() const { return m_mode; }
    int body() const { return m_body; }
    qreal bodyWidth() const { return m_bodyWidth; }
    void setBodyWidth(qreal width);
    bool wide() const { return m_bodyWidth >= kWideWidth; }
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    QString railSelection() const { return m_railSelection.value_or(QString()); }
    QString railSelectionLabel() const { return m_railSelectionLabel; }
    QString railLabel() const;
    bool showFavouritesBar() const;
    bool showRecentsBar() const;
    QString groupEntryId() const;
    bool middleIsReminders() const;

    QString selectedIdentity() const { return m_selectedIdentity.value_or(QString()); }
    QVariant selectedChannel() const;
    QString previewUrl() const { return m_previewUrl.value_or(QString()); }
    QString refusedIdentity() const { return m_refusedIdentity.value_or(QString()); }
    QVariant browseHighlight() const;
    bool coveredByRoute() const { return m_coveredByRoute; }
    bool userInteracted() const { return m_userInteracted; }
    int previewGeneration() const { return m_previewGeneration; }

    bool hasPlaylists() const { return m_playlistCount > 0; }
    QString activePlaylistName() const { return m_activePlaylistName; }
    int playlistCount() const { return m_playlistCount; }
    QColor activePlaylistColour() const { return m_activePlaylistColour; }
    QString activePlaylistIcon() const { return m_activePlaylistIcon; }
    QVariantList modeChips() const { return m_modeChips; }
    int unseenShared() const { return m_unseenShared; }
    QVariantList pickerRows() const { return m_pickerRows; }

    bool sharedListBody() const;
    bool showSentShares() const { return m_showSentShares; }
    bool showSharedToggle() const;
    QString sharedEntryId() const;
    bool sharedSentSide() const;
    QString sharedEntryLabel() const;
    QVariantMap sharedBodyAttributions() const;
    QVariantMap columnAttributions() const;

    // Mode and rail switching, from the header, the rail and the chip strip.
    Q_INVOKABLE void selectMode(int mode);
    Q_INVOKABLE void selectCategory(const QString &id, const QString &label);
    Q_INVOKABLE void openGuideChip();
    // The direction toggle of the shared bodies: true is the sent side. The mode stays
    // shared-with-me, so the side chosen last shows when the shared chip is chosen again.
    Q_INVOKABLE void chooseSharedSide(bool sent);

    // The channel column and the preview pane.
    Q_INVOKABLE void browseChannel(const QVariant &channel);
    Q_INVOKABLE void clearBrowse();
    Q_INVOKABLE void tapChannel(const QVariant &channel, const QVariant &shownList, int index);
    Q_INVOKABLE void goFullscreen(const QVariant &channels, int index);

    // The playlist picker closed: "" when dismissed, else a playlist id, "__add_playlist__" or
    // "__add_epg__".
    Q_INVOKABLE void pickerChosen(const QString &result);
    // The preview pane's channel menu.
    Q_INVOKABLE void showChannelMenu(const QVariant &channel);
    Q_INVOKABLE void editPlaylist(const QString &playlistId);
    // The preview pane's record button: records the channel now, or stops its recording.
    Q_INVOKABLE void record(const QVariant &channel);

    // Focus goes back to the channel column's row / the rail's selected entry.
    Q_INVOKABLE void restoreChannelFocus();
    Q_INVOKABLE void restoreCategoryFocus();

    // Back from the shell while the tab shows; true when the press was used.
    Q_INVOKABLE bool handleShellBack();

    // The coroutine forms of the actions above, for callers that wait.
    QCoro::Task<void> tapChannelAsync(LiveChannel channel, QList<LiveChannel> shownList, int index);
    QCoro::Task<void> goFullscreenAsync(QList<LiveChannel> channels, int index);
    QCoro::Task<void> selectForPreview(LiveChannel channel, bool automatic = false);
    QCoro::Task<void> pickerChosenAsync(QString result);
    // The record button's whole action; a press while one runs does nothing. A failure goes on
    // to the caller once the action no longer counts as running.
    QCoro::Task<void> onRecord(LiveChannel channel);
    bool recordActionRunning() const { return m_recordActionRunning; }

    // For tests: the route the tab lies in (a QML-made controller finds it from its view).
    void setRoute(NavRoute *route);

Q_SIGNALS:
    void modeChanged();
    void bodyChanged();
    void bodyWidthChanged();
    void viewChanged();
    void railSelectionChanged();
    void selectionChanged();
    void previewUrlChanged();
    void refusedIdentityChanged();
    void browseHighlightChanged();
    void coveredByRouteChanged();
    void userInteractedChanged();
    void previewGenerationChanged();
    void headerChanged();
    void sharedChanged();
    // Only on TV devices: a focus node of the tab ("liveChip0", "liveFirstChannel" …) should
    // take focus now.
    void focusNodeRequested(const QString &node);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void didPushNext() override;
    void didPopNext() override;

    void resolveRoute();
    QObject *callingView();

    void setMode(int mode);
    void setBody(int body);
    void setRail(std::optional<QString> id, const QString &label);
    void setRailToAll();
    void setUserInteracted(bool value);
    void setCovered(bool value);
    void setPreviewUrl(std::optional<QString> url);
    void setRefused(std::optional<QString> identity);
    void setBrowse(std::optional<LiveChannel> channel);
    // Highlights the channel and stops the preview of the one before.
    void highlight(const LiveChannel &channel);
    int nextPreviewGeneration();
    // Clears the preview and stamps the decoder's release.
    void stopPreview();

    void rebind();
    void rebuild();
    void rebuildHeader();
    void onTabActivated();
    void landOnRecents(LiveChannel channel);
    QCoro::Task<void> autoPreviewLanded(LiveChannel channel, bool lowMemory);
    void landOnRequestedChannel();
    QCoro::Task<void> landOnRequested(QString streamId);
    void onChannelGroupsChanged(const AsyncValue<QList<MediaGroup>> &groups);
    // The reminders and shared modes show their rail entry in the three panes.
    void scheduleModeRailEntry();
    QCoro::Task<void> openGuide();
    void selectForPreviewDetached(LiveChannel channel, bool automatic);
    std::optional<LiveChannel> zappedAwayTo(const LiveChannel &meant, const QList<LiveChannel> &list);
    QCoro::Task<void> playFromRecording(LiveChannel channel, ActiveRecording recording);
    void restoreRowAfterPlayer();
    QCoro::Task<void> recordAction(LiveChannel channel);
    QCoro::Task<bool> confirmRecordAction(QString title, QString body, QString actionLabel);
    void liveSnack(const QString &text);
    void pcOnRecordingsChanged(const QList<ActiveRecording> *before, const QList<ActiveRecording> &now);

    struct Private;
    std::unique_ptr<Private> d;

    int m_mode = AllChannels;
    std::optional<int> m_prevMode;
    // The guide mode's category; the guide opens full screen, so the mode is never entered and
    // only Back into it would clear them.
    std::optional<QString> m_guideCategoryId;
    QString m_guideCategoryName;
    bool m_guideCategoryChosen = false;
    int m_body = Browser;
    qreal m_bodyWidth = 0;
    QPointer<QQuickItem> m_view;

    std::optional<QString> m_railSelection;
    QString m_railSelectionLabel;
    std::optional<QString> m_selectedIdentity;
    std::optional<LiveChannel> m_selectedChannel;
    std::optional<QString> m_previewUrl;
    std::optional<QString> m_refusedIdentity;
    std::optional<LiveChannel> m_browseHighlight;
    bool m_coveredByRoute = false;
    bool m_userInteracted = false;
    bool m_recentsLanded = false;
    bool m_recordingRestored = false;
    // Spans the record button's whole action, its dialogs and pause included.
    bool m_recordActionRunning = false;
    int m_previewGeneration = 0;

    QString m_activePlaylistName;
    int m_playlistCount = 0;
    QColor m_activePlaylistColour;
    QString m_activePlaylistIcon;
    QVariantList m_modeChips;
    int m_unseenShared = 0;
    QVariantList m_pickerRows;

    bool m_showSentShares = false;
    QHash<QString, QString> m_shareSenders;
    QHash<QString, QString> m_shareRecipients;

    LifeGuard m_life;
};

} // namespace zv
