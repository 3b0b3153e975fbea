/*
 * Checks the picture server that other tests rely on, by sending it real requests through
 * HttpClient. Generated pictures are read back with Qt to confirm their size and format, and
 * scripted addresses are checked for the failures they should give. Each test has its own host, so
 * request counts start at zero.
 */
#include "support/image_host.h"

#include "core/http/http_client.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Waits for the answer. A refused request such as a 404 still comes back as a response, while a
// broken connection leaves here as an HttpError.
HttpResponse fetch(HttpClient &client, const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return runTask(client.send(std::move(request)));
}

QImage readBack(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is asked for before read(), while the reader still stands at the start of the
    // picture.
    if (format)
        *format = reader.format();
    return reader.read();
}

TEST(ImageHost, GeneratesPicturesOfAnySizeInTheFourFormats)
{
    ImageHost host;
    HttpClient client;
    struct Case { ImageFormat format; QByteArray readerName; };
    const Case cases[] = {{ImageFormat::Jpeg, "jpeg"}, {ImageFormat::Png, "png"}, {ImageFormat::Webp, "webp"}, {ImageFormat::Gif, "gif"}};
    for (const Case &c : cases) {
        const HttpResponse answer = fetch(client, host.generated({320, 180}, QStringLiteral("a name"), c.format));
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.headers.value("Content-Type"), imageMimeType(c.format));
        QByteArray format;
        EXPECT_EQ(readBack(answer.body, &format).size(), QSize(320, 180)) << c.readerName.constData();
        EXPECT_EQ(format, c.readerName);
    }
    EXPECT_EQ(fetch(client, host.missing(QStringLiteral("x.jpg"))).status, 404);
    EXPECT_EQ(fetch(client, host.server().url(QStringLiteral("/gen/0x10/a.jpg"))).status, 404);
    // Four generated pictures and the two 404 answers: refused requests count too.
    EXPECT_EQ(host.server().requestCount(), 6);
}

TEST(ImageHost, ManyAddressesCanShareFewPictures)
{
    ImageHost host;
    HttpClient client;
    const auto bytesOf = [&](const QString &name) { return fetch(client, host.generated({64, 96}, name)).body; };
    EXPECT_NE(bytesOf(QStringLiteral("one")), bytesOf(QStringLiteral("two")));
    // The same name gives the same bytes on every request, so the equality after
    // setDistinctPictures(1) comes from sharing and not from chance.
    EXPECT_EQ(bytesOf(QStringLiteral("one")), bytesOf(QStringLiteral("one")));
    host.setDistinctPictures(1);
    EXPECT_EQ(bytesOf(QStringLiteral("one")), bytesOf(QStringLiteral("two")));
}

TEST(ImageHost, ScriptsFailuresAndLogsRequests)
{
    ImageHost host;
    HttpClient client;
    // The 2 is the number of failures: requests one and two get 503, and the picture is served
    // from the third on.
    const QUrl flaky = host.serveFailingThen("/flaky.jpg", 503, 2, ImageHost::imageReply("jpeg bytes", ImageFormat::Jpeg));
    QList<int> statuses;
    for (int i = 0; i < 4; ++i)
        statuses << fetch(client, flaky).status;
    EXPECT_EQ(statuses, (QList<int>{503, 503, 200, 200}));
    EXPECT_EQ(host.requestCount("/flaky.jpg"), 4);

    const HttpResponse empty = fetch(client, host.serveEmpty("/empty.jpg"));
    EXPECT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.body.isEmpty());
    // A reset connection has no status to compare, so it can only show as an exception.
    EXPECT_THROW(fetch(client, host.serveReset("/reset.jpg")), HttpError);
    EXPECT_EQ(fetch(client, host.serveStatus("/gone.jpg", 410)).status, 410);
}

} // namespace
} // namespace zv::test
