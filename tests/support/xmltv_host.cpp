#include "support/xmltv_host.h"

#include "support/fixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zv::test {

namespace {

// Covers the angle brackets, ampersand and double quote, which suffices for element text and for
// the double-quoted attributes used here.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

// Formats in UTC, which is what makes the fixed offset true: 0 gives "19700101000000 +0000".
QString xmltvTime(qint64 epochSeconds)
{
    return QDateTime::fromSecsSinceEpoch(epochSeconds, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

QByteArray xmltvDocument(const QList<XmltvProgramme> &programmes)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
                                 "<tv generator-info-name=\"stand-in\">\n");
    QStringList channels;
    // Collects the channels in order of first appearance, each once, so that their elements can
    // precede the programmes.
    for (const auto &p : programmes) {
        if (!channels.contains(p.channel))
            channels << p.channel;
    }
    for (const QString &c : channels)
        out += QStringLiteral("  <channel id=\"%1\"><display-name>%1</display-name></channel>\n").arg(escaped(c));
    for (const auto &p : programmes) {
        out += QStringLiteral("  <programme start=\"%1\"").arg(xmltvTime(p.start));
        if (p.stop)
            out += QStringLiteral(" stop=\"%1\"").arg(xmltvTime(*p.stop));
        out += QStringLiteral(" channel=\"%1\">").arg(escaped(p.channel));
        out += QStringLiteral("<title lang=\"en\">%1</title>").arg(escaped(p.title));
        if (p.subTitle)
            out += QStringLiteral("<sub-title>%1</sub-title>").arg(escaped(*p.subTitle));
        if (p.desc)
            out += QStringLiteral("<desc>%1</desc>").arg(escaped(*p.desc));
        out += QStringLiteral("</programme>\n");
    }
    out += QStringLiteral("</tv>\n");
    return out.toUtf8();
}

QByteArray xmltvBulk(int count, qint64 firstStart, int channels)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    out.reserve(count * 150 + 64);
    for (int i = 0; i < count; ++i) {
        const int channel = i % channels;
        // The integer division moves on by one slot after each round of channels. With 50
        // channels, programme 120 is on ch20 and starts 2 * 1800 = 3600 s after firstStart. The
        // channel count must not be zero.
        const qint64 start = firstStart + qint64(i / channels) * 1800;
        out += "<programme start=\"";
        out += xmltvTime(start).toLatin1();
        out += "\" stop=\"";
        out += xmltvTime(start + 1800).toLatin1();
        out += "\" channel=\"ch";
        out += QByteArray::number(channel);
        out += "\"><title>Show ";
        out += QByteArray::number(i);
        out += "</title></programme>\n";
    }
    out += "</tv>\n";
    return out;
}

QByteArray xmltvFixture(const QString &name)
{
    return test::readFixture(QStringLiteral("xmltv/") + name);
}

XmltvHost::XmltvHost(StandInServer::Transport transport) : m_server(transport) {}

QUrl XmltvHost::serve(const QString &path, const QByteArray &document, Serving serving)
{
    switch (serving) {
    case Serving::Plain:
        return serve(path, StandInReply::text(document, "application/xml"));
    case Serving::GzipEncoded:
        return serve(path, StandInReply::gzipped(document, StandInReply::GzipLabel::ContentEncoding, "application/xml"));
    case Serving::GzipFile:
        // The gzip is labelled as a file only, unlike the case above, where it is a content
        // encoding.
        return serve(path, StandInReply::gzipped(document, StandInReply::GzipLabel::FileOnly));
    }
    return {};
}

QUrl XmltvHost::serve(const QString &path, const StandInReply &reply)
{
    m_server.route("GET", path, reply);
    return m_server.url(path);
}

} // namespace zv::test
