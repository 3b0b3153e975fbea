#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class QJsonObject;

namespace zv {

class CacheJsonWriter;

// An external subtitle file of a film or episode. A two-field value: copies are cheap and
// equal when their fields are.
struct SubtitleSource
{
    QString url; // always begins with "http"
    std::optional<QString> lang;

    // A `subtitles` value of any shape: texts and objects with an http address are kept in
    // order, everything else is skipped.
    static QList<SubtitleSource> parseList(const QJsonValue &value);
    // The subtitles of a film's or episode's details: those of its `info` object when that
    // holds the key with a value, else those of the outer object.
    static QList<SubtitleSource> parseDetailList(const QJsonObject &info, const QJsonObject &outer);

    // {"url", "lang" only when present}
    void writeJson(CacheJsonWriter &writer) const;
    QByteArray toJson() const;
    static void writeList(CacheJsonWriter &writer, const QList<SubtitleSource> &list);

    bool operator==(const SubtitleSource &) const = default;
};

} // namespace zv
