/*
 * Works out what the player draws over the video from plain input values. chooseStatusLayer picks
 * one layer by testing conditions in order of priority. streamErrorCard joins texts and buttons
 * that are chosen separately from the same inputs, so a new error case has to be considered in
 * both places. The remaining functions format the recording badge's time and the preroll line.
 */
#include "features/player/player_cards.h"

#include "core/i18n/text_placeholders.h"

#include <QStringList>

#include <algorithm>
#include <chrono>

namespace zv {

namespace {

const QString kTakenOver = QStringLiteral("taken_over");

struct CardTexts
{
    QString title;
    QString message;
};

// The prefix err_open looks up err_open_title and err_open_msg.
CardTexts translatedTexts(const std::function<QString(const QString &)> &tr, const QString &prefix)
{
    return {tr(prefix + QStringLiteral("_title")), tr(prefix + QStringLiteral("_msg"))};
}

// The first match wins, so the order ranks the causes: an unsupported picture, then the playlist's
// state, then the error code, with err_open for whatever is left.
CardTexts cardTexts(const ErrorCardInputs &in, const std::function<QString(const QString &)> &tr)
{
    if (in.unsupported)
        return translatedTexts(tr, QStringLiteral("err_unsupported"));
    // A recording file skips the playlist's health and the delivery block, so an expired playlist
    // does not hide what is wrong with the file.
    if (!in.recordingFile) {
        switch (in.health) {
        case PlaylistHealth::expired:
            return translatedTexts(tr, QStringLiteral("playlist_expired_empty"));
        case PlaylistHealth::refused:
            return translatedTexts(tr, QStringLiteral("playlist_refused"));
        case PlaylistHealth::unreachable:
            return translatedTexts(tr, QStringLiteral("playlist_unreachable"));
        case PlaylistHealth::ok:
            break;
        }
        if (in.deliveryBlocked)
            return translatedTexts(tr, QStringLiteral("err_blocked"));
    }
    if (in.code == kTakenOver) {
        if (isRecordingTakeover(in)) {
            // A missing or blank watcher gives "Another device is recording", while " Kitchen "
            // gives "Kitchen is recording".
            const QString watcher = in.takeoverWatcher.value_or(QString()).trimmed();
            return {(watcher.isEmpty() ? QStringLiteral("Another device") : watcher) + QStringLiteral(" is recording"),
                    in.message};
        }
        return {QStringLiteral("Another device is watching"), in.message};
    }
    if (in.code == QLatin1String("unsupported_format"))
        return translatedTexts(tr, QStringLiteral("err_unsupported"));
    if (in.code == QLatin1String("unsupported_codec"))
        return translatedTexts(tr, QStringLiteral("err_codec"));
    if (in.code == QLatin1String("decode_failed"))
        return translatedTexts(tr, QStringLiteral("err_decode_failed"));
    if (in.code == QLatin1String("stream_froze"))
        return translatedTexts(tr, QStringLiteral("err_froze"));
    // Placed below the code checks, so a recording that fails with decode_failed still gets that
    // code's text.
    if (in.recordingFile)
        return {QStringLiteral("This recording is damaged"),
                QStringLiteral("The recording was interrupted while it was being made, and the picture cannot be "
                               "read past this point. Everything before it still plays.")};
    return translatedTexts(tr, QStringLiteral("err_open"));
}

QList<CardButton> cardButtons(const ErrorCardInputs &in, const std::function<QString(const QString &)> &tr)
{
    QList<CardButton> buttons;
    // Only the first button is filled and takes focus.
    const auto add = [&buttons](const QString &icon, const QString &label, CardAction action) {
        // isEmpty() is read before the append, so the order of the add calls decides which button
        // is primary.
        buttons.append(CardButton{icon, label, action, buttons.isEmpty()});
    };
    const bool hasVersions = in.versionsCount > 0 && in.versionsGiven;
    const auto addVersions = [&] {
        add(QStringLiteral("layers"),
            fillPlaceholder(tr(QStringLiteral("other_versions_count")), QStringLiteral("{n}"),
                            QString::number(in.versionsCount)),
            CardAction::versions);
    };

    if (isRecordingTakeover(in)) {
        add(QStringLiteral("play_arrow"), QStringLiteral("Watch here"), CardAction::watchHere);
        add(QStringLiteral("home"), QStringLiteral("Don't watch"), CardAction::back);
        return buttons;
    }
    const bool takenOver = in.code == kTakenOver;
    // Retrying cannot help: the device cannot show this picture, or another device holds the line.
    if (in.unsupported || takenOver) {
        // Another version may suit the device, so it comes before the back button and becomes the
        // primary one.
        if (!takenOver && hasVersions)
            addVersions();
        if (takenOver)
            add(QStringLiteral("home"), tr(QStringLiteral("home")), CardAction::home);
        else
            add(QStringLiteral("arrow_back"), tr(QStringLiteral("back")), CardAction::back);
        return buttons;
    }
    // A live channel with a next one and 3 versions gets retry, next channel and versions, with
    // retry primary.
    add(QStringLiteral("refresh"), tr(QStringLiteral("retry")), CardAction::retry);
    if (in.live && in.canZapNext)
        add(QStringLiteral("skip_next"), tr(QStringLiteral("next_channel")), CardAction::nextChannel);
    if (hasVersions)
        addVersions();
    return buttons;
}

} // namespace

StatusLayer chooseStatusLayer(const StatusLayerInputs &in)
{
    if (in.casting)
        return StatusLayer::casting;
    if (in.hasError)
        return StatusLayer::error;
    // Ranks above the connecting and preroll layers: a slice opened at an offset above zero counts
    // as a skip until its first frame.
    if (in.catchup && (in.catchupSkipping || (!in.sawFirstFrame && in.catchupOrigin > Duration::zero())))
        return StatusLayer::catchupSkip;
    const bool reconnecting = in.reconnectStep > 0;
    // Before the first frame a film with reconnectStep 0 gets the preroll, but with step 2 it gets
    // the reconnecting layer.
    if (!in.sawFirstFrame) {
        if (in.live || in.localFile || reconnecting)
            return reconnecting ? StatusLayer::reconnecting : StatusLayer::connecting;
        return StatusLayer::preroll;
    }
    // A first frame alone does not end the preroll of a film that is not a local file;
    // playbackBegan or a reconnect does.
    if (in.live || in.localFile || in.playbackBegan || reconnecting)
        return in.buffering || in.waitingOnSource ? StatusLayer::ring : StatusLayer::none;
    return StatusLayer::preroll;
}

bool isRecordingTakeover(const ErrorCardInputs &in)
{
    return in.takeoverRecording && !in.takeoverRecording->isEmpty() && in.watchHereGiven;
}

ErrorCard streamErrorCard(const ErrorCardInputs &in, const std::function<QString(const QString &key)> &tr)
{
    const CardTexts texts = cardTexts(in, tr);
    return {in.code == kTakenOver, texts.title, texts.message, cardButtons(in, tr)};
}

QString recordingBadgeTime(Duration elapsed)
{
    // Whole seconds, cut and not rounded: 59.9 seconds gives 00:59.
    const qint64 s = std::max<qint64>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 0);
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const qint64 hours = s / 3600;
    if (hours == 0)
        return two(s / 60) + QLatin1Char(':') + two(s % 60);
    // For 3661 seconds the parts are 1, 61 % 60 = 1 and 1, giving 1:01:01.
    return QString::number(hours) + QLatin1Char(':') + two(s / 60 % 60) + QLatin1Char(':') + two(s % 60);
}

QString prerollMeta(const Playable &playable)
{
    QStringList parts;
    // Catch-up is tested first, so a catch-up item of kind episode reads "Catch-up" and not
    // "Show".
    if (playable.catchup)
        parts << QStringLiteral("Catch-up");
    else if (playable.kind == PlayKind::episode)
        parts << QStringLiteral("Show");
    else
        parts << QStringLiteral("Movie");
    if (playable.subtitle && !playable.subtitle->trimmed().isEmpty()) {
        // The shown form is tested by itself, so a blank one adds no part and leaves no dangling
        // separator.
        const QString shown = playable.shownSubtitle().value_or(QString()).trimmed();
        if (!shown.isEmpty())
            parts << shown;
    }
    return parts.join(QStringLiteral("  •  "));
}

} // namespace zv
