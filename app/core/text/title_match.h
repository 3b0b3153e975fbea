#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zv {

// Catalogue names spell one title in many ways (‘NF - Wednesday’, ‘|EN| Dune’, ‘EN - FR:
// Amélie (2001) [4K]’); these rules turn them into the forms that are shown, searched and
// compared, and pick catalogue entries by them. Their patterns are ECMAScript patterns and
// answer exactly as they do there (see ecma_text.h). Pure functions; any thread.

// The title as shown to the user. A leading streaming-service tag followed by "-", "|" or ":"
// and a space is spelled out as its brand ("NF: Wednesday" shows as "Netflix - Wednesday");
// any other title, or one with less than two characters after its tag, is shown as given.
// A missing or blank title shows as "".
QString displayTitle(const QString &title);
QString displayTitle(const std::optional<QString> &title);

// Leading tags, notes and brackets removed, letters and case kept: for searching and for
// asking other services.
QString plainSearchTitle(const QString &title);

// The matching key: lower-case ASCII letters and digits only; a year in parentheses stays.
QString normaliseTitle(const QString &title);

// The matching key without the first parenthesised year.
QString yearlessTitleKey(const QString &title);

// The year of the first "(19xx)" or "(20xx)".
std::optional<int> yearOfTitle(const QString &title);

// The lower-case leading tag ("|FR| Lupin" gives "fr", "HD: Dune" gives "hd"); it need not be
// a known tag.
std::optional<QString> languageTagOf(const QString &title);

// One of the language, region, quality or release words that may stand before a title.
bool isKnownLeadingTag(const QString &tag);

// cam, telesync, ts or hdcam standing as a word, any case.
bool hasQualityTagWord(const QString &title);
// "s1" … "s99", and a bare year 1900 to 2099: the words two title keys may differ by at the
// end and still name one title.
bool isTailSeasonWord(const QString &word);
bool isTailYearWord(const QString &word);

// SQL LIKE patterns ("nf - %") of the brand tags a query names; empty under three characters.
// They come from the fixed brand table only, never from the query.
QStringList searchAliasPatterns(const QString &query);

// Whether a title carrying a brand tag ("nf - stranger things") contains the query once its tag
// reads as the brand ("netflix - stranger things"). Case-sensitive on the title: callers pass
// lower-cased names.
std::function<bool(const QString &)> brandAliasMatcher(const QString &query);

struct TitleMatchPick
{
    qsizetype index = -1;
    int score = 0;
};

// The entry of `titles` that best matches `title`: same yearless key, no other year; a matching
// year scores 8, the preferred language 4, an "en" tag 2, no cam or telesync word 1. The first of
// equal scores wins.
std::optional<TitleMatchPick> bestTitleMatch(const QStringList &titles, const QString &title,
                                             const std::optional<QString> &preferLanguage = std::nullopt);

inline std::optional<qsizetype> bestTitleMatchIndex(const QStringList &titles, const QString &title,
                                                    const std::optional<QString> &preferLanguage = std::nullopt)
{
    const std::optional<TitleMatchPick> pick = bestTitleMatch(titles, title, preferLanguage);
    return pick ? std::optional<qsizetype>(pick->index) : std::nullopt;
}

// The best entry of a catalogue list for a wanted title, each entry's title given by `titleOf`.
// Callers pass languageTagOf(title) as `preferLanguage`.
template<typename T, typename F>
    requires std::is_invocable_r_v<QString, const F &, const T &>
std::optional<T> pickBestMatch(const QList<T> &items, const F &titleOf, const QString &title,
                               const std::optional<QString> &preferLanguage = std::nullopt)
{
    QStringList titles;
    titles.reserve(items.size());
    for (const T &item : items)
        titles.append(titleOf(item));
    const std::optional<qsizetype> best = bestTitleMatchIndex(titles, title, preferLanguage);
    if (!best)
        return std::nullopt;
    return items.at(*best);
}

// The significant words, numbers and regions of a channel name ("UK: BBC 1 FHD" is bbc, 1, uk).
struct ChannelNameKey
{
    QSet<QString> words;
    QStringList numbers; // in name order, repeats kept
    QSet<QString> regions;

    // At least one word, and its words joined have at least three characters.
    bool isUsable() const;
    bool operator==(const ChannelNameKey &) const = default;
};

ChannelNameKey channelNameKey(const QString &name);
bool channelKeysMatch(const ChannelNameKey &a, const ChannelNameKey &b);
// +3 for uhd, 4k or fhd, +2 for hd, −2 for sd, −5 for each of raw, backup, bkp, alt, vip, test
// and ppv, each standing as a word.
int channelQualityScore(const QString &name);

// channelKeysMatch(channelNameKey(wanted), channelNameKey(name)) for one wanted name and many
// names, each name read in one pass without building its key: what a long list is matched with.
class ChannelNameMatcher
{
public:
    explicit ChannelNameMatcher(const QString &wanted);

    bool isUsable() const { return m_usable; }
    bool matches(const QString &name) const;

private:
    ChannelNameKey m_key;
    bool m_usable = false;
    std::vector<std::string> m_words;
    std::vector<std::string> m_fillerless;
    std::vector<std::string> m_numbers;
    std::vector<std::string> m_regions;
};

template<typename T>
struct ChannelMatch
{
    T item;
    int score = 0;
};

namespace title_match_detail {
QString foldedEpgId(const std::optional<QString> &id);
// Whether `id`, trimmed and lower-cased, equals `folded`, a non-empty foldedEpgId.
bool epgIdEquals(const std::optional<QString> &id, const QString &folded);
inline void sortByScore(auto &list)
{
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.score > b.score; });
}
} // namespace title_match_detail

// Candidates for a wanted channel: those whose guide id equals `wantEpgId` (any case, spaces
// ignored), then those whose name key matches the wanted name's; each list best quality first,
// no item twice.
template<typename T, typename IdOf, typename NameOf>
    requires std::is_invocable_r_v<std::optional<QString>, const IdOf &, const T &>
             && std::is_invocable_r_v<QString, const NameOf &, const T &>
QList<ChannelMatch<T>> matchChannels(const QList<T> &items, const IdOf &epgIdOf, const NameOf &nameOf,
                                     const QString &name, const std::optional<QString> &wantEpgId = std::nullopt)
{
    QList<ChannelMatch<T>> byId;
    QList<ChannelMatch<T>> byName;
    const QString wantedId = title_match_detail::foldedEpgId(wantEpgId);
    const ChannelNameMatcher wanted(name);
    if (wantedId.isEmpty() && !wanted.isUsable())
        return {};
    // One walk over the list: an item its guide id takes is no name candidate, so both lists
    // come out as two walks in list order would make them. The names and ids of a run of items
    // are read before any is tested, so the memory behind them is fetched side by side rather
    // than one item after another.
    constexpr qsizetype kRun = 16;
    std::array<QString, kRun> names;
    std::array<std::optional<QString>, kRun> ids;
    for (qsizetype from = 0; from < items.size(); from += kRun) {
        const qsizetype count = std::min(kRun, items.size() - from);
        for (qsizetype k = 0; k < count; ++k) {
            if (!wantedId.isEmpty()) {
                ids[size_t(k)] = epgIdOf(items.at(from + k));
                if (ids[size_t(k)])
                    __builtin_prefetch(ids[size_t(k)]->constData());
            }
            if (wanted.isUsable()) {
                names[size_t(k)] = nameOf(items.at(from + k));
                __builtin_prefetch(names[size_t(k)].constData());
            }
        }
        for (qsizetype k = 0; k < count; ++k) {
            const T &item = items.at(from + k);
            const QString &itemName = names[size_t(k)];
            if (!wantedId.isEmpty() && title_match_detail::epgIdEquals(ids[size_t(k)], wantedId))
                byId.append({item, channelQualityScore(wanted.isUsable() ? itemName : QString(nameOf(item)))});
            else if (wanted.isUsable() && wanted.matches(itemName))
                byName.append({item, channelQualityScore(itemName)});
        }
    }
    title_match_detail::sortByScore(byId);
    title_match_detail::sortByScore(byName);
    return byId + byName;
}

} // namespace zv
