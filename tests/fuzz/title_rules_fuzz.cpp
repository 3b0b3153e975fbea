// Provider titles and channel names through the shown, searched and matched forms.
#include "fuzz_support.h"

#include "core/text/title_match.h"

// Runs every line through the title and channel-name functions, checks the results that have a
// stated shape, and drops the others, which only have to return. The first line is then matched
// against the whole list, itself included.
ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zv;
    // Lines are titles; the first is also the wanted title and the query.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList titles = text.split(QLatin1Char('\n'));
    // split gives at least one element, so this holds for empty input too; the list is const,
    // which keeps the reference valid.
    const QString &wanted = titles.first();
    for (const QString &t : titles) {
        (void)displayTitle(t);
        (void)plainSearchTitle(t);
        const QString key = normaliseTitle(t);
        for (const QChar c : key)
            fuzz::require((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'(' || c == u')' || c == u' ',
                          "a matching key is lower-case letters and digits");
        (void)yearlessTitleKey(t);
        if (const std::optional<int> year = yearOfTitle(t))
            fuzz::require(*year >= 1900 && *year <= 2099, "a year is 19xx or 20xx");
        if (const std::optional<QString> tag = languageTagOf(t))
            (void)isKnownLeadingTag(*tag);
        (void)hasQualityTagWord(t);
        (void)channelQualityScore(t);
        const ChannelNameKey nameKey = channelNameKey(t);
        // The matcher takes the raw title while the other side compares two prepared keys, so a
        // change to either way of matching has to be made in both.
        fuzz::require(ChannelNameMatcher(wanted).matches(t) == channelKeysMatch(channelNameKey(wanted), nameKey),
                      "the one-pass matcher answers as the keys do");
        for (const QString &word : t.split(QLatin1Char(' '))) {
            (void)isTailSeasonWord(word);
            (void)isTailYearWord(word);
        }
    }
    (void)searchAliasPatterns(wanted);
    const auto matches = brandAliasMatcher(wanted);
    for (const QString &t : titles)
        (void)matches(t.toLower());
    // No pick is accepted, even though the wanted title is in the list; only a pick that is given
    // has to index it.
    if (const std::optional<TitleMatchPick> pick = bestTitleMatch(titles, wanted, languageTagOf(wanted)))
        fuzz::require(pick->index >= 0 && pick->index < titles.size(), "the pick is one of the titles");
    return 0;
}
