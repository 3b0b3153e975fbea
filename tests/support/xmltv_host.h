#pragma once

#include "support/stand_in_server.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zv::test {

// One programme of a made-up guide.
struct XmltvProgramme
{
    QString channel;
    qint64 start = 0;               // epoch seconds
    std::optional<qint64> stop;     // none: no "stop" attribute
    QString title;
    std::optional<QString> desc;
    std::optional<QString> subTitle;
};

// An epoch time in XMLTV's form "YYYYMMDDhhmmss +0000".
QString xmltvTime(qint64 epochSeconds);

// A whole XMLTV document (with a "channel" element per channel) in UTF-8.
QByteArray xmltvDocument(const QList<XmltvProgramme> &programmes);

// `count` half-hour programmes spread over `channels` channels ("ch0", "ch1" …), the first
// starting at `firstStart`, each channel's programmes back to back. Cheap enough for
// hundreds of thousands of programmes.
QByteArray xmltvBulk(int count, qint64 firstStart, int channels = 50);

// A reader of guide files kept under tests/fixtures/xmltv.
QByteArray xmltvFixture(const QString &name);

// An XMLTV host: serves guides plain, gzipped with "Content-Encoding: gzip", or as a plain
// .gz file, and any scripted fault the stand-in server knows.
class XmltvHost
{
public:
    enum class Serving { Plain, GzipEncoded, GzipFile };

    explicit XmltvHost(StandInServer::Transport transport = StandInServer::Transport::Plain);

    QUrl serve(const QString &path, const QByteArray &document, Serving serving = Serving::Plain);
    QUrl serve(const QString &path, const StandInReply &reply);

    StandInServer &server() { return m_server; }

private:
    StandInServer m_server;
};

} // namespace zv::test
