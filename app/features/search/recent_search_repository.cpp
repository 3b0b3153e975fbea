#include "features/search/recent_search_repository.h"

#include "data/database/app_database.h"
#include "state/state_spine.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>

namespace zv {

namespace {

// 100 years of 365 days: entries never expire.
constexpr std::chrono::milliseconds kRecentSearchAge = std::chrono::seconds(3'153'600'000LL);

} // namespace

QString RecentSearchRepository::keyFor(const std::optional<QString> &profileId)
{
    const QString id = profileId && !profileId->isEmpty() ? *profileId : QStringLiteral("default");
    return QStringLiteral("recent_search_") + id;
}

QString RecentSearchRepository::currentKey() const
{
    const AsyncValue<std::optional<Profile>> current = m_ref.read(currentProfileProvider);
    const std::optional<Profile> *profile = current.valueOrNull();
    return keyFor(profile && *profile ? std::optional<QString>((*profile)->id) : std::nullopt);
}

QCoro::Task<QStringList> RecentSearchRepository::load()
{
    const std::shared_ptr<AppDatabase> db = m_ref.read(appDatabaseProvider);
    auto reading = db->getCache(currentKey(), kRecentSearchAge);
    const std::optional<QString> payload = co_await std::move(reading);
    QStringList out;
    if (!payload)
        co_return out;
    const QJsonDocument doc = QJsonDocument::fromJson(payload->toUtf8());
    for (const QJsonValue &entry : doc.array()) {
        if (entry.isString())
            out.append(entry.toString());
    }
    co_return out;
}

QStringList RecentSearchRepository::withNewest(const QStringList &stored, const QString &text)
{
    QStringList out{text};
    const QString lower = text.toLower();
    for (const QString &entry : stored) {
        if (out.size() >= capacity)
            break;
        if (entry.toLower() != lower)
            out.append(entry);
    }
    return out;
}

QCoro::Task<void> RecentSearchRepository::add(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // The key is fixed before the first wait, so a profile switch meanwhile cannot move it.
    const QString key = currentKey();
    const std::shared_ptr<AppDatabase> db = m_ref.read(appDatabaseProvider);
    auto loading = load();
    const QStringList stored = co_await std::move(loading);
    const QStringList next = withNewest(stored, trimmed);
    auto writing = db->putCache(key, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(next)).toJson(QJsonDocument::Compact)));
    co_await std::move(writing);
}

QCoro::Task<void> RecentSearchRepository::clear()
{
    const std::shared_ptr<AppDatabase> db = m_ref.read(appDatabaseProvider);
    auto writing = db->putCache(currentKey(), QStringLiteral("[]"));
    co_await std::move(writing);
}

const Provider<std::shared_ptr<RecentSearchRepository>> recentSearchRepositoryProvider =
    Provider<std::shared_ptr<RecentSearchRepository>>([](Ref &ref) { return std::make_shared<RecentSearchRepository>(ref); })
        .named("recentSearchRepositoryProvider");

const SettableProvider<int> recentSearchRevisionProvider = SettableProvider<int>(0).named("recentSearchRevisionProvider");

const AsyncProvider<QStringList> recentSearchesProvider =
    AsyncProvider<QStringList>([](Ref ref) -> QCoro::Task<QStringList> {
        ref.watch(recentSearchRevisionProvider);
        // The list follows the profile's id only, not its other fields.
        ref.watch(currentProfileProvider.select([](const AsyncValue<std::optional<Profile>> &v) {
            const std::optional<Profile> *p = v.valueOrNull();
            return p && *p ? (*p)->id : QString();
        }));
        const std::shared_ptr<RecentSearchRepository> repo = ref.watch(recentSearchRepositoryProvider);
        auto loading = repo->load();
        co_return co_await std::move(loading);
    }).named("recentSearchesProvider");

} // namespace zv
