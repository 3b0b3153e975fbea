/*
 * Finds other entries of the same film or series within one playlist, such as a 4K or
 * another-language copy, and ranks them. One distinctive word of the title queries the search
 * index; each row found is decoded, compared by its normalized spellings, and filtered by adult,
 * hidden and high-resolution rules before the sort. The category id sets have to be known before
 * rows are judged, and an unknown set ends the search with an empty list. otherVersionsOf wraps
 * the whole search and turns failures into an empty list as well. The log counter and the log sink
 * are shared by all searches.
 */
#include "state/catalog/other_versions.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/shell/device_tier.h"
#include "core/text/ecma_text.h"
#include "core/text/high_res_rules.h"
#include "core/text/title_brand.h"
#include "core/text/title_match.h"
#include "data/database/app_database.h"
#include "data/repositories/content_repository.h"
#include "state/active_content.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"
#include "state/search/search_answering.h"
#include "state/search/search_kind.h"
#include "state/state_spine.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <initializer_list>

Q_LOGGING_CATEGORY(lcOtherVersions, "zv.detail.versions")

namespace zv {

namespace {

using namespace std::chrono_literals;

constexpr int kProbeRowLimit = 300;
constexpr int kMostVersions = 25;
// Measured from just before the index query, so a slow query leaves less time for walking the
// rows.
constexpr std::chrono::microseconds kWalkBudget = 3s;
// The walk hands control back to the event loop after this many rows, so that a long result does
// not block it.
constexpr int kRowsPerYield = 50;
constexpr std::chrono::milliseconds kIdsWait = 10s;
constexpr double kSlowProbeMs = 50.0;
constexpr int kProbesAlwaysLogged = 6;

// Probes logged in this run: the first few are always logged, later ones only when slow.
int g_loggedProbes = 0;
// Optional second receiver of the log lines; versionsLog skips it while it is empty.
OtherVersionsLogSink g_logSink;

// Words must be given in lower case, as the lookups use lower-cased text.
QSet<QString> versionWordSet(std::initializer_list<const char *> words)
{
    QSet<QString> set;
    set.reserve(qsizetype(words.size()));
    for (const char *word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

// Words that say nothing about which title it is.
const QSet<QString> &noiseWords()
{
    // Used in two places: versionProbeTerm passes over these words, and versionCore cuts one off
    // the end of a key. versionCore tries endings of at most five characters, so a longer word
    // added here would affect the probe only.
    static const QSet<QString> words = versionWordSet({
        "fhd", "uhd", "hd",   "sd",   "hq",  "lq",  "4k",   "8k",   "3d",  "imax", "hevc", "h264", "h265", "x264", "x265",
        "1080", "720", "576", "480",  "cam", "ts",  "hdts", "hdcam", "web", "dvd",  "raw",  "bk",   "bkp",  "alt",  "vip",
        "ppv", "new", "top",  "multi", "dub", "sub", "vo",   "vf",   "vost", "en",  "eng",  "us",   "uk",   "fr",   "fra",
        "de",  "ger", "es",   "esp",  "it",  "ita", "pt",   "por",  "br",  "nl",   "se",   "no",   "dk",   "fi",   "pl",
        "ro",  "gr",  "tr",   "ru",   "rus", "ar",  "ara",  "jp",   "kr",  "cn",   "in",   "lat",
    });
    return words;
}

// Words that are long enough to probe with but common to many titles.
const QSet<QString> &stopWords()
{
    // These only lose ties: a stop word that is longer than every other usable word of the title
    // is still the probe.
    static const QSet<QString> words = versionWordSet({
        "the", "and", "for",  "from", "with",  "into", "onto", "over", "under", "upon", "till",
        "you", "your", "this", "that", "what", "when", "where", "who",  "how",   "are",  "was",
        "not", "all", "out",  "off",  "our",   "his",  "her",  "its",  "about", "after", "before",
    });
    return words;
}

const ecma::Pattern &firstYearParens()
{
    static const ecma::Pattern p(uR"(\((19|20)\d{2}\))", u"(");
    return p;
}

const ecma::Pattern &probeTokenBreak()
{
    static const ecma::Pattern p(uR"([^a-z0-9]+)");
    return p;
}

const ecma::Pattern &bareYearToken()
{
    // Anchored at both ends, so only a token that is a year and nothing else matches: "2012" does,
    // "20121" does not.
    static const ecma::Pattern p(uR"(^(19|20)\d{2}$)");
    return p;
}

// A streaming-service label such as "4K-NF" or "D+" in front of the title: group 1 is the
// label, group 2 its first part.
const ecma::Pattern &stackedLabel()
{
    // "4K-NF - Title" gives "4K-NF" and "4K"; "D+ | Title" gives "D+" and "D". A plain "EN -
    // Title" does not match, as a plus or a hyphenated second part is required. A title such as
    // "X-MEN - ..." has the same form, which is why isProviderLabel is asked as well.
    static const ecma::Pattern p(uR"(^\s*(([A-Z0-9]{1,4})(?:\+|-[A-Z0-9]{1,5}\+?))\s*[-:|]\s+)");
    return p;
}

// A year standing alone at the end of a title.
const ecma::Pattern &bareTailYear()
{
    static const ecma::Pattern p(uR"((?:^|\s)((?:19|20)\d{2})\s*$)");
    return p;
}

// The whole trimmed text must be a number: " 2012 " gives 2012, while "2012-05-01" gives none.
std::optional<int> wholeNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = ecma::trim(*text).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Adds the title as a comparison key, and a second key with "and" when it contains "&", so that
// "Tom & Jerry" can meet "Tom and Jerry".
void appendSpellings(QList<KeyYear> &out, const QString &text, std::optional<int> year)
{
    QStringList variants{text};
    if (text.contains(u'&')) {
        QString spelled = text;
        variants.append(spelled.replace(u'&', QStringLiteral(" and ")));
    }
    for (const QString &variant : std::as_const(variants)) {
        // A key of one character or none would match too many titles and is dropped.
        const KeyYear spelling{versionCore(yearlessTitleKey(variant)), year};
        if (spelling.key.size() > 1 && !out.contains(spelling))
            out.append(spelling);
    }
}

void versionsLog(const QString &line)
{
    qCInfo(lcOtherVersions).noquote() << line;
    if (g_logSink)
        g_logSink(line);
}

TitleVersion versionFrom(const QString &id, const QString &name, const std::optional<QString> &yearText,
                         const std::optional<QString> &categoryId, const std::optional<QString> &art)
{
    TitleVersion version;
    version.id = id;
    version.name = name;
    // A year written in the name goes before the year field, which is often text and is used only
    // when it is a whole number.
    version.year = yearOfTitle(name);
    if (!version.year)
        version.year = wholeNumber(yearText);
    version.categoryId = categoryId;
    version.is4k = looksHighRes(name);
    version.isCam = hasQualityTagWord(name);
    const QString artText = art ? ecma::trim(*art) : QString();
    version.hasArt = !artText.isEmpty();
    if (version.hasArt)
        version.artUrl = artText;
    // Comes after the year is settled, because the label can fall back to it.
    version.label = versionLabel(name, version.year);
    return version;
}

// A row of the index as a version, or none when it does not decode.
std::optional<TitleVersion> versionOfRow(const QString &summaryJson, bool series, const QString &playlistId)
{
    // Malformed JSON gives a null document, which is not an object, so such a row yields none
    // instead of throwing here.
    const QJsonDocument document = QJsonDocument::fromJson(summaryJson.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    if (series)
        return titleVersionOf(Series::fromJson(document.object()).withPlaylist(playlistId));
    return titleVersionOf(Movie::fromStream(document.object()).withPlaylist(playlistId));
}

// No value means the ids could not be learned in time, which differs from an empty set, meaning
// that no category is adult. findOtherVersions depends on this difference.
QCoro::Task<std::optional<QSet<QString>>> adultIdsOfActiveLine(Ref ref, Clock *clock)
{
    try {
        auto waiting = withTimeout(ref.watch(adultCategoryIdsProvider.future()), kIdsWait, *clock);
        const QSet<QString> ids = co_await std::move(waiting);
        co_return std::optional<QSet<QString>>(ids);
    } catch (...) {
        co_return std::nullopt;
    }
}

// For a playlist that is not the active one, the ids are worked out here from the category names.
// Film and series categories share one set.
QCoro::Task<std::optional<QSet<QString>>> adultIdsOfOtherLine(Ref ref, QString playlistId, Clock *clock)
{
    try {
        auto waiting = withTimeout(ref.watch(contentRepoForPlaylistProvider(playlistId).future()), kIdsWait, *clock);
        const std::shared_ptr<ContentRepository> repo = co_await std::move(waiting);
        if (!repo)
            co_return std::nullopt;
        QSet<QString> ids;
        auto films = repo->vodCategories();
        const QList<Category> filmCategories = co_await std::move(films);
        auto shows = repo->seriesCategories();
        const QList<Category> seriesCategories = co_await std::move(shows);
        for (const QList<Category> *list : {&filmCategories, &seriesCategories})
            for (const Category &category : *list)
                if (isAdultCategoryName(category.categoryName()))
                    ids.insert(category.categoryId());
        co_return std::optional<QSet<QString>>(std::move(ids));
    } catch (...) {
        co_return std::nullopt;
    }
}

QString activeLineIdNow(const Ref &ref)
{
    return activePlaylistIdOf(ref.read(activePlaylistProvider));
}

QCoro::Task<QString> activeLineId(Ref ref)
{
    // While the active playlist is still loading, its id cannot be compared yet, so the playlist
    // listing is awaited first.
    if (!ref.read(activePlaylistProvider).isLoading())
        co_return activeLineIdNow(ref);
    try {
        auto listing = ref.read(playlistsProvider.future());
        // A failure here is ignored: the id is read once more, and if it does not equal the wanted
        // playlist, adultIdsFor goes through that playlist's own repository.
        co_await std::move(listing);
    } catch (...) {
    }
    co_return activeLineIdNow(ref);
}

// Works from cheap checks to costly ones: title and index first, then the category sets, then the
// query and the walk. It may throw; otherVersionsOf catches that.
QCoro::Task<QList<TitleVersion>> findOtherVersions(Ref ref, OtherVersionsKey key)
{
    const QString playlistId = ecma::trim(key.playlistId);
    if (playlistId.isEmpty())
        co_return QList<TitleVersion>{};
    const QString probe = versionProbeTerm(key.title);
    if (probe.isEmpty())
        co_return QList<TitleVersion>{};
    const SearchKind kind = key.series ? SearchKind::series : SearchKind::movie;

    // Watched, so that hiding or showing a category recomputes the list.
    const QString &hiddenKey = key.series ? hiddenSeriesCategoriesKey : hiddenVodCategoriesKey;
    // The watch is made before the first suspension and the result awaited further down, so the
    // early returns in between still leave the list dependent on the hidden categories.
    auto hiddenPending = hiddenOrNone(ref.watch(hiddenByPlaylistProvider(hiddenKey).future()));

    const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
    auto checking = db->searchIndexHasRows(playlistId);
    const bool hasRows = co_await std::move(checking);
    if (!hasRows) {
        // Asks for the index to be built but does not wait for it; this call answers with an empty
        // list.
        ref.read(searchIndexEnsureProvider)(playlistId);
        co_return QList<TitleVersion>{};
    }

    auto adultPending = adultIdsFor(ref, playlistId);
    const std::optional<QSet<QString>> adultIds = co_await std::move(adultPending);
    // Without the adult ids a row cannot be judged by its category, so no versions are offered at
    // all.
    if (!adultIds)
        co_return QList<TitleVersion>{};
    auto highResPending = highResIdsFor(ref);
    const std::optional<QSet<QString>> highResIds = co_await std::move(highResPending);
    if (!highResIds)
        co_return QList<TitleVersion>{};
    const HiddenByPlaylist hidden = co_await std::move(hiddenPending);
    // A reference into hidden, which must therefore live as long as the walk below.
    const QSet<QString> &hiddenHere = hidden.forPlaylist(playlistId);

    const QList<KeyYear> wanted = versionSpellings(key.title, key.year);
    if (wanted.isEmpty())
        co_return QList<TitleVersion>{};
    const std::optional<QString> wantedLanguage = languageTagOf(key.title);
    std::optional<int> wantedYear = yearOfTitle(key.title);
    if (!wantedYear)
        wantedYear = wholeNumber(key.year);
    const bool lowRam = ref.read(otherVersionsLowRamProvider);

    Clock *clock = ref.read(otherVersionsClockProvider);
    // Start of both the query timing and the walk budget.
    const std::int64_t started = clock->monotonicMicros();
    auto querying = db->searchIndexQuery(playlistId, static_cast<int>(kind), probe, {}, kProbeRowLimit);
    const QStringList rows = co_await std::move(querying);
    const double sqlMs = double(clock->monotonicMicros() - started) / 1000.0;

    const QString term = QStringLiteral("term=\"") + probe + QStringLiteral("\" kind=") + QString::number(int(kind));
    // The counter rises only when a line is written, so n numbers the logged probes and not all
    // probes.
    if (sqlMs >= kSlowProbeMs || g_loggedProbes < kProbesAlwaysLogged) {
        ++g_loggedProbes;
        versionsLog(QStringLiteral("PROBECOST sql=%1ms n=%2 rows=%3 ")
                        .arg(QString::number(sqlMs, 'f', 1))
                        .arg(g_loggedProbes)
                        .arg(rows.size())
                    + term);
    }
    // A full result means that further matching rows may have been left out.
    if (rows.size() >= kProbeRowLimit)
        versionsLog(QStringLiteral("PROBECUT rows=%1 ").arg(rows.size()) + term);

    QList<TitleVersion> answer;
    // Starts with the title's own id, so the entry being shown is not listed as its own other
    // version.
    QSet<QString> seen{key.id};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The limit applies before sorting: the list holds the first 25 matches in index order,
        // ranked afterwards.
        if (answer.size() >= kMostVersions || clock->monotonicMicros() - started > kWalkBudget.count())
            break;
        // Pauses before rows 50, 100 and so on. The provider may have been recomputed or dropped
        // during the pause, so the walk stops when this ref is no longer current.
        if (i > 0 && i % kRowsPerYield == 0) {
            auto yielding = timerWait(0ms);
            co_await std::move(yielding);
            if (!ref.isCurrent())
                co_return QList<TitleVersion>{};
        }
        try {
            std::optional<TitleVersion> version = versionOfRow(rows.at(i), key.series, playlistId);
            if (!version || version->id.isEmpty() || seen.contains(version->id))
                continue;
            // versionOfRow fills exactly one of series and movie, according to key.series, so the
            // other branch can be dereferenced.
            const std::optional<QString> yearText = version->series ? version->series->year() : version->movie->year();
            if (!isSameTitleVersion(versionSpellings(version->name, yearText), wanted))
                continue;
            const QString category = version->categoryId.value_or(QString());
            // A row without a category can be excluded only by its title.
            if (isAdultItemTitle(version->name) || (!category.isEmpty() && adultIds->contains(category))
                || (!category.isEmpty() && hiddenHere.contains(category)))
                continue;
            // On a low-memory device, high-resolution entries are left out. The name decides
            // first; a high-resolution category counts only if the name does not clearly say
            // otherwise.
            if (lowRam
                && (looksHighRes(version->name)
                    || (!category.isEmpty() && highResIds->contains(category) && !looksDefinitelyNotHighRes(version->name))))
                continue;
            // Only accepted ids are remembered, so a second row with the id of a rejected one is
            // still examined.
            seen.insert(version->id);
            version->orderFound = int(answer.size());
            answer.append(std::move(*version));
        } catch (...) {
            // A row that does not decode or compare is passed over.
        }
    }

    if (answer.isEmpty()) {
        auto completing = ref.read(searchIndexCompleteEverProvider)(db, playlistId);
        // An empty answer may only mean that the index was never finished, so in that case its
        // completion is requested.
        const bool completeEver = co_await std::move(completing);
        if (!completeEver)
            ref.read(searchIndexEnsureProvider)(playlistId);
        co_return QList<TitleVersion>{};
    }

    // Stable, so versions with equal points keep the order in which the index gave them.
    std::stable_sort(answer.begin(), answer.end(), [&](const TitleVersion &a, const TitleVersion &b) {
        return rankVersion(a, wantedLanguage, wantedYear) > rankVersion(b, wantedLanguage, wantedYear);
    });
    co_return answer;
}

} // namespace

// The presence of the year is hashed separately, so that an absent year and an empty one give
// different input.
size_t qHash(const OtherVersionsKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.id, key.playlistId, key.series, key.title, key.year.value_or(QString()), key.year.has_value());
}

QString KeyYear::toString() const
{
    return QStringLiteral("KeyYear(") + key + QStringLiteral(", ") + (year ? QString::number(*year) : QStringLiteral("null"))
           + u')';
}

const Provider<Clock *> otherVersionsClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("otherVersionsClockProvider");

const Provider<bool> otherVersionsLowRamProvider =
    Provider<bool>([](Ref &) { return DeviceTier::isLowRam(); }).named("otherVersionsLowRamProvider");

const Family<OtherVersionsKey, AsyncProvider<QList<TitleVersion>>> otherVersionsProvider =
    Family<OtherVersionsKey, AsyncProvider<QList<TitleVersion>>>([](Ref ref, OtherVersionsKey key) {
        return otherVersionsOf(std::move(ref), std::move(key));
    })
        .autoDispose()
        .named("otherVersionsProvider");

// A failure looks the same to the caller as a title without other versions.
QCoro::Task<QList<TitleVersion>> otherVersionsOf(Ref ref, OtherVersionsKey key)
{
    try {
        auto finding = findOtherVersions(ref, std::move(key));
        QList<TitleVersion> found = co_await std::move(finding);
        co_return found;
    } catch (...) {
        co_return QList<TitleVersion>{};
    }
}

TitleVersion titleVersionOf(const Movie &movie)
{
    TitleVersion version = versionFrom(movie.streamId(), movie.name(), movie.year(), movie.categoryId(), movie.streamIcon());
    version.movie = movie;
    return version;
}

TitleVersion titleVersionOf(const Series &series)
{
    TitleVersion version = versionFrom(series.seriesId(), series.name(), series.year(), series.categoryId(), series.cover());
    version.series = series;
    return version;
}

// Picks the longest word that is neither noise nor a bare year, as a long word narrows the index
// query most. An empty result means that no search is made.
QString versionProbeTerm(const QString &title)
{
    const QString cleaned = ecma::toLower(firstYearParens().replaceFirst(plainSearchTitle(title), u" "));
    const QStringList tokens = probeTokenBreak().replaceAll(cleaned, u" ").split(u' ', Qt::SkipEmptyParts);

    QString best;
    for (const QString &token : std::as_const(tokens)) {
        if (noiseWords().contains(token) || bareYearToken().test(token))
            continue;
        // On equal length the earlier word stays, unless it is a stop word and the new one is not:
        // with "where" and "night", "night" replaces "where".
        if (token.size() > best.size() || (token.size() == best.size() && stopWords().contains(best) && !stopWords().contains(token)))
            best = token;
    }
    // A title made only of noise words or years, such as "2012", still needs a probe, so here its
    // longest token is taken whatever it is.
    if (best.isEmpty()) {
        for (const QString &token : std::as_const(tokens))
            if (token.size() > best.size())
                best = token;
    }
    // A probe under three characters would hit too many rows, so a title like "Up" has none.
    return best.size() >= 3 ? best : QString();
}

// Returns every key and year under which a title may be known; two titles are the same if any pair
// of their spellings agrees. The result may be empty.
QList<KeyYear> versionSpellings(const QString &title, const std::optional<QString> &year, std::optional<int> nowYear)
{
    // Allows for announced titles: with nowYear 2024, a given year of 2026 is kept and 2027 is
    // discarded.
    const int latest = nowYear.value_or(QDate::currentDate().year()) + 2;
    std::optional<int> given = wholeNumber(year);
    if (given && (*given < 1900 || *given > latest))
        given.reset();

    QList<KeyYear> out;
    const std::optional<int> own = yearOfTitle(title);
    appendSpellings(out, title, own ? own : given);

    // A trailing number may be the year or part of the title, so both readings are kept: "Solaris
    // 1972" also adds "Solaris" with the year 1972. The text in front must give a key of at least
    // three characters, so "2012" alone is not emptied.
    if (!own) {
        const QString plain = plainSearchTitle(title);
        const QRegularExpressionMatch tail = bareTailYear().match(ecma::codeUnits(plain));
        if (tail.hasMatch()) {
            const int tailYear = tail.captured(1).toInt();
            const QString before = ecma::trim(plain.left(tail.capturedStart(1)));
            if (tailYear >= 1900 && tailYear <= latest && yearlessTitleKey(before).size() > 2)
                appendSpellings(out, before, tailYear);
        }
    }

    const QRegularExpressionMatch label = stackedLabel().match(ecma::codeUnits(title));
    if (label.hasMatch() && isProviderLabel(label)) {
        // Reads the title again with the service label replaced by an English tag, so "4K-NF -
        // Title" is also compared as "EN - Title". The recursion ends after one level, because "EN
        // - " does not fit stackedLabel.
        const QList<KeyYear> english =
            versionSpellings(QStringLiteral("EN - ") + title.sliced(label.capturedEnd()), year, nowYear);
        for (const KeyYear &spelling : english)
            if (!out.contains(spelling))
                out.append(spelling);
    }
    return out;
}

// Cuts at most one noise word, the shortest that fits, and leaves at least three characters:
// "matrix4k" becomes "matrix". Endings that merely look like noise go too, so "frozen" becomes
// "froz". A core is thus fit only for comparison with other cores, not for display.
QString versionCore(const QString &key)
{
    for (qsizetype n = 1; n <= 5; ++n) {
        if (key.size() - n < 3)
            break;
        if (noiseWords().contains(ecma::toLower(key.right(n))))
            return key.left(key.size() - n);
    }
    return key;
}

// A missing year agrees with any year, so an undated entry can match two dated ones that do not
// match each other.
bool isSameTitleVersion(const QList<KeyYear> &a, const QList<KeyYear> &b)
{
    for (const KeyYear &x : a)
        for (const KeyYear &y : b)
            if (x.key == y.key && (!x.year || !y.year || *x.year == *y.year))
                return true;
    return false;
}

int rankVersion(const TitleVersion &version, const std::optional<QString> &wantedLanguage, std::optional<int> wantedYear)
{
    const std::optional<QString> tag = languageTagOf(version.name);
    const bool languageMatches = wantedLanguage && !wantedLanguage->isEmpty() && tag == wantedLanguage;
    // The steps are wide enough that the extras, at most 4 + 2 + 1 = 7, never lift a version into
    // the next group. 4K in another language reaches 39, below 40; the wanted language without 4K
    // reaches 15, below 32; anything else reaches 7, below 8.
    int points = languageMatches ? (version.is4k ? 40 : 8) : (version.is4k ? 32 : 0);
    if (tag == QStringLiteral("en"))
        points += 4;
    if (!version.isCam)
        points += 2;
    if (version.year && wantedYear && *version.year == *wantedYear)
        points += 1;
    return points;
}

// The first hint that applies wins: 4K, then the brand or the upper-cased tag, then the year. The
// bullet keeps the label from being empty.
QString versionLabel(const QString &name, std::optional<int> year)
{
    if (looksHighRes(name))
        return QStringLiteral("4K");
    const std::optional<QString> tag = languageTagOf(name);
    const QString trimmed = tag ? ecma::trim(*tag) : QString();
    if (!trimmed.isEmpty())
        return providerTagBrand(ecma::toLower(trimmed)).value_or(trimmed.toUpper());
    if (year)
        return QString::number(*year);
    return QStringLiteral("•");
}

// Expects a match of stackedLabel, as it reads both of its groups. "D+" passes by its plus sign;
// "4K-NF" passes if the whole label is a known brand or its first part a known tag.
bool isProviderLabel(const QRegularExpressionMatch &match)
{
    const QString label = match.captured(1);
    if (label.contains(u'+') || providerTagBrand(ecma::toLower(label)))
        return true;
    return isKnownLeadingTag(match.captured(2));
}

// Only the active playlist can use the shared adult category provider; another playlist has its
// own category ids. No value means unknown, as in the two helpers.
QCoro::Task<std::optional<QSet<QString>>> adultIdsFor(Ref ref, QString playlistId)
{
    Clock *clock = ref.read(otherVersionsClockProvider);
    auto asking = activeLineId(ref);
    const QString active = co_await std::move(asking);
    if (!playlistId.isEmpty() && playlistId == active) {
        auto reading = adultIdsOfActiveLine(ref, clock);
        std::optional<QSet<QString>> ids = co_await std::move(reading);
        co_return ids;
    }
    auto reading = adultIdsOfOtherLine(ref, playlistId, clock);
    std::optional<QSet<QString>> ids = co_await std::move(reading);
    co_return ids;
}

QCoro::Task<std::optional<QSet<QString>>> highResIdsFor(Ref ref)
{
    const AsyncValue<QSet<QString>> now = ref.read(highResCategoryIdsProvider);
    // A value already present is used at once, without a wait or a watch.
    if (now.hasValue())
        co_return std::optional<QSet<QString>>(*now.valueOrNull());
    try {
        Clock *clock = ref.read(otherVersionsClockProvider);
        auto waiting = withTimeout(ref.watch(highResCategoryIdsProvider.future()), kIdsWait, *clock);
        const QSet<QString> ids = co_await std::move(waiting);
        co_return std::optional<QSet<QString>>(ids);
    } catch (...) {
        // The set is consulted only on low-memory devices. There, not knowing it ends the search;
        // elsewhere an empty set changes nothing.
        if (ref.read(otherVersionsLowRamProvider))
            co_return std::nullopt;
        co_return std::optional<QSet<QString>>(QSet<QString>{});
    }
}

void setOtherVersionsLogSink(OtherVersionsLogSink sink)
{
    g_logSink = std::move(sink);
}

void resetOtherVersionsProbeLog()
{
    // The next probes are then logged again whatever their speed, up to kProbesAlwaysLogged.
    g_loggedProbes = 0;
}

} // namespace zv
