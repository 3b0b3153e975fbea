#pragma once

#include "core/async/life_guard.h"
#include "data/models/episode.h"
#include "data/models/series.h"
#include "state/catalog/episode_progress.h"
#include "player/playable.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;
class ViewRef;

// The up-next queue of an episode: the series, all its episodes and the episode's place among
// them; none when the id is not among them.
std::optional<EpisodeQueue> seriesEpisodeQueue(const Series &series, const QString &episodeId);

// "Play", "Resume S2 E5" (a position of at least 1 s) or "Play S1 E1".
QString seriesPlayLabel(const std::optional<NextEpisode> &next);

// The action block of the series page: the hero's bar (Play or Resume, Favourite, My List, Add
// to group, Share) and the extras row under it (Play from start, Other versions). It decides
// which episode Play starts, what the button says, which action takes the first focus, and
// refreshes the episode progress after every play. Made by the page's controller.
class SeriesHeroActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the series page's controller")
    // Maps for the action bar: {id, icon, label, enabled, primary, active, autofocus,
    // foldPriority, restoresFocus, semanticLabel}.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed FINAL)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed FINAL)
    // "play", else "favourite" with a known playlist, else "share".
    Q_PROPERTY(QString firstActionId READ firstActionId NOTIFY changed FINAL)
    Q_PROPERTY(bool hasEpisodes READ hasEpisodes NOTIFY changed FINAL)
    // The note under the bar for a series the provider lists no episodes of; empty otherwise.
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed FINAL)
    Q_PROPERTY(bool playFromStartShown READ playFromStartShown NOTIFY changed FINAL)
    Q_PROPERTY(int versionCount READ versionCount NOTIFY changed FINAL)
    Q_PROPERTY(bool trailerShown READ trailerShown NOTIFY changed FINAL)
    Q_PROPERTY(bool extrasShown READ extrasShown NOTIFY changed FINAL)
    // What the versions action is keyed by.
    Q_PROPERTY(QString seriesId READ seriesId NOTIFY changed FINAL)
    Q_PROPERTY(QString seriesName READ seriesName NOTIFY changed FINAL)
    Q_PROPERTY(QString seriesYear READ seriesYear NOTIFY changed FINAL)
    Q_PROPERTY(QString playlistId READ playlistId NOTIFY changed FINAL)

public:
    explicit SeriesHeroActions(QObject *parent = nullptr);
    ~SeriesHeroActions() override;

    // Reads its holders from `container` from now on.
    void attach(ProviderContainer &container);

    // The page's series, its resolved playlist and the resume point the page was given (or
    // adopted from another device).
    void setInputs(Series series, std::optional<QString> playlistId, std::optional<QString> resumeEpisodeId,
                   std::optional<qint64> resumeSeconds);

    QVariantList actions() const { return m_actions; }
    QString playLabel() const { return m_playLabel; }
    QString firstActionId() const { return m_firstActionId; }
    bool hasEpisodes() const { return m_hasEpisodes; }
    QString footerText() const;
    bool playFromStartShown() const { return m_playFromStartShown; }
    int versionCount() const { return m_versionCount; }
    bool trailerShown() const { return m_trailerShown; }
    bool extrasShown() const { return m_playFromStartShown || m_versionCount > 0 || m_trailerShown; }
    QString seriesId() const { return m_series ? m_series->seriesId() : QString(); }
    QString seriesName() const { return m_series ? m_series->name() : QString(); }
    QString seriesYear() const { return m_series ? m_series->year().value_or(QString()) : QString(); }
    QString playlistId() const { return m_playlistId.value_or(QString()); }
    // The episode Play starts as of the last rebuild.
    const std::optional<NextEpisode> &nextEpisode() const { return m_next; }

    // Runs the bar's action of that id ("play", "favourite", "myList", "group", "share").
    Q_INVOKABLE void activate(const QString &id);
    Q_INVOKABLE void playFromStart();
    Q_INVOKABLE void openTrailer();
    // Whether the Play from start button holds the focus, for the rescue when it goes.
    Q_INVOKABLE void setPlayFromStartFocused(bool focused) { m_playFromStartFocused = focused; }

    // Plays the episode Play stands for, then refreshes the episode progress. Completes when
    // the player has closed (at once when nothing could be played).
    QCoro::Task<void> play(bool fromStart = false);

Q_SIGNALS:
    void changed();
    // Give the named action the focus after the frame.
    void focusActionRequested(const QString &id);

private:
    void rebuild();
    QCoro::Task<void> toggle(QString contentType);
    QCoro::Task<void> addToGroup();
    QCoro::Task<void> share();
    QCoro::Task<void> showSeriesTrailer();
    void notice(const QString &text);

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
    std::optional<Series> m_series;
    std::optional<QString> m_playlistId;
    std::optional<QString> m_resumeEpisodeId;
    std::optional<qint64> m_resumeSeconds;

    std::optional<NextEpisode> m_next;
    QVariantList m_actions;
    QString m_playLabel;
    QString m_firstActionId;
    bool m_hasEpisodes = false;
    bool m_playFromStartShown = false;
    bool m_playFromStartFocused = false;
    int m_versionCount = 0;
    bool m_trailerShown = false;
};

} // namespace zv
