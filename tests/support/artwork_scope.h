#pragma once

#include <QTemporaryDir>

namespace zv {
class Clock;
}

namespace zv::test {

// A clean artwork loader for one test: a disk cache folder of its own (so nothing a previous
// run cached answers for the stand-in), empty memory cache and dead set, and `clock` for the
// artwork's retry waits (null: the system clock). Everything is put back on destruction.
class ArtworkScope
{
public:
    explicit ArtworkScope(Clock *clock = nullptr);
    ~ArtworkScope();
    ArtworkScope(const ArtworkScope &) = delete;
    ArtworkScope &operator=(const ArtworkScope &) = delete;

private:
    QTemporaryDir m_cacheDir;
    QString m_previousDir;
};

} // namespace zv::test
