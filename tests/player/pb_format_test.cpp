/*
 * Feeds tables of inputs and expected outputs to the pb formatting helpers: redaction, log line
 * types, host and container names, value parsing and the caller summary. The caller test needs
 * source locations from other places in the program, so small functions are declared at the top,
 * called in the last test and defined after it, where #line directives set the file each one
 * reports. Table rows are checked with EXPECT, so a failing row does not hide the ones after it.
 */
#include "player/pb_format.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <source_location>
#include <vector>

namespace zv {

// Call sites in other files of the program, made with #line at the end of this file.
std::source_location pbfEngineOpen();
std::source_location pbfRecorderStop();
std::source_location pbfSessionStop();
// Gives the caller test class-qualified names, one from an ordinary static method and one from a
// coroutine.
struct PbfScreen
{
    static std::source_location close();
    // A coroutine's return value is its task, so the location goes out through a reference, which
    // must stay valid until the body has written it.
    QCoro::Task<void> closeLater(std::source_location &at);
};
// The caller test expects the name with T, not int, although it calls the int version.
template<typename T>
struct PbfHolder
{
    static std::source_location at();
};
std::source_location pbfInLambda();
std::source_location pbfMain();
namespace {
std::source_location pbfHidden();
}

namespace {

TEST(PbRedact, NoCredentialSurvives)
{
    // Each pair is input, then expected output. Beyond the replacements, the rows fix that runs of
    // blanks shrink to one space, that "mykey" is not taken for a longer spelling of a redacted
    // name, and that a name with nothing directly after its equals sign stays as it is.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("GET http://h:8080/live/zvu7/Pw9x/1.ts"), QStringLiteral("GET <url>")},
        {QStringLiteral("open /movie/zvu7/Pw9x/12.mkv failed"), QStringLiteral("open <path> failed")},
        {QStringLiteral("login username=zvu7&password=Pw9x"), QStringLiteral("login username=<redacted>&password=<redacted>")},
        {QStringLiteral("GET  rtsp://cam.local/x?a=1   user=bob"), QStringLiteral("GET <url> user=<redacted>")},
        {QStringLiteral("load seg/7/a.ts?x=1 now"), QStringLiteral("load <path> now")},
        {QStringLiteral("seg.ts?tok=abc"), QStringLiteral("seg.ts<query>")},
        {QStringLiteral("Token=abc&sig=9 next"), QStringLiteral("Token=<redacted>&sig=<redacted> next")},
        {QStringLiteral("mykey=abc pwd=x"), QStringLiteral("mykey=abc pwd=<redacted>")},
        {QStringLiteral("key= empty"), QStringLiteral("key= empty")},
        {QStringLiteral("  plain \t text \n "), QStringLiteral("plain text")},
    };
    for (const auto &[in, out] : cases) {
        const QString got = pbRedact(in);
        EXPECT_EQ(got, out) << in.toStdString();
        // Checked apart from the expected text, so a row whose expected text itself kept one of
        // the sample credentials would still fail.
        EXPECT_FALSE(got.contains(QLatin1String("zvu7")) || got.contains(QLatin1String("Pw9x"))) << got.toStdString();
    }

    // One character over the limit: 160 are kept and the ellipsis is added on top, which makes 161
    // again. An input of exactly 160 comes back without an ellipsis.
    const QString long161 = QString(161, QLatin1Char('a'));
    EXPECT_EQ(pbRedact(long161), QString(160, QLatin1Char('a')) + QStringLiteral("…"));
    EXPECT_EQ(pbRedact(QString(160, QLatin1Char('a'))), QString(160, QLatin1Char('a')));
    // The cut never leaves half a character behind.
    const QString emoji = QString(159, QLatin1Char('a')) + QString::fromUtf8("😀😀");
    // Each emoji takes two UTF-16 units, so the input has 159 + 4 = 163. A cut at 160 would split
    // the first emoji's pair; the cut moves back to 159 instead.
    EXPECT_EQ(pbRedact(emoji), QString(159, QLatin1Char('a')) + QStringLiteral("…"));
}

TEST(PbMpvLogType, TheFirstMatchingRowDecides)
{
    struct Case
    {
        const char *prefix, *level, *text;
        std::optional<QString> type;
    };
    // An empty optional means that the line gets no type at all, which is not the same as a type
    // with empty text.
    const std::optional<QString> none;
    // Several texts could fit more than one type, and these rows fix which wins: "Will reconnect"
    // gives willrc, not reconnect, and "hwdec init failed" at error level gives decode, not the
    // general error. Prefix and level count too: "underrun" from ao and from vo gives different
    // types, and "Invalid data found" at debug level gives none. "Buffer UNDERRUN" shows that the
    // case of the text does not matter.
    const std::vector<Case> cases{
        {"cplayer", "info", "Audio callback not being called or stuck", QStringLiteral("stuck")},
        {"ao/pulse", "warn", "Buffer UNDERRUN", QStringLiteral("underrun")},
        {"ao", "v", "underrun", QStringLiteral("underrun")},
        {"cplayer", "v", "audio underrun detected", QStringLiteral("underrun")},
        {"vo", "v", "underrun", QStringLiteral("dunderrun")},
        {"cplayer", "warn", "Audio/Video desynchronisation detected!", QStringLiteral("desync")},
        {"vd", "info", "Using hardware decoding (vaapi).", QStringLiteral("hwdec-on")},
        {"vd", "info", "Using software decoding.", QStringLiteral("hwdec-off")},
        {"vd", "v", "hwdec failed", none},
        {"ffmpeg", "debug", "Invalid data found", none},
        {"ffmpeg", "warn", "Will reconnect at 1234", QStringLiteral("willrc")},
        {"ffmpeg", "error", "reconnect failed", QStringLiteral("reconnect")},
        {"ffmpeg", "error", "Stream ends prematurely", QStringLiteral("premature")},
        {"ffmpeg", "error", "HTTP error 404 Not Found", QStringLiteral("http")},
        {"ffmpeg", "fatal", "Server returned 5XX", QStringLiteral("http")},
        {"demux", "warn", "Too many packets in the demuxer", QStringLiteral("toomany")},
        {"ffmpeg/demuxer", "error", "INVALID DATA found when processing input", QStringLiteral("invalid")},
        {"vd", "error", "Could not open codec.", QStringLiteral("decode")},
        {"ffmpeg/video", "warn", "h264: no frame!", QStringLiteral("decode")},
        {"vo/gpu/vaapi-hwdec", "error", "failed", QStringLiteral("decode")},
        {"cplayer", "error", "hwdec init failed", QStringLiteral("decode")},
        {"cplayer", "warn", "something", QStringLiteral("warn")},
        {"cplayer", "fatal", "something", QStringLiteral("error")},
        {"cplayer", "Error", "something", none}, // the level is compared as written
    };
    for (const Case &c : cases)
        EXPECT_EQ(pbMpvLogType(QString::fromUtf8(c.prefix), QString::fromUtf8(c.level), QString::fromUtf8(c.text)), c.type)
            << c.prefix << " " << c.level << " " << c.text;
}

TEST(PbUrlForms, HostAndContainer)
{
    // A port is dropped only when it is the default of its own scheme: 80 goes for http but stays
    // for https. Input without a scheme, even empty input, is "local", while a URL whose host is
    // empty gives "?". An IPv6 host loses its brackets, so [::1]:9000 becomes ::1:9000.
    const std::vector<std::pair<const char *, const char *>> hosts{
        {"file:///home/u/a.mkv", "file"},
        {"/home/u/a.mkv", "local"},
        {"a.mkv", "local"},
        {"", "local"},
        {"http://Example.COM:8080/x", "example.com:8080"},
        {"http://h:80/x", "h"},
        {"https://h:443/x", "h"},
        {"https://h:80/x", "h:80"},
        {" rtsp://cam:8554/live ", "cam:8554"},
        {"udp://@:1234", "?"},
        {"http://[::1]:9000/x", "::1:9000"},
    };
    for (const auto &[url, host] : hosts)
        EXPECT_EQ(pbHost(QString::fromUtf8(url)), QString::fromUtf8(host)) << url;

    // The ending comes from the last path segment, without query or fragment, in lower case. A dot
    // in a directory name does not count, and an ending that is empty, holds a hyphen or runs to
    // six letters gives "-".
    const std::vector<std::pair<const char *, const char *>> containers{
        {"http://h/live/u/p/1.M3U8?token=abc", "m3u8"},
        {"http://h/movie/u/p/2.mkv", "mkv"},
        {"http://h/a.ts#frag", "ts"},
        {"http://h/a.abcdef", "-"},
        {"http://h/a.m-3", "-"},
        {"http://h/a", "-"},
        {"http://h/dir.v2/a", "-"},
        {"http://h/a.", "-"},
        {"/local/file.MP4", "mp4"},
        {"", "-"},
    };
    for (const auto &[url, container] : containers)
        EXPECT_EQ(pbContainer(QString::fromUtf8(url)), QString::fromUtf8(container)) << url;
}

TEST(PbValueForms, SizesTokensNumbersAndFlags)
{
    // Units with an i are binary, the others decimal: 150MiB is 150 * 1,048,576 = 157,286,400,
    // while "2 k" is 2000. 99999999999T would be about 1e23, far above the 64-bit maximum of about
    // 9.2e18, so it gives no value instead of a wrapped one.
    const std::vector<std::pair<std::optional<QString>, std::optional<std::int64_t>>> sizes{
        {QStringLiteral("150MiB"), 157'286'400},
        {QStringLiteral("1.5 MB"), 1'500'000},
        {QStringLiteral("512"), 512},
        {QStringLiteral(" 2 k "), 2000},
        {QStringLiteral("2KiB"), 2048},
        {QStringLiteral("1gib"), 1'073'741'824},
        {QStringLiteral("1T"), 1'000'000'000'000},
        {QStringLiteral("0.5B"), 1}, // rounded
        {QStringLiteral("10 M iB"), std::nullopt},
        {QStringLiteral("-1MB"), std::nullopt},
        {QStringLiteral("1.5.2MB"), std::nullopt},
        {QStringLiteral("1PB"), std::nullopt},
        {QStringLiteral("99999999999T"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[text, bytes] : sizes)
        EXPECT_EQ(pbByteSize(text), bytes) << text.value_or(QStringLiteral("<none>")).toStdString();

    // A missing text, a null string and a text with nothing left after filtering all give "-", so
    // the token is not empty in any of these cases.
    EXPECT_EQ(pbTok(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(pbTok(QString()), QStringLiteral("-"));
    // The blank becomes an underscore and the parentheses vanish.
    EXPECT_EQ(pbTok(QStringLiteral("h264 (High)")), QStringLiteral("h264_High"));
    EXPECT_EQ(pbTok(QStringLiteral("()")), QStringLiteral("-"));
    EXPECT_EQ(pbTok(QStringLiteral("a:b+c-d.e_f/g")), QStringLiteral("a:b+c-d.e_fg"));
    // Without a second argument the token is cut at 24 characters; the next check passes its own
    // limit of 3.
    EXPECT_EQ(pbTok(QString(30, QLatin1Char('x'))), QString(24, QLatin1Char('x')));
    EXPECT_EQ(pbTok(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(pbUaTok(QStringLiteral("  ")), QStringLiteral("-"));
    // This form keeps the slash, parentheses, semicolon and comma that a user agent needs. Only
    // the quotes go, outer blanks are trimmed and inner ones become underscores.
    EXPECT_EQ(pbUaTok(QStringLiteral(" VLC/3.0 (Linux; x86_64), \"q\" ")), QStringLiteral("VLC/3.0_(Linux;_x86_64),_q"));
    EXPECT_EQ(pbUaTok(QString(60, QLatin1Char('u'))).size(), 48);

    // Halves round away from zero, 2.5 to 3 and -2.5 to -3; rounding to even would give 2 and -2.
    const std::vector<std::pair<std::optional<QString>, std::optional<std::int64_t>>> ints{
        {QStringLiteral("42"), 42}, {QStringLiteral("-7"), -7},   {QStringLiteral("2.5"), 3},
        {QStringLiteral("-2.5"), -3}, {QStringLiteral("2.49"), 2}, {QStringLiteral("1e3"), 1000},
        {QStringLiteral("abc"), std::nullopt}, {QStringLiteral(""), std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto &[text, value] : ints)
        EXPECT_EQ(pbInt(text), value) << text.value_or(QStringLiteral("<none>")).toStdString();
    // 0.125 is a power of two and so exact in binary, which allows a plain equality check.
    EXPECT_EQ(pbDouble(QStringLiteral("0.125")), 0.125);
    EXPECT_EQ(pbDouble(QStringLiteral("n/a")), std::nullopt);
    EXPECT_EQ(pbDouble(QString()), std::nullopt);
    EXPECT_EQ(pbYesNo(QStringLiteral("yes")), true);
    EXPECT_EQ(pbYesNo(QStringLiteral("no")), false);
    // Only the exact lower-case words count. Another spelling gives no value, so it cannot be
    // mistaken for "no".
    EXPECT_EQ(pbYesNo(QStringLiteral("Yes")), std::nullopt);
    EXPECT_EQ(pbYesNo(std::nullopt), std::nullopt);
}

TEST(PbCaller, NamesTheCallersOutsideTheEngineAndTheDiagnostics)
{
    std::source_location later;
    PbfScreen screen;
    // A QCoro task starts running when it is called, and this body awaits nothing, so "later" is
    // already filled when the call returns. The table below copies it and must therefore come
    // afterwards.
    auto closing = screen.closeLater(later);
    Q_UNUSED(closing);

    struct Case
    {
        const char *name;
        QList<std::source_location> stack;
        const char *expected;
    };
    // In the third row the engine and recorder frames are skipped, the next three are joined
    // innermost first, and pbfMain, the fourth left over, is cut. A stack with nothing left gives
    // "?", and an empty location is passed over without using up a place.
    const std::vector<Case> cases{
        {"nothing", {}, "?"},
        {"only the engine and the recorder", {pbfEngineOpen(), pbfRecorderStop()}, "?"},
        {"the first three others, innermost first",
         {pbfEngineOpen(), pbfSessionStop(), pbfRecorderStop(), PbfScreen::close(), later, pbfMain()},
         "pbfSessionStop(player_session.cpp) < PbfScreen::close(player_screen_controller.cpp) < "
         "PbfScreen::closeLater(player_screen_controller.cpp)"},
        {"templates and lambdas", {PbfHolder<int>::at(), pbfInLambda()},
         "PbfHolder<T>::at(player_holders.h) < pbfInLambda(live_screen.cpp)"},
        {"an empty location", {std::source_location(), pbfMain()}, "pbfMain(main.cpp)"},
        {"an anonymous namespace", {pbfHidden()}, "pbfHidden(main.cpp)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pbCaller(c.stack), QString::fromUtf8(c.expected)) << c.name;
}

} // namespace

// Everything below claims to be in other files; it stays at the end so the tests above keep
// their own file and lines.
#line 100 "/src/app/player/mpv_player_engine.cpp"
// The file name set by the #line above is what makes the summary leave this frame out.
std::source_location pbfEngineOpen()
{
    return std::source_location::current();
}
#line 200 "/src/app/player/playback_diag_recorder.cpp"
std::source_location pbfRecorderStop()
{
    return std::source_location::current();
}
#line 300 "/src/app/features/player/player_session.cpp"
std::source_location pbfSessionStop()
{
    return std::source_location::current();
}
#line 400 "/src/app/features/player/player_screen_controller.cpp"
std::source_location PbfScreen::close()
{
    return std::source_location::current();
}
QCoro::Task<void> PbfScreen::closeLater(std::source_location &at)
{
    // Taken inside the body, yet the summary is expected to show the plain method name.
    at = std::source_location::current();
    // Without this statement the function would not be a coroutine and would have no task to
    // return.
    co_return;
}
#line 500 "/src/app/features/player/player_holders.h"
template<typename T>
std::source_location PbfHolder<T>::at()
{
    return std::source_location::current();
}
// The test calls the int version before the body is visible, so it is instantiated here by name.
template struct PbfHolder<int>;
#line 600 "/src/app/features/live/live_screen.cpp"
std::source_location pbfInLambda()
{
    // The lambda runs at once, so the location belongs to its call operator; the summary must
    // still name the enclosing function.
    return [] { return std::source_location::current(); }();
}
#line 700 "/src/runner/main.cpp"
std::source_location pbfMain()
{
    return std::source_location::current();
}
namespace {
// Has to sit in an unnamed namespace again to define the function declared at the top. Directly in
// zv it would be a second function of the same name.
std::source_location pbfHidden()
{
    return std::source_location::current();
}
} // namespace

} // namespace zv
