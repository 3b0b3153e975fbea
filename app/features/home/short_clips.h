#pragma once

#include "core/async/clock.h"
#include "core/reactive/provider.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace zv {

// One clip of the trending shorts feed, as the maker's service sent it.
struct ShortClip
{
    QString id;      // a video id of the public video platform, never empty, kept as sent
    QString title;   // trimmed; "Short" when the entry had none
    QString channel; // trimmed; may be empty

    // A clip of one "clips" entry; none unless it is an object whose "id" is a non-empty text.
    // Never throws.
    static std::optional<ShortClip> tryParse(const QJsonValue &value);

    // The title without its hashtag words and with its spaces folded.
    QString displayTitle() const;
    // The display title, else the channel, else the raw title.
    QString label() const;
    // The still picture on the thumbnail host; the id goes as one percent-encoded segment.
    QUrl thumb() const;

    bool operator==(const ShortClip &) const = default;
};

inline constexpr std::chrono::seconds kShortsTimeout{10};

// The clips of one answer of "/api/shorts.php", in feed order; empty for anything but an
// object whose "clips" is a list. Never throws.
QList<ShortClip> parseShortClips(const QByteArray &body);

// The clock the feed's time limit runs on; tests put a fake one in.
extern const Provider<Clock *> shortsClockProvider;
// The trending shorts, fetched once for the life of the process: empty on any failure, never
// fetched again.
extern const AsyncProvider<QList<ShortClip>> trendingShortsProvider;

} // namespace zv
