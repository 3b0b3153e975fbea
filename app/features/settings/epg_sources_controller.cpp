/*
 * Manages the guide links of the active playlist: lists them with their state, adds and removes
 * them, and runs the guide import. The list comes from a database subscription, so adding or
 * removing changes the database and the subscription publishes the result. A link with a login is
 * kept in two forms: the row holds it without credentials and the secure store holds it whole,
 * while the page shows it masked. Work that waits takes a life check first and tests it before
 * touching the controller again.
 */
#include "features/settings/epg_sources_controller.h"

#include "core/async/clock.h"
#include "core/error_reporting/capture_silent.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/playlist_repository.h"
#include "data/sources/epg_ingest.h"
#include "features/settings/settings_confirm.h"
#include "state/state_spine.h"

#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zv {

Q_LOGGING_CATEGORY(zvGuideSources, "zv.settings.guides")

namespace {

// The language is read at each call, so texts built after a language change use the new one.
QString guideText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

QString guideWithCount(const char *key, qint64 n)
{
    return fillPlaceholder(guideText(key), QStringLiteral("{n}"), QString::number(n), Occurrences::First);
}

} // namespace

// A one-at-a-time mix over the UTF-16 units, which relies on quint32 arithmetic wrapping around.
// The value becomes part of stored row ids, so any change here would give a known link a different
// id.
quint32 guideLinkHash(const QString &value)
{
    quint32 h = 0;
    for (const QChar unit : value) {
        h += unit.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    // Keeps 30 bits and moves 0 to 1, so results run from 1 to 0x3FFFFFFF.
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1 : h;
}

QString guideSourceIdFor(const QString &playlistId, const QString &url)
{
    // Holds the playlist id, so the same link in two playlists gets two ids. Trimming first keeps
    // stray spaces around the link from changing the hash.
    return QStringLiteral("epg:") + playlistId + QLatin1Char(':') + QString::number(guideLinkHash(url.trimmed()));
}

QString guideHostOf(const QString &url)
{
    const QUrl parsed(url);
    // Text without a scheme can still parse as a valid URL with no host, so the host is tested
    // too.
    if (parsed.isValid() && !parsed.host().isEmpty())
        return parsed.host();
    return QStringLiteral("Guide");
}

QString guideLoadedAgo(std::optional<qint64> lastFetchedAt, qint64 nowSeconds)
{
    if (!lastFetchedAt)
        return {};
    // A fetch time ahead of the clock counts as age 0 and reads "0m ago".
    const qint64 age = std::max<qint64>(0, nowSeconds - *lastFetchedAt);
    const qint64 minutes = age / 60;
    // Units are whole and rounded down: 59 minutes stay minutes, 90 minutes read "1h ago", and
    // both 24 and 47 hours read "1d ago".
    if (minutes < 60)
        return QStringLiteral(" · %1m ago").arg(minutes);
    const qint64 hours = age / 3600;
    if (hours > 23)
        return QStringLiteral(" · %1d ago").arg(age / 86400);
    return QStringLiteral(" · %1h ago").arg(hours);
}

bool looksLikeGuideLink(const QString &value)
{
    // The comparison respects case and allows no leading space, which is why callers trim first.
    return value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://"));
}

EpgSourcesController::EpgSourcesController(QObject *parent) : ContainerBoundController(parent)
{
    // The question is held as a function so that askAndRemove() does not depend on the dialog
    // itself. The body is passed on ahead of the title, the reverse of this lambda's own order.
    m_askRemove = [this](QString title, QString body) {
        return confirmSettings(this, std::move(body), std::move(title), guideText("close"), guideText("remove"));
    };
}

EpgSourcesController::~EpgSourcesController() = default;

void EpgSourcesController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { follow(activePlaylistIdOf(m_ref->watch(activePlaylistProvider))); });
}

// The rows follow the database, so the import's marks show as it records them.
void EpgSourcesController::follow(const QString &playlist)
{
    // The binding can run again with the same playlist; a live subscription is then kept, and so
    // are the rows on screen.
    if (playlist == m_followed && (m_rows.active() || playlist.isEmpty()))
        return;
    m_followed = playlist;
    // The old subscription ends before the lists are emptied, so the former playlist's rows cannot
    // come back in between.
    m_rows.reset();
    m_rowsShown.clear();
    m_sources.clear();
    Q_EMIT playlistIdChanged();
    Q_EMIT sourcesChanged();
    ProviderContainer *ref = container();
    if (!ref || playlist.isEmpty())
        return;
    const std::shared_ptr<AppDatabase> db = ref->read(appDatabaseProvider);
    // Rows are published at once with their stored links. The lookups follow and publish again for
    // each link that has a masked form.
    m_rows = db->watchEpgSources(playlist).subscribe([this](const QList<EpgSource> &rows) {
        m_rowsShown = rows;
        publish();
        for (const EpgSource &row : rows) {
            // Marked before the lookup starts, so rows that arrive again in the meantime do not
            // start a second one.
            if (!m_linksLookedUp.contains(row.id)) {
                m_linksLookedUp.insert(row.id);
                start(findShownLink(row.id, row.url));
            }
        }
    });
}

void EpgSourcesController::publish()
{
    QVariantList out;
    out.reserve(m_rowsShown.size());
    for (const EpgSource &row : std::as_const(m_rowsShown)) {
        const QString error = row.lastError.value_or(QString());
        // The link falls back to the stored one, without credentials, until a masked form is
        // known. Missing counts and times become invalid variants, which subtitleOf() tells apart
        // from 0.
        out.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("label"), row.label},
            {QStringLiteral("url"), m_shownLinks.value(row.id, row.url)},
            {QStringLiteral("failed"), !error.isEmpty()},
            {QStringLiteral("subtitle"),
             subtitleOf(error, row.lastCount ? QVariant(*row.lastCount) : QVariant(),
                        row.lastFetchedAt ? QVariant(*row.lastFetchedAt) : QVariant())},
        });
    }
    m_sources = std::move(out);
    Q_EMIT sourcesChanged();
}

QCoro::Task<void> EpgSourcesController::findShownLink(QString sourceId, QString storedUrl)
{
    const auto alive = m_life.check();
    ProviderContainer *ref = container();
    SecureStore *secure = ref ? ref->read(secureStorageProvider) : nullptr;
    if (!secure)
        co_return;
    // Stays empty when nothing is stored for the id or the read fails; the row then keeps its
    // stored link.
    std::optional<QString> whole;
    try {
        auto reading = secure->read(guideSourceSecretKey(sourceId));
        whole = co_await std::move(reading);
    } catch (...) {
    }
    // The whole link without its credentials must equal the row's link; otherwise the secret
    // belongs to a different link and is not shown for this row.
    if (!alive || !whole || PlaylistRepository::withoutCredentials(*whole) != storedUrl)
        co_return;
    m_shownLinks.insert(sourceId, PlaylistRepository::withCredentialsMasked(*whole));
    publish();
}

QString EpgSourcesController::playlistId() const
{
    ProviderContainer *ref = container();
    return ref ? activePlaylistIdOf(ref->read(activePlaylistProvider)) : QString();
}

QString EpgSourcesController::checkLink(const QString &url) const
{
    // An empty answer means the link is acceptable; otherwise the answer is the message to show.
    return looksLikeGuideLink(url.trimmed()) ? QString() : guideText("epg_bad_link");
}

QCoro::Task<EpgSourcesController::Added> EpgSourcesController::add(QString url, QString name)
{
    const auto alive = m_life.check();
    ProviderContainer *ref = container();
    const QString playlist = playlistId();
    if (!ref || playlist.isEmpty())
        co_return Added::noPlaylist;
    url = url.trimmed();
    // An empty field is answered without a toast, unlike a malformed link just below.
    if (url.isEmpty())
        co_return Added::empty;
    if (!looksLikeGuideLink(url)) {
        Q_EMIT toast(guideText("epg_bad_link"));
        co_return Added::badLink;
    }
    name = name.trimmed();
    if (name.isEmpty())
        name = guideHostOf(url);

    // Comparing this with the full link tells the steps below whether there is a login to protect.
    const QString stored = PlaylistRepository::withoutCredentials(url);
    const std::shared_ptr<AppDatabase> db = ref->read(appDatabaseProvider);
    SecureStore *secure = ref->read(secureStorageProvider);

    // Another link whose hash collides keeps its row; this one takes the next free suffix.
    const QString base = guideSourceIdFor(playlist, url);
    auto listing = db->epgSourcesFor(playlist);
    const QList<EpgSource> existing = co_await std::move(listing);
    if (!alive)
        co_return Added::failed;
    QString id = base;
    // Stops at a free id or at a row that already holds this link, which is then updated instead
    // of duplicated. If other links hold the base id and its ":2" form, this one gets ":3".
    for (int n = 2;; ++n) {
        const auto clash = std::find_if(existing.cbegin(), existing.cend(), [&](const EpgSource &s) { return s.id == id; });
        if (clash == existing.cend() || clash->url == stored)
            break;
        id = base + QLatin1Char(':') + QString::number(n);
    }

    // Shown masked from its first publication on.
    m_linksLookedUp.insert(id);
    // A link without a login also clears any mask left under the same id, so the page shows the
    // new link.
    if (stored != url)
        m_shownLinks.insert(id, PlaylistRepository::withCredentialsMasked(url));
    else
        m_shownLinks.remove(id);
    try {
        // The secret goes in before the row, so a failed write leaves no new row that lacks its
        // login.
        if (stored != url) {
            if (!secure)
                throw std::runtime_error("no secure store");
            auto writing = secure->write(guideSourceSecretKey(id), url);
            co_await std::move(writing);
        }
        EpgSourcesCompanion row;
        row.id = id;
        row.playlistId = playlist;
        row.url = stored;
        row.label = name;
        auto upserting = db->upsertEpgSource(row);
        co_await std::move(upserting);
    } catch (...) {
        // Never the link itself: it may carry a login.
        qCWarning(zvGuideSources) << "guide source not stored";
        if (alive)
            Q_EMIT toast(guideText("error"));
        co_return Added::failed;
    }
    // The row is in the database by now, so the answer is "stored" even though the page has gone
    // and no import is started.
    if (!alive)
        co_return Added::stored;
    auto refreshing = refresh(true);
    co_await std::move(refreshing);
    co_return Added::stored;
}

QCoro::Task<void> EpgSourcesController::refresh(bool force)
{
    const auto alive = m_life.check();
    ProviderContainer *ref = container();
    const QString playlist = playlistId();
    // The updating flag turns away a second import from this controller; one started elsewhere is
    // caught by running() below.
    if (!ref || playlist.isEmpty() || m_updating)
        co_return;
    const std::shared_ptr<EpgIngest> ingest = ref->read(epgIngestProvider);
    const EpgIngest::Force how = force ? EpgIngest::Force::yes : EpgIngest::Force::no;
    // The request is still handed to the running import. The updating flag is left alone, since
    // this controller did not start that import.
    if (ingest->running()) {
        auto queueing = ingest->refresh(playlist, how);
        co_await std::move(queueing);
        if (alive)
            Q_EMIT toast(guideText("epg_update_running"));
        co_return;
    }
    setUpdating(true);
    int loaded = 0;
    try {
        auto importing = ingest->refresh(playlist, how);
        loaded = co_await std::move(importing);
    } catch (...) {
        // Cleared before the exception goes on, or every later refresh would be turned away.
        // start() reports the failure.
        if (alive)
            setUpdating(false);
        throw;
    }
    if (!alive)
        co_return;
    // The count covers this import: below 1 gives the "none loaded" text, otherwise the number is
    // filled in.
    Q_EMIT toast(loaded < 1 ? guideText("epg_none_loaded") : guideWithCount("epg_loaded_n", loaded));
    setUpdating(false);
}

QCoro::Task<void> EpgSourcesController::remove(QString sourceId)
{
    const auto alive = m_life.check();
    ProviderContainer *ref = container();
    if (!ref)
        co_return;
    const std::shared_ptr<AppDatabase> db = ref->read(appDatabaseProvider);
    SecureStore *secure = ref->read(secureStorageProvider);
    auto deleting = db->deleteEpgSource(sourceId);
    co_await std::move(deleting);
    // Forgetting both marks lets a source added later under the same id be looked up afresh.
    if (alive) {
        m_shownLinks.remove(sourceId);
        m_linksLookedUp.remove(sourceId);
    }
    // Runs even if the page closed during the deletion, because the secret should not outlive its
    // row; the life test comes after it.
    if (secure) {
        try {
            auto removing = secure->remove(guideSourceSecretKey(sourceId));
            co_await std::move(removing);
        } catch (...) {
        }
    }
    if (!alive)
        co_return;
    // Not forced, unlike the refresh after adding a link.
    auto refreshing = refresh(false);
    co_await std::move(refreshing);
}

void EpgSourcesController::openSource(const QString &sourceId)
{
    start(askAndRemove(sourceId));
}

QCoro::Task<void> EpgSourcesController::askAndRemove(QString sourceId)
{
    const auto alive = m_life.check();
    // Searches the published rows, so the question shows the label and link as the page does, and
    // an id that has left the list asks nothing.
    const auto at = std::find_if(m_sources.cbegin(), m_sources.cend(), [&](const QVariant &row) {
        return row.toMap().value(QStringLiteral("id")).toString() == sourceId;
    });
    if (at == m_sources.cend())
        co_return;
    const QVariantMap row = at->toMap();
    auto asking = m_askRemove(row.value(QStringLiteral("label")).toString(), row.value(QStringLiteral("url")).toString());
    const bool remove = co_await std::move(asking);
    if (!alive || !remove)
        co_return;
    // The local flag named remove hides the method, so the call has to go through this.
    auto removing = this->remove(sourceId);
    co_await std::move(removing);
}

void EpgSourcesController::addLink(const QString &url, const QString &name)
{
    start(add(url, name));
}

QString EpgSourcesController::subtitleOf(const QString &lastError, const QVariant &lastCount, const QVariant &lastFetchedAt) const
{
    // An error wins over a count from an earlier import. Without either, the source has not been
    // loaded yet.
    if (!lastError.isEmpty())
        return lastError;
    if (!lastCount.isValid() || lastCount.isNull())
        return guideText("epg_not_loaded");
    const Clock &clock = m_clock ? *m_clock : systemClock();
    const std::optional<qint64> fetched = lastFetchedAt.isValid() && !lastFetchedAt.isNull()
                                              ? std::optional<qint64>(lastFetchedAt.toLongLong())
                                              : std::nullopt;
    // The clock gives milliseconds while the fetch time is in seconds, hence the division. A
    // source fetched two hours ago ends in "2h ago" after its programme count.
    return guideWithCount("epg_n_programmes", lastCount.toLongLong()) + guideLoadedAgo(fetched, clock.nowMs() / 1000);
}

void EpgSourcesController::setUpdating(bool updating)
{
    if (m_updating == updating)
        return;
    m_updating = updating;
    Q_EMIT updatingChanged();
}

// Runs a task that nobody waits for and reports its exception here, where no caller could catch
// it. The task moves into the coroutine's parameter and so lives as long as the work.
void EpgSourcesController::start(QCoro::Task<void> task)
{
    [](QCoro::Task<void> work) -> QCoro::Task<void> {
        try {
            co_await std::move(work);
        } catch (...) {
            captureSilent(std::current_exception(), {}, QStringLiteral("guide sources"));
        }
    }(std::move(task));
}

// The same for adding a link; the answer is dropped, so whatever the user should learn has to be
// signalled inside add().
void EpgSourcesController::start(QCoro::Task<Added> task)
{
    [](QCoro::Task<Added> work) -> QCoro::Task<void> {
        try {
            co_await std::move(work);
        } catch (...) {
            captureSilent(std::current_exception(), {}, QStringLiteral("guide sources"));
        }
    }(std::move(task));
}

} // namespace zv
