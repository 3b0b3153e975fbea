/*
 * Builds the wording of the record button's questions and notices, asks for confirmation through a
 * popup, and finds the running recording that occupies a full line. The popup is reached through a
 * provider whose value is the asking function itself, so callers use whichever function their
 * container holds. The text helpers keep no state and look their strings up on each call.
 */
#include "features/live/live_recording.h"

#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/ref.h"
#include "widgets/popup_stage.h"

#include <QUrl>
#include <QVariantMap>

namespace zv {

namespace {

const QUrl kLiveRecordConfirmUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/LiveRecordConfirmDialog.qml"));

} // namespace

QCoro::Task<bool> showLiveRecordConfirm(QObject *context, QString title, QString body, QString actionLabel)
{
    auto asking = askPopup(context, kLiveRecordConfirmUrl,
                           withRootNavigator({{QStringLiteral("title"), title},
                                              {QStringLiteral("body"), body},
                                              {QStringLiteral("actionLabel"), actionLabel}}));
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

const Provider<LiveRecordConfirm> liveRecordConfirmProvider =
    Provider<LiveRecordConfirm>([](Ref &) -> LiveRecordConfirm { return showLiveRecordConfirm; }).named("liveRecordConfirmProvider");

QString liveRecordConfirmTitle(const QString &channelName)
{
    // With the text "Record %s?" and a channel called "A %s", the result is "Record A %s?": the
    // "%s" inside the name is not filled again.
    return fillPlaceholder(uiText(QStringLiteral("record_confirm_title")), QStringLiteral("%s"), channelName, Occurrences::First);
}

QString liveRecordNotice(const QString &key, const QString &channelName)
{
    return uiText(key) + QStringLiteral(" · ") + channelName;
}

QString liveLineFullBody(const LineAnswer &line)
{
    return uiText(QStringLiteral("already_recording_body")) + QStringLiteral(" \"") + line.names() + QStringLiteral("\".");
}

std::optional<ActiveRecording> liveLineHolder(const LineAnswer &line, const QList<ActiveRecording> &running)
{
    // A first recording use without an id cannot be matched, so the answer is none rather than
    // some other recording.
    const std::optional<LineUse> first = line.firstRecording();
    if (!first || !first->recordingId)
        return std::nullopt;
    for (const ActiveRecording &recording : running)
        if (recording.id == *first->recordingId)
            return recording;
    return std::nullopt;
}

} // namespace zv
