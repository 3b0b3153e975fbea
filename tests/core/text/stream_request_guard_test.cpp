/*
 * Pins which stream addresses and request headers get past StreamRequestGuard. Addresses and
 * headers are checked in tables, with the accepted rows listed before the refused ones. The header
 * table asks the single-field checks and the map filter about the same pair, so the two have to
 * agree. The last test chains the filters: validHeaders first removes malformed fields, and
 * headersForOtherHost then cuts its result down to what may go to a different host.
 */
#include "core/text/stream_request_guard.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(StreamRequestGuardUrls, OnlyNetworkStreamSchemesReachThePlayer)
{
    const struct
    {
        const char *url;
        bool allowed;
    } cases[] = {
        {"http://host/live.ts", true},
        {"https://host/index.m3u8", true},
        {"HTTPS://host/index.m3u8", true},
        {"rtmp://host/app/stream", true},
        {"rtsp://camera:554/stream", true},
        {"udp://@239.0.0.1:1234", true},
        {"file:///etc/passwd", false},
        {"edl://%5%/etc/passwd", false},
        {"lavfi://sine", false},
        {"av://lavfi:anullsrc", false},
        {"ytdl://something", false},
        {"memory://abc", false},
        {"ffmpeg://http://host/x", false},
        {"rtp://239.0.0.1:1234", false},
        {"/home/user/film.mkv", false},
        {"http:/host/x", false},
        {"http://", false},
        {" http://host/x", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"http://host/x\r\nX-Injected: 1", false},
        {"http://host/\x7f", false},
        {"http://host/a\tb", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StreamRequestGuard::isAllowedUrl(QString::fromUtf8(c.url)), c.allowed) << c.url;
}

TEST(StreamRequestGuardHeaders, NamesAreTokensAndValuesHoldNoControlCharacters)
{
    // The X-Custom row holds all the punctuation that an HTTP token may contain. Names take ASCII
    // letters only, while values may hold others, such as the "ü" in the Origin row. An empty
    // value is valid, an empty name is not.
    const struct
    {
        QString name;
        QString value;
        bool valid;
    } cases[] = {
        {QStringLiteral("User-Agent"), QStringLiteral("VLC/3.0.18 LibVLC/3.0.18"), true},
        {QStringLiteral("Referer"), QStringLiteral("https://site.example/page?a=1"), true},
        {QStringLiteral("X-Custom_1.!#$%&'*+^`|~"), QStringLiteral("anything, even commas; and \"quotes\""), true},
        {QStringLiteral("Origin"), QString::fromUtf8("https://bücher.example"), true},
        {QStringLiteral("Cookie"), QString(), true},
        {QString(), QStringLiteral("v"), false},
        {QStringLiteral("Bad Name"), QStringLiteral("v"), false},
        {QStringLiteral("Bad:Name"), QStringLiteral("v"), false},
        {QStringLiteral("Bad\r\nName"), QStringLiteral("v"), false},
        {QStringLiteral("(comment)"), QStringLiteral("v"), false},
        {QString::fromUtf8("Nämе"), QStringLiteral("v"), false},
        {QStringLiteral("User-Agent"), QStringLiteral("x\r\nAuthorization: Bearer y"), false},
        {QStringLiteral("User-Agent"), QStringLiteral("x\ny"), false},
        {QStringLiteral("User-Agent"), QStringLiteral("x\ry"), false},
        {QStringLiteral("User-Agent"), QStringLiteral("x") + QChar(0) + QStringLiteral("y"), false},
        {QStringLiteral("User-Agent"), QStringLiteral("x\ty"), false},
        {QStringLiteral("User-Agent"), QStringLiteral("x\x1by"), false},
        {QStringLiteral("User-Agent"), QStringLiteral("x\x7fy"), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StreamRequestGuard::isValidName(c.name) && StreamRequestGuard::isValidValue(c.value), c.valid)
            << c.name.toStdString() << ": " << c.value.toStdString();
        // A map with one entry shows the filter's verdict by its size: 1 when the field is kept, 0
        // when it is dropped.
        const QMap<QString, QString> one{{c.name, c.value}};
        EXPECT_EQ(StreamRequestGuard::validHeaders(one).size(), c.valid ? 1 : 0) << c.name.toStdString();
    }
}

TEST(StreamRequestGuardHeaders, DropsOnlyTheBadFieldsAndCarriesAgentAndRefererToAnotherHost)
{
    const QMap<QString, QString> given{
        {QStringLiteral("user-agent"), QStringLiteral("Agent/1")},
        {QStringLiteral("REFERER"), QStringLiteral("https://site.example/")},
        {QStringLiteral("Cookie"), QStringLiteral("session=secret")},
        {QStringLiteral("Authorization"), QStringLiteral("Basic dTpw")},
        {QStringLiteral("X-Evil"), QStringLiteral("a\r\nHost: other")},
    };
    const QMap<QString, QString> valid = StreamRequestGuard::validHeaders(given);
    // QMap sorts its keys by code unit, so capitals come before "user-agent". The surviving names
    // keep the spelling they were given.
    EXPECT_EQ(valid.keys(), (QStringList{QStringLiteral("Authorization"), QStringLiteral("Cookie"),
                                         QStringLiteral("REFERER"), QStringLiteral("user-agent")}));
    // Cookie and Authorization are valid fields but belong to the first host, so they must not
    // travel. The two that do are recognised whatever their letter case.
    const QMap<QString, QString> travelling = StreamRequestGuard::headersForOtherHost(valid);
    EXPECT_EQ(travelling, (QMap<QString, QString>{{QStringLiteral("user-agent"), QStringLiteral("Agent/1")},
                                                  {QStringLiteral("REFERER"), QStringLiteral("https://site.example/")}}));
}
