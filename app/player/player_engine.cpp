/*
 * Turns playback errors and track data into text; neither label() can come out empty, because the
 * last fallback has a fixed word in it.
 */
#include "player/player_engine.h"

namespace zv {

PlayerError::PlayerError(QString code, QString message, std::exception_ptr failure)
    : m_code(std::move(code)), m_message(std::move(message)), m_failure(std::move(failure))
{
}

QString PlayerError::toString() const
{
    // One arg() call fills both places, so a "%2" inside the code stays as it is.
    return QStringLiteral("PlayerError(%1: %2)").arg(m_code, m_message);
}

FirstFrameTimeout::FirstFrameTimeout(std::chrono::seconds limit)
    : std::runtime_error(QStringLiteral("No first frame within %1s").arg(limit.count()).toStdString()),
      m_limit(limit)
{
}

namespace {

// Treats an empty string as missing: title "" with language "eng" gives the label "eng".
std::optional<QString> nonEmpty(const std::optional<QString> &s)
{
    if (s && !s->isEmpty())
        return s;
    return std::nullopt;
}

} // namespace

QString AudioTrackInfo::label() const
{
    if (auto t = nonEmpty(title))
        return *t;
    if (auto l = nonEmpty(language))
        return *l;
    if (id == QLatin1String("auto"))
        return QStringLiteral("Auto");
    return QStringLiteral("Track ") + id;
}

QString SubtitleTrackInfo::label() const
{
    if (auto t = nonEmpty(title))
        return *t;
    if (auto l = nonEmpty(language))
        return *l;
    // Unlike audio, "auto" has no special case here and would give "Track auto".
    return QStringLiteral("Track ") + id;
}

} // namespace zv
