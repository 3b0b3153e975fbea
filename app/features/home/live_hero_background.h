#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "data/models/live_channel.h"
#include "player/player_engine.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The logic of LiveHeroBackground, the previewing live slide's background: finds its channel
// by `previewKey` among what the slide hands over (liveHeroPreviewProvider), resolves the
// channel's stream URL and says when the preview player may show. The placeholder shows while
// no URL is known, while the URL was resolved for another stream id and while Watch has
// suspended the preview. Applies the hero's mute flag to the engine it is given. UI thread only.
class LiveHeroBackgroundState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString previewKey READ previewKey WRITE setPreviewKey NOTIFY previewKeyChanged FINAL)
    // The preview's engine once its picture shows; the mute flag goes to it.
    Q_PROPERTY(zv::PlayerEngine *engine READ engine WRITE setEngine NOTIFY engineChanged FINAL)
    Q_PROPERTY(bool showsPreview READ showsPreview NOTIFY changed FINAL)
    Q_PROPERTY(QString url READ url NOTIFY changed FINAL)
    Q_PROPERTY(QString channelName READ channelName NOTIFY changed FINAL)
    Q_PROPERTY(QString playlistId READ playlistId NOTIFY changed FINAL)
    Q_PROPERTY(QVariantMap headers READ headers NOTIFY changed FINAL)
    Q_PROPERTY(bool hasOwnStreamUrl READ hasOwnStreamUrl NOTIFY changed FINAL)

public:
    explicit LiveHeroBackgroundState(QObject *parent = nullptr);
    ~LiveHeroBackgroundState() override;

    QString previewKey() const { return m_previewKey; }
    void setPreviewKey(const QString &key);
    PlayerEngine *engine() const { return m_engine; }
    void setEngine(PlayerEngine *engine);

    bool showsPreview() const;
    QString url() const { return m_url; }
    QString channelName() const { return m_channel ? m_channel->name() : QString(); }
    QString playlistId() const { return m_channel ? m_channel->playlistId().value_or(QString()) : QString(); }
    QVariantMap headers() const;
    bool hasOwnStreamUrl() const { return m_channel && m_channel->streamUrl().has_value(); }

    // A tap on the playing picture: the slide's Watch.
    Q_INVOKABLE void tap();

Q_SIGNALS:
    void previewKeyChanged();
    void engineChanged();
    void changed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    QCoro::Task<void> resolve(LiveChannel channel);
    void applyVolume();

    QString m_previewKey;
    std::unique_ptr<ViewRef> m_ref;
    QPointer<ProviderContainer> m_container;
    std::optional<LiveChannel> m_channel;
    QString m_url;
    std::optional<QString> m_resolvedFor; // the stream id m_url was resolved for
    std::optional<QString> m_resolving;
    bool m_suspended = false;
    bool m_muted = true;
    QPointer<PlayerEngine> m_engine;
    LifeGuard m_life;
};

} // namespace zv
