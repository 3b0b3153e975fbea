/*
 * Decides which titles and categories are adult, collects adult category ids from a playlist's
 * repository, and hides items by both unless the current profile has unlocked them. The name tests
 * feed the id sets; callers pass those sets and the visibility to the list filters, which read no
 * provider themselves. When category lists fail, a retry schedule runs on the clock for as long as
 * the computation that started it lives, and hands later results to the watchers. An unlock is a
 * time plus a profile id, and visibility needs both to fit the current, non-kid profile.
 */
#include "state/parental/adult_filter.h"

#include "core/async/cancel_token.h"
#include "core/async/clock_timer.h"
#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "core/shell/device_tier.h"
#include "core/text/high_res_rules.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/m3u_content_repository.h"
#include "state/active_content.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcAdult, "zv.parental.adult")

using namespace std::chrono_literals;

// One search word in lower case, with the stricter pattern that title tests add where the word has
// one.
struct AdultWord
{
    QString word;
    // Set for words of the letters a to z only: those must stand as a whole word in a title.
    std::optional<QRegularExpression> wholeWord;
};

// Built on the first call and then shared, so the patterns are compiled once for the whole
// process.
const std::vector<AdultWord> &adultWords()
{
    static const std::vector<AdultWord> words = [] {
        const QStringList list{QStringLiteral("xxx"),          QStringLiteral("xxxx"),           QStringLiteral("adult"),
                               QStringLiteral("18+"),          QStringLiteral("+18"),            QStringLiteral("21+"),
                               QStringLiteral("porn"),         QStringLiteral("erotic"),         QStringLiteral("hardcore"),
                               QStringLiteral("nsfw"),         QStringLiteral("sex"),            QStringLiteral("fsk18"),
                               QStringLiteral("para adultos"), QStringLiteral("pour adultes"),   QString::fromUtf8("für erwachsene"),
                               QStringLiteral("fur erwachsene"), QStringLiteral("solo adulti"), QStringLiteral("apenas adultos"),
                               QStringLiteral("[x]"),          QStringLiteral("(x)")};
        static const QRegularExpression lettersOnly(QStringLiteral("^[a-z]+$"));
        std::vector<AdultWord> out;
        for (const QString &word : list) {
            AdultWord entry{word, std::nullopt};
            // Words with a digit, sign, space or accented letter get no pattern and match as plain
            // substrings, as "18+" and "fsk18" do. For "sex" the pattern accepts "sex 2" but not
            // "essex", where a letter stands in front.
            if (lettersOnly.match(word).hasMatch())
                entry.wholeWord.emplace(QStringLiteral("(?<![a-z])") + QRegularExpression::escape(word) + QStringLiteral("(?![a-z])"));
            out.push_back(std::move(entry));
        }
        return out;
    }();
    return words;
}

// The mark providers put in front of adult titles: "XXX" between pipes, or "XXX" with short
// upper-case affixes followed by a separator. Only upper-case XXX counts.
const QRegularExpression &adultFilingTag()
{
    // Matches "| XXX | Title", "DE-XXX - Title" and "XXX-HD | Title". "XXX-Title" does not match,
    // because outside the pipe form the separator must be followed by white space.
    static const QRegularExpression _kAdultFilingTag(
        QStringLiteral(R"(^\s*(?:\|\s*XXX\s*\||(?:[A-Z0-9]{1,4}-)?XXX(?:-[A-Z0-9]{1,4})?\s*[-|]\s))"));
    return _kAdultFilingTag;
}

// Expects text already in lower case, like the words. It ignores wholeWord, so "sexy" counts here
// but not in the strict title test.
bool containsAdultWord(const QString &lowered)
{
    return std::any_of(adultWords().begin(), adultWords().end(), [&](const AdultWord &w) { return lowered.contains(w.word); });
}

// An item without a category id is not excluded by category.
bool excludedByCategory(const std::optional<QString> &categoryId, const QSet<QString> &adultCategoryIds)
{
    return categoryId && adultCategoryIds.contains(*categoryId);
}

constexpr int kFallOpenMinimum = 500;

// A catalogue that the filter would nearly empty is most likely filed wrongly by its provider.
bool fallsOpen(qsizetype total, qsizetype kept)
{
    // With 1000 items the list falls open at 199 kept but not at 200. A list of exactly 500 does
    // not fall open, however little is kept.
    return total > kFallOpenMinimum && kept < total / 5;
}

// The rule of every list: an item that is marked adult (a filing tag, a flag) always stays out;
// one in an adult category stays out unless the list falls open.
template<typename T, typename Marked>
QList<T> filterAdultItems(const QList<T> &items, AdultVisibility visibility, const QSet<QString> &adultCategoryIds, FallOpen fallOpen,
                          Marked marked, const char *what)
{
    if (visibility != AdultVisibility::hidden)
        return items;
    // Two results are built in one pass: unmarked is the answer when the list falls open, kept is
    // the normal one.
    QList<T> unmarked;
    QList<T> kept;
    unmarked.reserve(items.size());
    kept.reserve(items.size());
    for (const T &item : items) {
        if (marked(item))
            continue;
        unmarked.append(item);
        if (!excludedByCategory(item.categoryId(), adultCategoryIds))
            kept.append(item);
    }
    // The share is taken of the whole input, marked items included. Of 1000 items with 50 marked
    // and 900 more in adult categories, 50 are kept; that is below 200, so the 950 unmarked ones
    // are returned.
    if (fallOpen == FallOpen::allowed && fallsOpen(items.size(), kept.size())) {
        qCInfo(lcAdult).nospace() << "adult filter falls open for " << what << ": " << kept.size() << " of " << items.size()
                                  << " kept, " << unmarked.size() << " shown";
        // When nothing was marked, the input itself goes back, so the caller keeps sharing its
        // data instead of holding an equal copy.
        return unmarked.size() == items.size() ? items : unmarked;
    }
    return kept;
}

template<typename T>
bool hasFilingTag(const T &item)
{
    return isAdultItemTitle(item.name());
}

enum class CategoryList { live, vod, series };
constexpr std::array<CategoryList, 3> kAllLists{CategoryList::live, CategoryList::vod, CategoryList::series};

// Not a coroutine: it passes on the repository's own task, so the caller has to keep the
// repository alive until that task has finished.
QCoro::Task<QList<Category>> categoriesOf(ContentRepository &repo, CategoryList which)
{
    switch (which) {
    case CategoryList::live:
        return repo.liveCategories();
    case CategoryList::vod:
        return repo.vodCategories();
    case CategoryList::series:
        break;
    }
    return repo.seriesCategories();
}

// Only inserts, so the ids of several lists and of later retries add up in one set.
void addAdultIds(const QList<Category> &categories, QSet<QString> &into)
{
    for (const Category &category : categories)
        if (!category.categoryName().isEmpty() && isAdultCategoryName(category.categoryName()))
            into.insert(category.categoryId());
}

// Retries a failed collection on the clock, 30 s doubling to 480 s, at most eight times. A
// step answers whether it healed; one that fails or throws schedules the next attempt. The
// token is tripped when the computation that started it is disposed.
class AdultIdsHeal : public std::enable_shared_from_this<AdultIdsHeal>
{
public:
    using Step = std::function<QCoro::Task<bool>()>;
    static constexpr int kAttempts = 8;

    // Returns no handle: the object owns itself through m_self until stop() runs. The cancel
    // callback holds a weak pointer, so the registration does not become a second owner.
    static void start(Clock &clock, const CancelToken &alive, Step step)
    {
        auto heal = std::shared_ptr<AdultIdsHeal>(new AdultIdsHeal(clock, alive, std::move(step)));
        heal->m_self = heal; // released once it stops or the computation goes
        heal->m_cancelled = alive.onCancel([weak = std::weak_ptr<AdultIdsHeal>(heal)] {
            if (auto self = weak.lock())
                self->stop();
        });
        heal->schedule();
    }

private:
    AdultIdsHeal(Clock &clock, CancelToken alive, Step step) : m_timer(clock), m_alive(std::move(alive)), m_step(std::move(step)) {}

    // Called for the first attempt and again after each failure. It is also where the schedule
    // ends, once the token has tripped or eight attempts are used up.
    void schedule()
    {
        if (m_alive.isCancelled() || m_attempts >= kAttempts) {
            stop();
            return;
        }
        // The waits are 30, 60, 120 and 240 s, then 480 s four times, about 40 minutes in all
        // without the time the attempts take. The cap on the shift keeps the delay from doubling
        // further.
        const auto delay = std::chrono::microseconds(30s) * (1 << std::min(m_attempts, 4));
        ++m_attempts;
        // The timer belongs to the object, so its callback holds a weak pointer; a strong one
        // would make the object keep itself alive through its own timer.
        m_timer.start(delay, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                detail::detachTask(attempt(self), "adult category ids retry");
        });
    }

    // Releasing m_self can drop the last lasting reference. Callers therefore hold a shared
    // pointer of their own, and no member may be touched after the reset.
    void stop()
    {
        m_timer.cancel();
        m_self.reset();
    }

    // Static, with the pointer taken by value: the coroutine frame then owns the object across the
    // wait, even if stop() runs meanwhile.
    static QCoro::Task<void> attempt(std::shared_ptr<AdultIdsHeal> self)
    {
        if (self->m_alive.isCancelled())
            co_return;
        bool healed = false;
        try {
            auto step = self->m_step();
            healed = co_await std::move(step);
        } catch (...) {
            healed = false;
        }
        // If the computation was disposed during the wait, schedule() sees the tripped token and
        // stops instead of starting the timer.
        if (healed)
            self->stop();
        else
            self->schedule();
    }

    ClockTimer m_timer;
    CancelToken m_alive;
    Step m_step;
    // Attempts scheduled so far; raised before the timer starts, so it also sets the next delay.
    int m_attempts = 0;
    // Deliberate self-reference that keeps the schedule alive between timer calls; reset in
    // stop().
    std::shared_ptr<AdultIdsHeal> m_self;
    CancelToken::Registration m_cancelled;
};

// A token that trips when this build of the holder is disposed or superseded.
CancelToken aliveToken(const Ref &ref)
{
    auto source = std::make_shared<CancelSource>();
    ref.onDispose([source] { source->cancel(); });
    return source->token();
}

// What one collection of the active playlist holds between its retries.
struct ActiveIdsWork
{
    std::shared_ptr<ContentRepository> repo;
    // Ids from the lists that succeeded; a retry adds to them and does not ask for those lists
    // again.
    QSet<QString> ids;
    // Lists still to be fetched; empty means the collection is complete.
    QList<CategoryList> failed;
};

// Fetches the lists one after another. One that throws is noted in failed and the rest still run,
// so the caller gets a partial set rather than an exception.
QCoro::Task<void> collectActive(std::shared_ptr<ActiveIdsWork> work, QList<CategoryList> lists)
{
    for (const CategoryList which : lists) {
        try {
            auto fetch = categoriesOf(*work->repo, which);
            const QList<Category> categories = co_await std::move(fetch);
            addAdultIds(categories, work->ids);
        } catch (...) {
            work->failed.append(which);
        }
    }
}

// Collects the failed lists again; watchers hear of the set when it grew or shrank.
QCoro::Task<bool> refetchActive(std::shared_ptr<ActiveIdsWork> work, StreamSink<QSet<QString>> sink, CancelToken alive)
{
    // Since ids are only added, an unchanged size means that nothing new was found and watchers
    // need no update.
    const qsizetype before = work->ids.size();
    // Emptied before collecting, because collectActive appends what fails again. Otherwise the old
    // entries would remain and the work would never count as healed.
    const QList<CategoryList> again = std::exchange(work->failed, {});
    auto refetch = collectActive(work, again);
    co_await std::move(refetch);
    if (!alive.isCancelled() && sink.isCurrent() && work->ids.size() != before)
        sink.add(work->ids);
    // Healing depends on the lists having been fetched, not on new ids: a retry that finds no
    // adult category still ends the schedule.
    co_return work->failed.isEmpty();
}

QCoro::Task<QSet<QString>> buildActiveIds(Ref ref)
{
    const AsyncValue<std::shared_ptr<ContentRepository>> repo = ref.watch(contentRepoForActivePlaylistProvider);
    Clock *clock = ref.watch(adultClockProvider);
    // No repository yet gives an empty set, not an error. The watch above rebuilds this when the
    // repository arrives.
    if (repo.isLoading() || !repo.valueOrNull() || !*repo.valueOrNull())
        co_return QSet<QString>();
    const CancelToken alive = aliveToken(ref);
    auto work = std::make_shared<ActiveIdsWork>();
    work->repo = *repo.valueOrNull();
    auto first = collectActive(work, QList<CategoryList>(kAllLists.begin(), kAllLists.end()));
    co_await std::move(first);
    // The partial set is returned at once, and the retries deliver the rest through the sink.
    if (!work->failed.isEmpty() && !alive.isCancelled()) {
        const StreamSink<QSet<QString>> sink(ref);
        AdultIdsHeal::start(*clock, alive, [work, sink, alive] { return refetchActive(work, sink, alive); });
    }
    // A separate value, because the retries go on inserting into work->ids.
    co_return QSet<QString>(work->ids);
}

// The data of an asynchronous holder, awaited while it is still loading; watched either way, so
// a later change (a healed set) rebuilds the caller.
template<typename T>
QCoro::Task<T> watchSettled(Ref ref, AsyncProvider<T> holder)
{
    const AsyncValue<T> now = ref.watch(holder);
    // A value that is being reloaded is not taken; the caller waits for the new one.
    if (now.hasValue() && !now.isLoading())
        co_return T(*now.valueOrNull());
    auto pending = ref.read(holder.future());
    T value = co_await std::move(pending);
    co_return value;
}

// The list limit applies to each list by itself, so one read of a playlist can take up to 10 + 3 *
// 20 = 70 s.
constexpr std::chrono::milliseconds kAdultRepoWait = 10s;
constexpr std::chrono::milliseconds kListWait = 20s;

// Tells three results apart: ids set means success, even if the set is empty; noRepository means
// there is nothing to ask; neither means a failure worth retrying.
struct PlaylistIdsRead
{
    std::optional<QSet<QString>> ids;
    bool noRepository = false;
};

// All or nothing, unlike collectActive: if one list fails or times out, the ids of the earlier
// lists are dropped and the whole read counts as failed. It does not throw for such failures.
QCoro::Task<PlaylistIdsRead> readPlaylistIds(Ref ref, QString playlistId, Clock *clock)
{
    try {
        auto waiting = ref.read(contentRepoForPlaylistProvider(playlistId).future(), kAdultRepoWait, *clock);
        const std::shared_ptr<ContentRepository> repo = co_await std::move(waiting);
        if (!repo)
            co_return PlaylistIdsRead{std::nullopt, true};
        QSet<QString> ids;
        for (const CategoryList which : kAllLists) {
            auto fetch = withTimeout(categoriesOf(*repo, which), kListWait, *clock);
            const QList<Category> categories = co_await std::move(fetch);
            addAdultIds(categories, ids);
        }
        co_return PlaylistIdsRead{std::move(ids), false};
    } catch (...) {
        co_return PlaylistIdsRead{};
    }
}

// A read that fails keeps the schedule going; the first set ends it and replaces the value.
QCoro::Task<bool> rereadPlaylist(Ref ref, QString playlistId, Clock *clock, StreamSink<std::optional<QSet<QString>>> sink,
                                 CancelToken alive)
{
    // A missing repository also leaves ids unset, so during retries it counts as one more failed
    // attempt.
    auto again = readPlaylistIds(ref, playlistId, clock);
    const PlaylistIdsRead read = co_await std::move(again);
    if (!read.ids)
        co_return false;
    if (!alive.isCancelled() && sink.isCurrent())
        sink.add(read.ids);
    // Ends the schedule even when the sink is no longer current, since there is then nobody to
    // update.
    co_return true;
}

QCoro::Task<std::optional<QSet<QString>>> buildPlaylistIds(Ref ref, QString playlistId)
{
    const AsyncValue<std::optional<Playlist>> active = ref.watch(activePlaylistProvider);
    Clock *clock = ref.watch(adultClockProvider);
    // The active playlist borrows the set that adultCategoryIdsProvider collects, so its lists are
    // not fetched twice and its retries serve both. This path always yields a set.
    if (!playlistId.isEmpty() && activePlaylistIdOf(active) == playlistId) {
        auto ids = watchSettled(ref, adultCategoryIdsProvider);
        const QSet<QString> value = co_await std::move(ids);
        co_return std::optional<QSet<QString>>(value);
    }
    // Watched so that a new repository for the playlist recomputes the set.
    (void)ref.watch(contentRepoForPlaylistProvider(playlistId));
    const CancelToken alive = aliveToken(ref);
    auto first = readPlaylistIds(ref, playlistId, clock);
    const PlaylistIdsRead read = co_await std::move(first);
    // A first read that found no repository starts no retries; the watch above recomputes when one
    // appears.
    if (!read.ids && !read.noRepository && !alive.isCancelled()) {
        const StreamSink<std::optional<QSet<QString>>> sink(ref);
        AdultIdsHeal::start(*clock, alive, [ref, playlistId, clock, sink, alive] { return rereadPlaylist(ref, playlistId, clock, sink, alive); });
    }
    // No value means the ids are unknown, whereas an empty set means no adult category was found.
    // Callers have to keep the two apart.
    co_return std::optional<QSet<QString>>(read.ids);
}

QCoro::Task<std::optional<QSet<QString>>> buildVodIds(Ref ref, QString playlistId)
{
    Clock *clock = ref.watch(adultClockProvider);
    const CancelToken alive = aliveToken(ref);
    std::shared_ptr<ContentRepository> repo;
    try {
        auto waiting = ref.read(contentRepoForPlaylistProvider(playlistId).future(), kAdultRepoWait, *clock);
        repo = co_await std::move(waiting);
    } catch (...) {
        repo.reset();
    }
    // A playlist with an M3U repository gets no id set. The cast of a null pointer gives null, so
    // a wait that failed goes on to the playlist's set below. A disposed build stops here, before
    // it watches anything more.
    if (alive.isCancelled() || dynamic_cast<M3uContentRepository *>(repo.get()))
        co_return std::nullopt;
    auto ids = watchSettled(ref, adultCategoryIdsForPlaylistProvider(playlistId));
    std::optional<QSet<QString>> value = co_await std::move(ids);
    co_return value;
}

QCoro::Task<QSet<QString>> buildHighResIds(Ref ref)
{
    // Devices with enough memory get an empty set without a category request.
    if (!DeviceTier::isLowRam())
        co_return QSet<QString>();
    const AsyncValue<std::shared_ptr<ContentRepository>> repo = ref.watch(contentRepoForActivePlaylistProvider);
    if (repo.isLoading() || !repo.valueOrNull() || !*repo.valueOrNull())
        co_return QSet<QString>();
    const std::shared_ptr<ContentRepository> source = *repo.valueOrNull();
    QSet<QString> ids;
    // Live categories are left out. The two lists are fetched independently, so a failure of one
    // keeps the ids of the other.
    for (const CategoryList which : {CategoryList::vod, CategoryList::series}) {
        try {
            auto fetch = categoriesOf(*source, which);
            const QList<Category> categories = co_await std::move(fetch);
            for (const Category &category : categories)
                if (looksHighRes(category.categoryName()))
                    ids.insert(category.categoryId());
        } catch (...) {
            // An incomplete set only lets a few more heavy titles through.
        }
    }
    co_return ids;
}

// Which profile the unlock belongs to; empty while locked.
const SettableProvider<QString> adultUnlockedProfileProvider =
    SettableProvider<QString>(QString()).named("adultUnlockedProfileProvider");

// Kept alive from the first unlock on, whether or not a view watches: a change of the current
// profile locks again, so switching back later does not find the other profile's unlock.
const Provider<bool> adultUnlockOwnerProvider = Provider<bool>([](Ref &ref) {
    // Listening to the selected id means that other changes to the profile do not lock. The first
    // call has no previous id and is not a switch.
    ref.listen(currentProfileProvider.select(currentProfileIdOf), [ref](const QString *previous, const QString &next) {
        if (previous && *previous != next && !ref.read(adultUnlockedProfileProvider).isEmpty()) {
            ref.set(adultUnlockedAtProvider, std::optional<QDateTime>());
            ref.set(adultUnlockedProfileProvider, QString());
        }
    });
    return true;
}).named("adultUnlockOwnerProvider");

} // namespace

// Accepts a leading "[x]" or "(x)" in either case, or the upper-case filing tag. "[X] Night" is
// adult, while "xxx night" is not by this test.
bool isAdultItemTitle(const QString &title)
{
    // Read without copying: lists of tens of thousands of titles pass through here.
    QStringView head(title);
    // Skips leading white space on the view, so the title is not copied.
    while (!head.isEmpty() && head.front().isSpace())
        head = head.sliced(1);
    if (head.startsWith(QLatin1String("[x]"), Qt::CaseInsensitive) || head.startsWith(QLatin1String("(x)"), Qt::CaseInsensitive))
        return true;
    // The filing mark holds an upper-case XXX; titles without one skip the pattern.
    return title.contains(QLatin1String("XXX")) && adultFilingTag().match(title).hasMatch();
}

// Adds the word list to the tag test. "Young Adult" is caught, but "Adulthood" is not, because a
// letter follows the word.
bool isAdultTitleStrict(const QString &title)
{
    if (isAdultItemTitle(title))
        return true;
    const QString lowered = title.toLower();
    for (const AdultWord &w : adultWords()) {
        // A whole word is also a substring: the pattern runs only where the word occurs.
        if (lowered.contains(w.word) && (!w.wholeWord || w.wholeWord->match(lowered).hasMatch()))
            return true;
    }
    return false;
}

bool isAdultCategoryName(const QString &name)
{
    return !name.isEmpty() && containsAdultWord(name.toLower());
}

// Judges one stored row, where any single sign is enough. A missing title is tested as an empty
// one, which carries no mark. Nothing falls open here, as there is no list to measure.
bool isAdultRow(const QSet<QString> &adultCategoryIds, const std::optional<QString> &categoryId, bool storedAdult,
                const std::optional<QString> &title)
{
    return storedAdult || isAdultItemTitle(title.value_or(QString())) || excludedByCategory(categoryId, adultCategoryIds);
}

QList<LiveChannel> filterAdultChannels(const QList<LiveChannel> &channels, AdultVisibility visibility,
                                       const QSet<QString> &adultCategoryIds, bool strict)
{
    const auto marked = [strict](const LiveChannel &channel) {
        // Strict lists also test the channel's own name with the loose category rule, so "Sexy TV"
        // is dropped for a kid profile even without a flag, tag or adult category.
        return channel.isAdult() || hasFilingTag(channel) || (strict && isAdultCategoryName(channel.name()));
    };
    return filterAdultItems(channels, visibility, adultCategoryIds, fallOpenFor(strict), marked, "channels");
}

// Goes by name alone and has no fall-open, so a provider's adult categories stay out even when
// most of the list goes.
QList<Category> filterAdultCategories(const QList<Category> &categories, AdultVisibility visibility)
{
    if (visibility != AdultVisibility::hidden)
        return categories;
    QList<Category> kept;
    kept.reserve(categories.size());
    for (const Category &category : categories)
        if (!isAdultCategoryName(category.categoryName()))
            kept.append(category);
    return kept;
}

// Strict overrides whatever the caller asked for.
FallOpen fallOpenFor(bool strict, FallOpen wanted)
{
    return strict ? FallOpen::never : wanted;
}

QList<Movie> filterAdultMovies(const QList<Movie> &movies, AdultVisibility visibility, const QSet<QString> &adultCategoryIds,
                               FallOpen fallOpen)
{
    return filterAdultItems(movies, visibility, adultCategoryIds, fallOpen, &hasFilingTag<Movie>, "films");
}

QList<Series> filterAdultSeries(const QList<Series> &series, AdultVisibility visibility, const QSet<QString> &adultCategoryIds,
                                FallOpen fallOpen)
{
    return filterAdultItems(series, visibility, adultCategoryIds, fallOpen, &hasFilingTag<Series>, "series");
}

const SettableProvider<std::optional<QDateTime>> adultUnlockedAtProvider =
    SettableProvider<std::optional<QDateTime>>(std::optional<QDateTime>()).named("adultUnlockedAtProvider");

// Only records the unlock; entering the PIN is up to the caller. The returned time is the one
// stored.
QDateTime markAdultUnlocked(ProviderContainer &ref)
{
    const QDateTime now = ref.read(adultClockProvider)->now();
    // This read starts the listener that locks again on a profile switch, so it has to happen
    // before the unlock is recorded.
    ref.read(adultUnlockOwnerProvider);
    // Coming from the locked state, the owner alone unlocks nothing; content becomes visible once
    // the time below is set too.
    ref.set(adultUnlockedProfileProvider, currentProfileIdOf(ref.read(currentProfileProvider)));
    ref.set(adultUnlockedAtProvider, std::optional<QDateTime>(now));
    return now;
}

// Clearing either value is enough to hide, so no state between the two writes shows adult content.
// Calling it while locked changes nothing.
void lockAdult(ProviderContainer &ref)
{
    ref.set(adultUnlockedAtProvider, std::optional<QDateTime>());
    ref.set(adultUnlockedProfileProvider, QString());
}

const Provider<AdultVisibility> adultVisibilityProvider = Provider<AdultVisibility>([](Ref &ref) {
    const AsyncValue<std::optional<Profile>> profile = ref.watch(currentProfileProvider);
    const bool unlocked = ref.watch(adultUnlockedAtProvider).has_value();
    const QString owner = ref.watch(adultUnlockedProfileProvider);
    const auto *current = profile.valueOrNull();
    // Hidden is the answer for every doubtful case: no profile loaded, a kid profile, no unlock,
    // or an unlock that belongs to another profile. The time only has to be present; its age is
    // not checked.
    if (!current || !*current || (*current)->isKid || !unlocked || owner != (*current)->id)
        return AdultVisibility::hidden;
    return AdultVisibility::visible;
}).named("adultVisibilityProvider");

// False while no profile is known. Adult items are still hidden then, but by the ordinary rules,
// which may fall open.
const Provider<bool> adultStrictProvider = Provider<bool>([](Ref &ref) {
    const AsyncValue<std::optional<Profile>> profile = ref.watch(currentProfileProvider);
    const auto *current = profile.valueOrNull();
    return current && *current && (*current)->isKid;
}).named("adultStrictProvider");

const AsyncProvider<QSet<QString>> adultCategoryIdsProvider =
    AsyncProvider<QSet<QString>>([](Ref ref) { return buildActiveIds(std::move(ref)); }).named("adultCategoryIdsProvider");
// When the last watcher leaves, the entry is disposed; that trips its token and ends retries still
// scheduled for the playlist.
const Family<QString, AsyncProvider<std::optional<QSet<QString>>>> adultCategoryIdsForPlaylistProvider =
    Family<QString, AsyncProvider<std::optional<QSet<QString>>>>([](Ref ref, QString playlistId) {
        return buildPlaylistIds(std::move(ref), std::move(playlistId));
    }).autoDispose().named("adultCategoryIdsForPlaylistProvider");
const Family<QString, AsyncProvider<std::optional<QSet<QString>>>> adultVodCategoryIdsForPlaylistProvider =
    Family<QString, AsyncProvider<std::optional<QSet<QString>>>>([](Ref ref, QString playlistId) {
        return buildVodIds(std::move(ref), std::move(playlistId));
    }).autoDispose().named("adultVodCategoryIdsForPlaylistProvider");
const AsyncProvider<QSet<QString>> highResCategoryIdsProvider =
    AsyncProvider<QSet<QString>>([](Ref ref) { return buildHighResIds(std::move(ref)); }).named("highResCategoryIdsProvider");

} // namespace zv
