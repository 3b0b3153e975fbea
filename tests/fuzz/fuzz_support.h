#pragma once

// What every fuzz target shares: a core application for the Qt parts that want one, and a
// plain check that stops the run like a sanitizer report does.

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

} // namespace zv::fuzz

#define ZV_FUZZ_INIT()                                                                                      \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                    \
    {                                                                                                       \
        zv::fuzz::startQt();                                                                                \
        return 0;                                                                                           \
    }
