#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <stdexcept>

#include <zlib.h>

namespace zv {

// Malformed or truncated gzip data; the message is the text a guide's row records.
class GzipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Inflates one gzip stream (or several in a row, as gzip allows) piece by piece. Whatever
// follows a whole stream and does not start another is padding and ignored.
class GzipInflater
{
public:
    // Receives each inflated piece; answering false stops the inflating.
    using Sink = std::function<bool(QByteArrayView)>;

    GzipInflater();
    ~GzipInflater();
    GzipInflater(const GzipInflater &) = delete;
    GzipInflater &operator=(const GzipInflater &) = delete;

    // False when the sink stopped. Throws GzipError on malformed data.
    bool push(QByteArrayView input, const Sink &sink);
    // Throws GzipError when the last stream has not ended.
    void finish() const;

private:
    z_stream m_z{};
    QByteArray m_out = QByteArray(64 * 1024, Qt::Uninitialized);
    bool m_ended = false;
    bool m_trailerIgnored = false;
};

} // namespace zv
