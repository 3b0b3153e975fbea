/*
 * Checks the record of one second of playback: its printed line, the verdict drawn from its
 * values, the sums over many such records, and the reading of the cache state. Values that were
 * never measured are optional and print as a dash, while counters start at 0. Each test starts
 * from the same plain second, which is judged OK, and changes only what it is about.
 */
#include "player/pb_second.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zv {
namespace {

// An uneventful second with a position and 25 reports. Verdict tests rely on it being OK, so a
// value added here can shift their results.
PbSecond plainSecond()
{
    PbSecond s;
    s.t = 12;
    s.clock = QStringLiteral("20:15:07");
    s.pos = 11.5;
    s.counts.positions = 25;
    s.counts.maxStep = 42;
    return s;
}

TEST(PbSecond, APeriodWithoutABatchPrintsDashes)
{
    // Compared as a whole, so adding, renaming or moving a field in the line has to be matched
    // here.
    const QString line = plainSecond().line(QStringLiteral("p1"));
    EXPECT_EQ(line, QStringLiteral(
                        "PBDIAG p1 s t=12 @20:15:07 pos=11.50 stops=0 stopMs=0 maxStop=0 noA=0 vhold=0/0/0 back=0/0 fwd=0 "
                        "open=0 pt=0/0 pz=0 bf=0/0 sk=- pev=25 pgap=42 v=- a=- aDef=- cache=- cmin=- in=- br=- x=- full=- "
                        "ur=- pfc=- idle=- pause=- seek=- drop=-/- ddrop=- avs=- lag=0/0 rd=- ff=0/0/0 ml=0 w=- oth=0 => OK"));
}

TEST(PbSecond, ValuesAreWrittenInTheirForms)
{
    PbSecond s = plainSecond();
    s.v = 1.0;
    s.a = 0.987;
    s.cache = 2.44;
    // The plus sign is a fixed prefix for the drop changes, so -2 prints as +-2. The avs field
    // writes a real sign instead.
    s.dropChange = -2;
    s.dropValue = QStringLiteral("7");
    s.decoderDropChange = 0;
    s.avsync = 0.0125;
    s.readMs = 0.44;
    s.readViaSamplingThread = true;
    s.full = true;
    s.underrun = false;
    // Given with warn first but printed by name, http before warn.
    s.types = {{QStringLiteral("warn"), 2}, {QStringLiteral("http"), 1}};
    const QString line = s.line(QStringLiteral("p1"));
    // The spaces around each part make sure that a whole field matches and not just the start of a
    // longer one, such as 1.00 within 1.005.
    for (const char *part : {" v=1.00 a=0.99 ", " cache=2.4 ", " full=1 ur=0 ", " drop=+-2/7 ddrop=+0 avs=+0.013 ", " rd=0.4h ",
                             " w=http:1,warn:2 "})
        EXPECT_TRUE(line.contains(QLatin1String(part))) << part << "\n" << line.toStdString();
    s.avsync = -0.5;
    // The letter after the read time tells where it was measured: h for the sampling thread, m
    // otherwise.
    s.readViaSamplingThread = false;
    EXPECT_TRUE(s.line(QStringLiteral("p1")).contains(QLatin1String(" avs=-0.500 lag=0/0 rd=0.4m ")));
}

TEST(PbVerdict, TheFirstBaseThatAppliesAndItsSuffixes)
{
    struct Case
    {
        const char *name;
        std::function<void(PbSecond &)> set;
        const char *verdict;
    };
    // A verdict is one base, the first that applies, plus suffixes. A stop beats a pause and a
    // seek beats a hold. Some suffixes depend on the base: audio loss is added to VHOLD but not to
    // STOP, and PAUSED does not get PAUSE as well. Several rows sit right on a limit, such as an
    // open of 150 ms or a lag of 100, so they fix which side the limit belongs to.
    const std::vector<Case> cases{
        {"no position", [](PbSecond &s) { s.pos.reset(); s.counts.positions = 0; }, "NOPOS"},
        {"a stop and a pause", [](PbSecond &s) { s.counts.stops = 1; s.pausedMs = 950; s.pauses = 1; }, "STOP+PAUSE"},
        {"a long open with audio standing", [](PbSecond &s) { s.open = 600; s.a = 0.2; }, "STOP"},
        {"paused 900 ms", [](PbSecond &s) { s.pausedMs = 900; s.pauses = 1; }, "PAUSED"},
        {"a libmpv seek alone", [](PbSecond &s) { s.actions = QStringLiteral("M"); }, "OK"},
        {"a viewer's seek", [](PbSecond &s) { s.actions = QStringLiteral("MR"); }, "SEEK"},
        {"an open of exactly 150 ms", [](PbSecond &s) { s.open = 150; }, "GAP"},
        {"audio loss alone", [](PbSecond &s) { s.aDef = 100; s.a = 0.89; }, "ALOSS"},
        {"audio loss beside a stop", [](PbSecond &s) { s.aDef = 100; s.a = 0.89; s.counts.stopMs = 300; }, "STOP"},
        {"audio loss beside a hold", [](PbSecond &s) { s.aDef = 120; s.counts.vholds = 1; s.a = 0.5; }, "VHOLD+ALOSS"},
        {"a starving cache", [](PbSecond &s) { s.cmin = 0.2; s.x = 0.5; }, "OK+STARVE+SLOWIN"},
        {"a low cache at the end", [](PbSecond &s) { s.cache = 0.4; s.endOfFile = true; }, "OK"},
        {"net and main", [](PbSecond &s) { s.types = {{QStringLiteral("reconnect"), 1}}; s.lagMax = 100; }, "OK+NET+MAIN"},
        {"an unasked pause while buffering", [](PbSecond &s) { s.bufferingStarts = 1; s.pauses = 1; s.unaskedPauses = 1; },
         "OK+IDLE+UNASKED"},
        {"drops and jank after a skip", [](PbSecond &s) { s.counts.forwards = 1; s.dropChange = 3; s.framesOver50 = 1; },
         "SKIP+DROP+JANK"},
        {"a seek beside a hold", [](PbSecond &s) { s.counts.vholdMs = 200; s.actions = QStringLiteral("A"); }, "SEEK"},
    };
    for (const Case &c : cases) {
        // A fresh record for each row, because the setters change it and nothing may carry over.
        PbSecond s = plainSecond();
        c.set(s);
        EXPECT_EQ(pbVerdict(s), QLatin1String(c.verdict)) << c.name;
    }
}

TEST(PbAgg, SumsPeriodsAndMergesSums)
{
    PbSecond one = plainSecond();
    one.counts.stops = 1;
    one.counts.stopMs = 400;
    one.counts.maxStop = 400;
    one.cache = 3.0;
    one.cmin = 1.2;
    one.br = 4.0;
    one.aDef = 150;
    one.a = 0.5;
    // A negative change is left out of the sum: -1 and 2 give drop=2, not 1.
    one.dropChange = -1;
    one.types = {{QStringLiteral("warn"), 1}};
    PbSecond two = plainSecond();
    two.lagMax = 120;
    two.lagSum = 140;
    // Bitrates are averaged across the merge, (4.0 + 6.0) / 2 = 5.0, whereas cmin stays the
    // smallest value seen.
    two.br = 6.0;
    two.dropChange = 2;
    two.types = {{QStringLiteral("warn"), 2}};

    PbAgg minute(3);
    minute.add(one);
    // The two records go into separate sums first, so the expected text covers merge() as well as
    // add().
    PbAgg other(4);
    other.add(two);
    PbAgg whole;
    whole.merge(minute);
    whole.merge(other);
    EXPECT_EQ(whole.body(), QStringLiteral("secs=2 stops=1/400ms/max400 noA=0 vhold=0/0ms/max0 back=0/max0 fwd=0 pt=0/0 "
                                           "pz=0 bf=0/0 lag=120/140 aDef=150 aloss=1 cmin=1.2 in=- br=5.0 drop=2 ff50=0 "
                                           "w=warn:3"));
    // A sum without any records prints dashes for values that cannot be formed, and does not
    // divide by a count of zero.
    EXPECT_EQ(PbAgg().body().contains(QLatin1String(" cmin=- in=- br=- ")), true);
}

TEST(PbCacheState, JsonOrTheKeysFoundInTheText)
{
    // No text and blank text both give a state with nothing set, which differs from false or 0.
    EXPECT_EQ(pbParseCacheState(std::nullopt), PbCacheState{});
    EXPECT_EQ(pbParseCacheState(QStringLiteral("  ")), PbCacheState{});
    // A value of the wrong type stays unset, as with idle given as "no", and the rate loses its
    // fraction: 1234.9 becomes 1234.
    EXPECT_EQ(pbParseCacheState(QStringLiteral(R"({"underrun":false,"eof":true,"idle":"no","raw-input-rate":1234.9,"fw-bytes":77})")),
              (PbCacheState{true, 77, std::nullopt, 1234, false}));
    // A cut object still gives what it holds.
    EXPECT_EQ(pbParseCacheState(QStringLiteral(R"({"fw-bytes": 500, "underrun" : true, "raw-input-rate":)")),
              (PbCacheState{std::nullopt, 500, std::nullopt, std::nullopt, true}));
}

} // namespace
} // namespace zv
