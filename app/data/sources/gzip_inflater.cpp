/*
 * Feeds compressed pieces through one zlib stream and hands the output to the caller's sink, at
 * most 64 KiB at a time. The stream state lives across push calls, so one stream may be split over
 * many of them; finish, called after the last piece, tells a whole stream from a truncated one.
 */
#include "data/sources/gzip_inflater.h"

#include <QString>

namespace zv {

GzipInflater::GzipInflater()
{
    // Adding 16 makes zlib expect a gzip header and trailer rather than its own format.
    if (inflateInit2(&m_z, 16 + MAX_WBITS) != Z_OK)
        throw GzipError("Could not start the gzip decoder");
}

GzipInflater::~GzipInflater()
{
    inflateEnd(&m_z);
}

bool GzipInflater::push(QByteArrayView input, const Sink &sink)
{
    if (m_trailerIgnored || input.isEmpty())
        return true;
    if (m_ended) {
        // Another member may follow; anything else after a whole stream is padding.
        if (static_cast<unsigned char>(input[0]) != 0x1F) {
            m_trailerIgnored = true;
            return true;
        }
        inflateReset(&m_z);
        m_ended = false;
    }
    m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
    m_z.avail_in = static_cast<uInt>(input.size());
    for (;;) {
        m_z.next_out = reinterpret_cast<Bytef *>(m_out.data());
        m_z.avail_out = static_cast<uInt>(m_out.size());
        const int rc = inflate(&m_z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            throw GzipError(QStringLiteral("Malformed gzip data: %1")
                                .arg(QString::fromLatin1(m_z.msg ? m_z.msg : "corrupt stream"))
                                .toStdString());
        }
        const qsizetype produced = m_out.size() - qsizetype(m_z.avail_out);
        if (produced > 0 && !sink(QByteArrayView(m_out.constData(), produced)))
            return false;
        if (rc == Z_STREAM_END) {
            m_ended = true;
            if (m_z.avail_in == 0)
                return true;
            const QByteArrayView rest(reinterpret_cast<const char *>(m_z.next_in), qsizetype(m_z.avail_in));
            return push(rest, sink);
        }
        // Room left in the output means inflate holds nothing back. After a full buffer the loop
        // runs again even without input, since more output may be pending.
        if (m_z.avail_in == 0 && m_z.avail_out != 0)
            return true;
        // That extra round may find nothing: Z_BUF_ERROR only says no progress was possible, and
        // the next push carries on.
        if (rc == Z_BUF_ERROR && produced == 0)
            return true;
    }
}

void GzipInflater::finish() const
{
    if (!m_ended)
        throw GzipError("Malformed gzip data: the stream ended early");
}

} // namespace zv
