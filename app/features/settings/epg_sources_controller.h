#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"

#include "data/database/db_rows.h"
#include "data/database/query_stream.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class ViewRef;

// The id of a guide link of a playlist: "epg:<playlist>:<hash of the trimmed link>".
quint32 guideLinkHash(const QString &text);
QString guideSourceIdFor(const QString &playlistId, const QString &url);
// The link's host, else "Guide".
QString guideHostOf(const QString &url);
// " · 5m ago", " · 3h ago", " · 2d ago"; empty when never loaded.
QString guideLoadedAgo(std::optional<qint64> lastFetchedAt, qint64 nowSeconds);
// Only a lower-case http:// or https:// prefix counts as a link.
bool looksLikeGuideLink(const QString &text);

// The extra guide links of the active playlist: adds, removes and loads them.
//
// A link that carries credentials (user info, or username, password or token in its query) is
// stored without them; the whole link goes to the secure store, from which the guide import
// rebuilds it, and the page shows it with them masked. The list itself comes from the
// database's stream of the playlist's sources. UI thread only.
class EpgSourcesController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool updating READ updating NOTIFY updatingChanged FINAL)
    Q_PROPERTY(QString playlistId READ playlistId NOTIFY playlistIdChanged FINAL)
    // One map a source, by label: id, label, url (a login in it masked), failed, subtitle.
    Q_PROPERTY(QVariantList sources READ sources NOTIFY sourcesChanged FINAL)

public:
    enum class Added { stored, empty, badLink, noPlaylist, failed };
    // Asks about one source (title, body); true removes it. Default: the settings confirm dialog.
    using AskRemove = std::function<QCoro::Task<bool>(QString title, QString body)>;

    explicit EpgSourcesController(QObject *parent = nullptr);
    ~EpgSourcesController() override;

    bool updating() const { return m_updating; }
    QString playlistId() const;
    QVariantList sources() const { return m_sources; }

    // The wall clock of the "ago" texts. Null: systemClock().
    void setClock(Clock *clock) { m_clock = clock; }
    void setAskRemove(AskRemove ask) { m_askRemove = std::move(ask); }

    // Stores the link under the name (its host when blank) and loads every guide afresh.
    QCoro::Task<Added> add(QString url, QString name);
    QCoro::Task<void> refresh(bool force);
    QCoro::Task<void> remove(QString sourceId);

    Q_INVOKABLE QString suggestedName(const QString &url) const { return guideHostOf(url.trimmed()); }
    // The bad-link notice, or empty for a link that may be stored.
    Q_INVOKABLE QString checkLink(const QString &url) const;
    Q_INVOKABLE void addLink(const QString &url, const QString &name);
    Q_INVOKABLE void updateNow() { start(refresh(true)); }
    Q_INVOKABLE void removeSource(const QString &sourceId) { start(remove(sourceId)); }
    // A source's dialog: its label over its link, Close first; Remove deletes it.
    Q_INVOKABLE void openSource(const QString &sourceId);
    // The subtitle of a source's row.
    Q_INVOKABLE QString subtitleOf(const QString &lastError, const QVariant &lastCount, const QVariant &lastFetchedAt) const;

Q_SIGNALS:
    void updatingChanged();
    void playlistIdChanged();
    void sourcesChanged();
    // A notice for the bottom of the screen, shown for 3 s.
    void toast(const QString &text);

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void follow(const QString &playlist);
    void publish();
    // Learns from the secure store whether the row's link had a login taken out.
    QCoro::Task<void> findShownLink(QString sourceId, QString storedUrl);
    void setUpdating(bool updating);
    void start(QCoro::Task<void> task);
    void start(QCoro::Task<Added> task);

    QCoro::Task<void> askAndRemove(QString sourceId);

    Clock *m_clock = nullptr;
    AskRemove m_askRemove;
    bool m_updating = false;
    std::unique_ptr<ViewRef> m_ref;
    QString m_followed;
    Subscription m_rows;
    QList<EpgSource> m_rowsShown;
    QVariantList m_sources;
    // The masked whole link by source id, for the rows whose link had a login taken out.
    QHash<QString, QString> m_shownLinks;
    QSet<QString> m_linksLookedUp;
    LifeGuard m_life;
};

} // namespace zv
