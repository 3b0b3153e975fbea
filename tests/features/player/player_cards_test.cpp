/*
 * Feeds hand-built inputs to the functions that choose the player's error card, status layer,
 * recording badge time and preroll line, and compares what comes back, mostly as text. Cards are
 * first built with a translation that returns the keys, so the expected strings name the key that
 * was chosen, and once more with made-up German texts. The input helpers start from default fields
 * and apply one small edit, so a row states just what differs from the default. Buttons and layers
 * are turned into words so that a failed row prints something readable.
 */
#include "features/player/player_cards.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace zv {
namespace {

using namespace std::chrono_literals;

// Keys come back as they are, except the count text, whose placeholder must be filled.
QString keyAsText(const QString &key)
{
    // The label is made by putting the count in place of {n}. With two versions it becomes
    // "other_versions_count 2"; the bare key would leave nothing to replace, and the rows could
    // not tell one count from another.
    return key == QLatin1String("other_versions_count") ? QStringLiteral("other_versions_count {n}") : key;
}

const char *cardActionName(CardAction a)
{
    // Without a default label, a compiler that warns about unhandled enumerators points here when
    // CardAction grows. Until it gets a case, a new value prints as a question mark.
    switch (a) {
    case CardAction::retry: return "retry";
    case CardAction::nextChannel: return "nextChannel";
    case CardAction::back: return "back";
    case CardAction::home: return "home";
    case CardAction::versions: return "versions";
    case CardAction::watchHere: return "watchHere";
    }
    return "?";
}

// "icon label -> action", the primary one marked with a star.
std::string cardButtonsText(const QList<CardButton> &buttons)
{
    QStringList parts;
    // The star stands directly before the icon, as in "*refresh retry -> retry". The four values
    // go into one arg call, which fills them in a single pass, so a percent sign followed by a
    // digit in a label is not taken for a placeholder.
    for (const CardButton &b : buttons)
        parts << QStringLiteral("%1%2 %3 -> %4")
                     .arg(b.primary ? QStringLiteral("*") : QString(), b.icon, b.label,
                          QLatin1String(cardActionName(b.action)));
    return parts.join(QStringLiteral(", ")).toStdString();
}

ErrorCardInputs cardInputs(const QString &code, const std::function<void(ErrorCardInputs &)> &edit = {})
{
    ErrorCardInputs in;
    in.code = code;
    // A fixed text that differs from the keys: it turns up in an expected message only where the
    // card passes on the engine's own words, as when another device took the line.
    in.message = QStringLiteral("engine says no");
    if (edit)
        edit(in);
    return in;
}

TEST(StreamErrorCard, TitleMessageAndButtonsFollowTheErrorHealthAndItem)
{
    const QString recordingTakeover = QStringLiteral("Recording Channel 5");
    struct Case
    {
        const char *what;
        ErrorCardInputs in;
        // Follows the code and not the texts: it is set in the taken_over rows, including the one
        // where the refused playlist supplies title and message.
        bool devicesIcon;
        const char *title;
        const char *message;
        const char *buttons;
    };
    // The rows fix which cause supplies the texts. An unsupported resolution beats the playlist's
    // health, the health beats a takeover and a blocked delivery, and the block beats the code
    // stream_froze. An unknown code falls back to the err_open texts. Extra buttons have
    // conditions of their own: versions need both a count and versionsGiven, and next channel
    // needs both live and canZapNext.
    const Case cases[] = {
        {"film refused for its codec, two versions",
         cardInputs(QStringLiteral("unsupported_codec"),
                    [](auto &in) { in.versionsCount = 2, in.versionsGiven = true; }),
         false, "err_codec_title", "err_codec_msg",
         "*refresh retry -> retry, layers other_versions_count 2 -> versions"},
        {"versions counted but no action given",
         cardInputs(QStringLiteral("unsupported_codec"), [](auto &in) { in.versionsCount = 2; }), false,
         "err_codec_title", "err_codec_msg", "*refresh retry -> retry"},
        {"live refused for its codec, a channel follows",
         cardInputs(QStringLiteral("unsupported_codec"), [](auto &in) { in.live = true, in.canZapNext = true; }),
         false, "err_codec_title", "err_codec_msg", "*refresh retry -> retry, skip_next next_channel -> nextChannel"},
        {"live on the last channel", cardInputs(QStringLiteral("unsupported_codec"), [](auto &in) { in.live = true; }),
         false, "err_codec_title", "err_codec_msg", "*refresh retry -> retry"},
        {"a film cannot zap even when told it can",
         cardInputs(QStringLiteral("open_failed"), [](auto &in) { in.canZapNext = true; }), false, "err_open_title",
         "err_open_msg", "*refresh retry -> retry"},
        {"too high a resolution", cardInputs(QStringLiteral("open_failed"), [](auto &in) { in.unsupported = true; }),
         false, "err_unsupported_title", "err_unsupported_msg", "*arrow_back back -> back"},
        {"too high a resolution, with versions",
         cardInputs(QStringLiteral("open_failed"),
                    [](auto &in) { in.unsupported = true, in.versionsCount = 1, in.versionsGiven = true; }),
         false, "err_unsupported_title", "err_unsupported_msg",
         "*layers other_versions_count 1 -> versions, arrow_back back -> back"},
        {"too high a resolution wins over an expired playlist",
         cardInputs(QStringLiteral("open_failed"),
                    [](auto &in) { in.unsupported = true, in.health = PlaylistHealth::expired; }),
         false, "err_unsupported_title", "err_unsupported_msg", "*arrow_back back -> back"},
        {"another device took the line",
         cardInputs(QStringLiteral("taken_over"), [](auto &in) { in.versionsCount = 3, in.versionsGiven = true; }),
         true, "Another device is watching", "engine says no", "*home home -> home"},
        {"a recording took the line",
         cardInputs(QStringLiteral("taken_over"),
                    [&](auto &in) {
                        // The recording card needs both a recording text and watchHereGiven. Two
                        // of the rows below each take one of them away, and the card falls back to
                        // the plain takeover with its home button. Without a watcher's name the
                        // title says "Another device".
                        in.takeoverRecording = recordingTakeover, in.takeoverWatcher = QStringLiteral("Lounge TV");
                        in.watchHereGiven = true;
                    }),
         true, "Lounge TV is recording", "engine says no",
         "*play_arrow Watch here -> watchHere, home Don't watch -> back"},
        {"a recording on an unnamed device",
         cardInputs(QStringLiteral("taken_over"),
                    [&](auto &in) { in.takeoverRecording = recordingTakeover, in.watchHereGiven = true; }),
         true, "Another device is recording", "engine says no",
         "*play_arrow Watch here -> watchHere, home Don't watch -> back"},
        {"a recording takeover without the watch-here action",
         cardInputs(QStringLiteral("taken_over"),
                    [&](auto &in) {
                        in.takeoverRecording = recordingTakeover, in.takeoverWatcher = QStringLiteral("Lounge TV");
                    }),
         true, "Another device is watching", "engine says no", "*home home -> home"},
        {"an empty takeover recording text",
         cardInputs(QStringLiteral("taken_over"),
                    [](auto &in) { in.takeoverRecording = QString(), in.watchHereGiven = true; }),
         true, "Another device is watching", "engine says no", "*home home -> home"},
        {"expired playlist",
         cardInputs(QStringLiteral("open_failed"), [](auto &in) { in.health = PlaylistHealth::expired; }), false,
         "playlist_expired_empty_title", "playlist_expired_empty_msg", "*refresh retry -> retry"},
        {"refused playlist, even for a takeover",
         cardInputs(QStringLiteral("taken_over"), [](auto &in) { in.health = PlaylistHealth::refused; }), true,
         "playlist_refused_title", "playlist_refused_msg", "*home home -> home"},
        {"unreachable provider wins over a blocked delivery",
         cardInputs(QStringLiteral("stream_froze"),
                    [](auto &in) { in.health = PlaylistHealth::unreachable, in.deliveryBlocked = true; }),
         false, "playlist_unreachable_title", "playlist_unreachable_msg", "*refresh retry -> retry"},
        {"blocked delivery", cardInputs(QStringLiteral("stream_froze"), [](auto &in) { in.deliveryBlocked = true; }),
         false, "err_blocked_title", "err_blocked_msg", "*refresh retry -> retry"},
        {"unsupported format", cardInputs(QStringLiteral("unsupported_format")), false, "err_unsupported_title",
         "err_unsupported_msg", "*refresh retry -> retry"},
        {"decode failure", cardInputs(QStringLiteral("decode_failed")), false, "err_decode_failed_title",
         "err_decode_failed_msg", "*refresh retry -> retry"},
        {"stream froze", cardInputs(QStringLiteral("stream_froze")), false, "err_froze_title", "err_froze_msg",
         "*refresh retry -> retry"},
        {"an unknown code", cardInputs(QStringLiteral("something_new")), false, "err_open_title", "err_open_msg",
         "*refresh retry -> retry"},
        {"a recording file: the playlist's health and the block do not apply",
         cardInputs(QStringLiteral("open_failed"),
                    [](auto &in) {
                        // Both causes are set at once, so the row fails if either of them reaches
                        // the card of a recording file.
                        in.recordingFile = true, in.health = PlaylistHealth::expired, in.deliveryBlocked = true;
                    }),
         false, "This recording is damaged",
         "The recording was interrupted while it was being made, and the picture cannot be read past this point. "
         "Everything before it still plays.",
         "*refresh retry -> retry"},
        {"a recording file with a known code keeps that code's texts",
         cardInputs(QStringLiteral("decode_failed"), [](auto &in) { in.recordingFile = true; }), false,
         "err_decode_failed_title", "err_decode_failed_msg", "*refresh retry -> retry"},
    };
    for (const Case &c : cases) {
        const ErrorCard card = streamErrorCard(c.in, keyAsText);
        EXPECT_EQ(card.devicesIcon, c.devicesIcon) << c.what;
        EXPECT_EQ(card.title.toStdString(), c.title) << c.what;
        EXPECT_EQ(card.message.toStdString(), c.message) << c.what;
        EXPECT_EQ(cardButtonsText(card.buttons), c.buttons) << c.what;
    }
}

TEST(StreamErrorCard, LabelsGoThroughTheTranslation)
{
    const auto german = [](const QString &key) {
        // Here the placeholder sits inside brackets, so the number has to be filled in at its
        // place and not appended: 12 gives "Andere Versionen (12)".
        if (key == QLatin1String("other_versions_count"))
            return QStringLiteral("Andere Versionen ({n})");
        return QStringLiteral("de:") + key;
    };
    const ErrorCard card = streamErrorCard(
        cardInputs(QStringLiteral("unsupported_codec"), [](auto &in) { in.versionsCount = 12, in.versionsGiven = true; }),
        german);
    EXPECT_EQ(card.title, QStringLiteral("de:err_codec_title"));
    // This has to stop the test on failure, since the lines below index into the list, and an
    // index past the end is not allowed.
    ASSERT_EQ(card.buttons.size(), 2);
    EXPECT_EQ(card.buttons[0].label, QStringLiteral("de:retry"));
    EXPECT_EQ(card.buttons[1].label, QStringLiteral("Andere Versionen (12)"));
}

// Gives the layer a name for the comparison, so a mismatch prints as "ring" against "preroll" and
// not as two numbers. Two values missing from the switch would both read "?" and compare as equal,
// so a new layer needs its own case.
const char *statusLayerName(StatusLayer l)
{
    switch (l) {
    case StatusLayer::none: return "none";
    case StatusLayer::casting: return "casting";
    case StatusLayer::error: return "error";
    case StatusLayer::catchupSkip: return "catchupSkip";
    case StatusLayer::connecting: return "connecting";
    case StatusLayer::reconnecting: return "reconnecting";
    case StatusLayer::preroll: return "preroll";
    case StatusLayer::ring: return "ring";
    }
    return "?";
}

StatusLayerInputs layerInputs(const std::function<void(StatusLayerInputs &)> &edit)
{
    StatusLayerInputs in;
    // Called without a check, and an empty std::function would throw std::bad_function_call; the
    // row that changes nothing therefore still passes a lambda, with an empty body.
    edit(in);
    return in;
}

TEST(PlayerStatusLayer, FirstLayerThatApplies)
{
    using L = StatusLayer;
    struct Case
    {
        const char *what;
        StatusLayerInputs in;
        StatusLayer expected;
    };
    // Casting comes first, then an error, then a catch-up skip. Before the first frame, live and
    // local files show connecting and a network film the preroll, and a reconnect step turns live
    // or film to reconnecting. Afterwards live shows the ring while it buffers or waits on its
    // source. A film with a frame but not yet begun stays on the preroll even while buffering;
    // with reconnectStep 1 added, the same inputs give the ring.
    const Case cases[] = {
        {"live before a picture", layerInputs([](auto &in) { in.live = true; }), L::connecting},
        {"local file before a picture", layerInputs([](auto &in) { in.localFile = true; }), L::connecting},
        {"reconnect step 1", layerInputs([](auto &in) { in.live = true, in.reconnectStep = 1; }), L::reconnecting},
        {"a network film before its start", layerInputs([](auto &) {}), L::preroll},
        {"a film reconnecting before a picture", layerInputs([](auto &in) { in.reconnectStep = 2; }), L::reconnecting},
        {"live buffering after the picture",
         layerInputs([](auto &in) { in.live = true, in.sawFirstFrame = true, in.buffering = true; }), L::ring},
        {"live waiting on its source",
         layerInputs([](auto &in) { in.live = true, in.sawFirstFrame = true, in.waitingOnSource = true; }), L::ring},
        {"live playing", layerInputs([](auto &in) { in.live = true, in.sawFirstFrame = true; }), L::none},
        {"film after its first frame, not yet begun",
         layerInputs([](auto &in) { in.sawFirstFrame = true, in.buffering = true; }), L::preroll},
        {"film begun and buffering",
         layerInputs([](auto &in) { in.sawFirstFrame = true, in.playbackBegan = true, in.buffering = true; }),
         L::ring},
        {"film begun and playing", layerInputs([](auto &in) { in.sawFirstFrame = true, in.playbackBegan = true; }),
         L::none},
        {"a reconnect after the picture shows only the ring",
         layerInputs([](auto &in) { in.sawFirstFrame = true, in.reconnectStep = 1, in.buffering = true; }), L::ring},
        {"casting first",
         layerInputs([](auto &in) { in.casting = true, in.hasError = true, in.catchup = true, in.catchupSkipping = true; }),
         L::casting},
        {"error second",
         layerInputs([](auto &in) { in.hasError = true, in.catchup = true, in.catchupSkipping = true; }), L::error},
        {"catch-up skip pending after the picture",
         layerInputs([](auto &in) { in.catchup = true, in.catchupSkipping = true, in.sawFirstFrame = true; }),
         L::catchupSkip},
        {"catch-up slice into the programme before a picture",
         layerInputs([](auto &in) { in.catchup = true, in.live = true, in.catchupOrigin = 30min; }), L::catchupSkip},
        {"catch-up from the programme start before a picture",
         layerInputs([](auto &in) { in.catchup = true; }), L::preroll},
        {"catch-up slice into the programme after the picture",
         layerInputs([](auto &in) {
             // The origin stays at 30 minutes for as long as the slice plays, so it may only bring
             // up the skip layer until the first frame; after that the layer would cover the
             // picture.
             in.catchup = true, in.catchupOrigin = 30min, in.sawFirstFrame = true, in.playbackBegan = true;
         }),
         L::none},
        {"skipping flag without a catch-up item", layerInputs([](auto &in) { in.catchupSkipping = true, in.live = true; }),
         L::connecting},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(statusLayerName(chooseStatusLayer(c.in)), statusLayerName(c.expected)) << c.what;
}

TEST(RecordingBadge, MinutesAndSecondsThenHours)
{
    using namespace std::chrono;
    // Parts of a second are dropped, not rounded: 7 min 5.999 s reads 07:05. After 59:59 the next
    // second adds an hours field, which is not padded, while minutes and seconds keep two digits.
    // A negative time reads as zero.
    const std::pair<Duration, const char *> cases[] = {
        {0s, "00:00"},
        {7s, "00:07"},
        {7min + 5s + 999ms, "07:05"},
        {59min + 59s, "59:59"},
        {1h, "1:00:00"},
        {1h + 2min + 3s, "1:02:03"},
        {12h + 5s, "12:00:05"},
        {-3s, "00:00"},
    };
    for (const auto &[elapsed, text] : cases)
        EXPECT_EQ(recordingBadgeTime(elapsed).toStdString(), text);
}

TEST(PrerollMeta, KindThenShownSubtitle)
{
    struct Case
    {
        const char *what;
        PlayKind kind;
        bool catchup;
        // An absent subtitle and one made of blanks must both give the kind alone, without the
        // bullet.
        std::optional<QString> subtitle;
        const char *expected;
    };
    // The subtitle is trimmed before it is joined, so the blanks around 2021 do not reach the
    // line. A catch-up slice takes precedence over the kind: a channel and an episode with one
    // both read "Catch-up".
    const Case cases[] = {
        {"film with a year", PlayKind::vod, false, QStringLiteral("  2021 "), "Movie  •  2021"},
        {"film without a subtitle", PlayKind::vod, false, std::nullopt, "Movie"},
        {"film with a blank subtitle", PlayKind::vod, false, QStringLiteral("   "), "Movie"},
        {"episode", PlayKind::episode, false, QStringLiteral("S1 E2"), "Show  •  S1 E2"},
        {"catch-up of a channel", PlayKind::live, true, QStringLiteral("News at Ten"), "Catch-up  •  News at Ten"},
        {"catch-up of an episode", PlayKind::episode, true, std::nullopt, "Catch-up"},
    };
    for (const Case &c : cases) {
        Playable p;
        p.url = QStringLiteral("http://127.0.0.1/x");
        p.title = QStringLiteral("T");
        p.kind = c.kind;
        p.subtitle = c.subtitle;
        // An empty slice is enough: its presence marks the item as catch-up, and none of its
        // fields shows in the text.
        if (c.catchup)
            p.catchup = CatchupSlice{};
        EXPECT_EQ(prerollMeta(p).toStdString(), c.expected) << c.what;
    }
}

} // namespace
} // namespace zv
