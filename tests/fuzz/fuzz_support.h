#pragma once

// What every fuzz target shares: a core application for the Qt parts that want one, and a
// plain check that stops the run like a sanitizer report does.

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace zv::fuzz {

inline void startQt()
{
    static int argc = 1;
    static char name[] = "zelvoview_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    (void)app;
}

// A property the parser promises; breaking it is a finding like a crash.
inline void require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// What the program stores must read back as JSON, or the stored copy is lost on next start.
inline void requireJson(const QByteArray &stored, const char *what)
{
    QJsonParseError error{};
    QJsonDocument::fromJson(stored, &error);
    if (error.error != QJsonParseError::NoError)
        std::fprintf(stderr, "unreadable stored form: %s\n", qPrintable(error.errorString()));
    require(error.error == QJsonParseError::NoError, what);
}

// The input as a JSON object; anything else is no answer a reader would see.
inline std::optional<QJsonObject> jsonObjectFrom(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// How many objects a list holds; what is no list holds none.
inline qsizetype objectsIn(const QJsonValue &list)
{
    qsizetype n = 0;
    for (const QJsonValue &element : list.toArray())
        n += element.isObject() ? 1 : 0;
    return n;
}

// A kept text is trimmed and never empty; none at all is fine.
inline void requireTrimmedOrNone(const std::optional<QString> &text, const char *what)
{
    require(!text || (!text->isEmpty() && text->trimmed() == *text), what);
}

} // namespace zv::fuzz

#define ZV_FUZZ_INIT()                                                                                      \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                    \
    {                                                                                                       \
        zv::fuzz::startQt();                                                                                \
        return 0;                                                                                           \
    }
