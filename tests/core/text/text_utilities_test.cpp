/*
 * Covers the small text helpers: HTML to plain text, filler titles in a programme guide,
 * durations, the expiry label of an account, and the debouncer. The first ones are plain functions
 * checked against tables of input and expected text. The expiry and debouncer tests depend on
 * time, so they run on a FakeClock that moves only when told to, which makes their results exact
 * to the second or millisecond without waiting.
 */
#include "core/async/clock.h"
#include "core/i18n/app_strings.h"
#include "core/text/debouncer.h"
#include "core/text/duration_formatter.h"
#include "core/text/epg_filler.h"
#include "core/text/html_text.h"
#include "core/text/playlist_expiry.h"
#include "data/models/xtream_account.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace Qt::StringLiterals;

TEST(HtmlToText, TagsReferencesAndSpacing)
{
    // Tags are removed before references are decoded, so the "<b>" that comes out of
    // "&amp;lt;b&amp;gt;" stays as text. Block tags and br break the line, with at most one empty
    // line kept: four br give "A\n\nB". The unknown h7 leaves just a space.
    const std::pair<QString, QString> cases[] = {
        {u"<p>Hello&nbsp;<b>world</b> !</p><p>Bye</p>"_s, u"Hello world!\nBye"_s},
        {u"&#x41;&#66;"_s, u"AB"_s},
        {u"&#xZZ;"_s, u"&#xZZ;"_s},
        {u"A<br><br><br><br>B"_s, u"A\n\nB"_s},
        {u"A<BR/>B< br / >C"_s, u"A\nB\nC"_s},
        {u"<DIV>a</DIV><li>b</Li >c<h7>d</h7>"_s, u"a\nb\nc d"_s},
        {u"&amp;lt;b&amp;gt;"_s, u"<b>"_s},
        {u"&#x1F3AC; &#127916;"_s, u"\U0001F3AC \U0001F3AC"_s},
        // Digits that do not read in the base, 0, surrogates and values past U+10FFFF stay.
        {u"&#12ab; &#0; &#xD83D; &#x110000; &#99999999999999999999;"_s,
         u"&#12ab; &#0; &#xD83D; &#x110000; &#99999999999999999999;"_s},
        {u"&#x10FFFF;"_s, QString::fromUcs4(U"\U0010FFFF", 1)},
        {u"&NBSP;x"_s, u"&NBSP;x"_s},
        {u"a , b ; c\t\t!  \n  d"_s, u"a, b; c!\nd"_s},
        {u"\u00A0 <i>x</i> \uFEFF"_s, u"x"_s},
    };
    for (const auto &[html, text] : cases)
        EXPECT_EQ(htmlToText(html), text) << html.toStdString();
}

TEST(EpgFiller, FillerTitlesAreNoProgramme)
{
    // The trimmed title has to be a filler as a whole, which is why "No EPG today" further down
    // counts as real. Trimming includes the no-break space, and a missing title is treated like a
    // blank one.
    for (const std::optional<QString> &title :
         {std::optional<QString>(u"  No EPG  "_s), std::optional<QString>(u"N/A"_s), std::optional<QString>(u"TBA"_s),
          std::optional<QString>(u"--"_s), std::optional<QString>(u"\u00A0Unknown Programme"_s),
          std::optional<QString>(u"   "_s), std::optional<QString>()}) {
        EXPECT_EQ(realProgrammeTitle(title), std::nullopt) << title.value_or(u"(none)"_s).toStdString();
        EXPECT_TRUE(isEpgFillerTitle(title));
    }
    EXPECT_EQ(realProgrammeTitle(u" News at Ten "_s), u"News at Ten"_s);
    EXPECT_FALSE(isEpgFillerTitle(u"No EPG today"_s));
}

TEST(DurationFormatter, CompactAndRemaining)
{
    // Values are cut, not rounded: 3599 seconds is 59 whole minutes, "59m". Seconds appear only
    // from 1 to 59, and minutes after an hour only when they are not zero, so 100 hours and 59
    // seconds is "100h". Zero, negative and missing all give "0m".
    const std::pair<std::optional<qint64>, const char *> cases[] = {
        {59, "59s"}, {60, "1m"},     {3599, "59m"}, {3600, "1h"},         {3660, "1h 1m"},
        {0, "0m"},   {-20, "0m"},    {std::nullopt, "0m"}, {100 * 3600 + 59, "100h"}, {1, "1s"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(DurationFormatter::compact(seconds), QString::fromUtf8(text)) << seconds.value_or(-999);
    EXPECT_EQ(DurationFormatter::remaining(720), u"12m left"_s);
    EXPECT_EQ(DurationFormatter::remaining(-5), u"0m left"_s);
    EXPECT_EQ(DurationFormatter::remaining(std::nullopt), u"0m left"_s);

    const QDate day(2026, 3, 5);
    const auto hhmm = [](const QTime &time) { return time.toString(u"HH:mm"_s); };
    EXPECT_EQ(DurationFormatter::slot(QDateTime(day, QTime(20, 0)), QDateTime(day, QTime(21, 30)), hhmm),
              u"20:00 - 21:30"_s);
}

QString englishText(const QString &key)
{
    return AppStrings::translate(u"en"_s, key);
}

std::optional<PlaylistExpiry> expiryOf(const QJsonValue &expDate, const Clock &clock)
{
    QJsonObject userInfo{{u"username"_s, u"u"_s}};
    // Undefined leaves the key out of the object, whereas Null is stored as a JSON null, so the
    // two reach the account as different cases.
    if (!expDate.isUndefined())
        userInfo.insert(u"exp_date"_s, expDate);
    const XtreamAccount account(userInfo);
    return playlistExpiry(&account, clock, englishText);
}

TEST(PlaylistExpiry, DaysLeftDateAndNoExpiry)
{
    const QDateTime noon(QDate(2026, 2, 21), QTime(12, 0));
    FakeClock clock(noon.toMSecsSinceEpoch());
    const qint64 now = noon.toSecsSinceEpoch();

    // 30 hours after noon is 18:00 on the next day. That is 1.25 days, and a started day counts in
    // full, hence "2 days left". The value is passed as a string here and as a number below; both
    // forms have to work.
    const std::optional<PlaylistExpiry> soon = expiryOf(QString::number(now + 30 * 3600), clock);
    ASSERT_TRUE(soon);
    EXPECT_EQ(soon->label, u"Expires 22 Feb 2026 · 2 days left"_s);
    EXPECT_EQ(soon->daysLeft, 2);
    EXPECT_FALSE(soon->expired);

    const QDateTime march(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_EQ(expiryOf(march.toSecsSinceEpoch(), clock)->label, u"Expires 5 Mar 2026 · 12 days left"_s);

    // Ten seconds ahead is 0 whole minutes: no days part.
    const std::optional<PlaylistExpiry> tenSeconds = expiryOf(now + 10, clock);
    EXPECT_EQ(tenSeconds->label, u"Expires 21 Feb 2026"_s);
    EXPECT_EQ(tenSeconds->daysLeft, 0);
    EXPECT_FALSE(tenSeconds->expired);

    const std::optional<PlaylistExpiry> yesterday = expiryOf(now - 86400, clock);
    EXPECT_EQ(yesterday->label, u"Expires 20 Feb 2026"_s);
    EXPECT_TRUE(yesterday->expired);

    // An account without a usable expiry date still gets a label. Only a missing account, checked
    // at the end, gives no result at all.
    const PlaylistExpiry none{u"No expiry"_s, std::nullopt, false};
    for (const QJsonValue &expDate : {QJsonValue(u"0"_s), QJsonValue(QJsonValue::Null), QJsonValue(u"unlimited"_s),
                                      QJsonValue(QJsonValue::Undefined), QJsonValue(-5),
                                      // Past any date there is to show.
                                      QJsonValue(1e15), QJsonValue(u"1000000000000000"_s),
                                      QJsonValue(u"9223372036854775807"_s)})
        EXPECT_EQ(expiryOf(expDate, clock), none) << QJsonDocument(QJsonArray{expDate}).toJson().toStdString();

    EXPECT_EQ(playlistExpiry(static_cast<const XtreamAccount *>(nullptr), clock, englishText), std::nullopt);
}

TEST(Debouncer, OnlyTheLastActionRunsOnceTheInputIsQuiet)
{
    FakeClock clock;
    Debouncer debouncer(clock);
    QStringList ran;
    debouncer.run([&] { ran.append(u"first"_s); });
    clock.advanceMs(100);
    debouncer.run([&] { ran.append(u"second"_s); });
    clock.advanceMs(100);
    debouncer.run([&] { ran.append(u"third"_s); });
    // The waiting time is 300 ms and starts again with each run. The third action was given at 200
    // ms, so nothing may happen up to 499 ms, and the next millisecond sets it off.
    clock.advanceMs(299);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_TRUE(debouncer.isPending());
    clock.advanceMs(1);
    EXPECT_EQ(ran, QStringList{u"third"_s});
    clock.advanceMs(1000);
    EXPECT_EQ(ran, QStringList{u"third"_s});

    // Cancel drops the pending action and leaves the debouncer usable; dispose ends it.
    debouncer.run([&] { ran.append(u"cancelled"_s); });
    debouncer.cancel();
    // 400 ms is longer than the waiting time, so the cancelled action would have run here if it
    // were still pending.
    clock.advanceMs(400);
    debouncer.run([&] { ran.append(u"after cancel"_s); });
    clock.advanceMs(300);
    debouncer.run([&] { ran.append(u"disposed"_s); });
    debouncer.dispose();
    debouncer.run([&] { ran.append(u"after dispose"_s); });
    clock.advanceMs(1000);
    EXPECT_EQ(ran, (QStringList{u"third"_s, u"after cancel"_s}));
    EXPECT_FALSE(debouncer.isPending());
}

} // namespace
} // namespace zv
