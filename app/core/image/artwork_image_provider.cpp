#include "core/image/artwork_image_provider.h"

#include <QCoreApplication>
#include <QMutex>
#include <QQuickTextureFactory>
#include <QThread>

#include <atomic>

namespace zv {

namespace {

std::atomic<int> g_responsesAlive{0};

QString artworkRouteTag(ArtworkRoute route)
{
    return route == ArtworkRoute::Software ? QStringLiteral("sw") : QStringLiteral("net");
}

// One request of the engine. The engine makes it on its reader thread and moves on; it is
// moved to the UI thread at once, where the load runs, so finished() is sent on the thread
// the response lives on (the engine notices a response that finished before it listened) and
// the engine's deleteLater() lands where the load is. The engine reads the result on its
// reader thread, hence the lock. Only that thread ever deletes a response, so one still
// alive when the thread ends (its engine went, perhaps just after making it) ends itself.
class ArtworkImageResponse final : public QQuickImageResponse
{
public:
    ArtworkImageResponse() { ++g_responsesAlive; }
    ~ArtworkImageResponse() override { --g_responsesAlive; }
    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_error;
    }
    // Called on the reader thread. The engine still waits for finished(), which the aborted
    // load sends; sending it from here would make two.
    void cancel() override
    {
        QMetaObject::invokeMethod(this, [this] { m_cancel.cancel(); }, Qt::QueuedConnection);
    }

    // UI thread. The first call wins: the engine deletes a response once it has finished.
    void finish(const QImage &image, const QString &error)
    {
        if (m_finished)
            return;
        m_finished = true;
        {
            QMutexLocker lock(&m_mutex);
            m_image = image;
            m_error = error;
        }
        Q_EMIT finished();
        if (m_abandoned)
            deleteLater();
    }
    // UI thread, once the reader thread has ended: nobody wants the picture any more.
    void abandon()
    {
        m_abandoned = true;
        if (m_finished)
            deleteLater();
        else
            m_cancel.cancel();
    }
    CancelToken cancelToken() const { return m_cancel.token(); }

private:
    mutable QMutex m_mutex;
    QImage m_image;
    QString m_error;
    CancelSource m_cancel;
    bool m_finished = false;
    bool m_abandoned = false;
};

QString artworkErrorText(ArtworkOutcome outcome)
{
    return outcome == ArtworkOutcome::Dead ? QStringLiteral("no picture at this address")
                                           : QStringLiteral("picture not loaded");
}

QCoro::Task<void> serveArtwork(QPointer<ArtworkImageResponse> response, ArtworkImageId id)
{
    auto loading = ArtworkLoader::instance().load(id.url, ArtworkBounds{id.width, 0}, id.route, response->cancelToken());
    ArtworkResult result = co_await std::move(loading);
    if (response)
        response->finish(result.image, result.loaded() ? QString() : artworkErrorText(result.outcome));
}

} // namespace

QUrl artworkImageSource(const ArtworkImageId &id)
{
    const QByteArray address = id.url.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QUrl(QStringLiteral("image://%1/%2/%3/%4/%5")
                    .arg(QLatin1String(kArtworkProviderName), artworkRouteTag(id.route))
                    .arg(id.width)
                    .arg(id.attempt)
                    .arg(QString::fromLatin1(address)));
}

std::optional<ArtworkImageId> parseArtworkImageId(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 4)
        return std::nullopt;
    ArtworkImageId out;
    if (parts[0] == QLatin1String("sw"))
        out.route = ArtworkRoute::Software;
    else if (parts[0] != QLatin1String("net"))
        return std::nullopt;
    bool widthOk = false;
    bool attemptOk = false;
    out.width = parts[1].toInt(&widthOk);
    out.attempt = parts[2].toInt(&attemptOk);
    const auto decoded = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!widthOk || !attemptOk || out.width < 0 || !decoded)
        return std::nullopt;
    out.url = QString::fromUtf8(*decoded);
    return out;
}

int ArtworkImageProvider::responsesAlive()
{
    return g_responsesAlive.load();
}

QQuickImageResponse *ArtworkImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    Q_UNUSED(requestedSize); // the decode width travels in the id
    auto *response = new ArtworkImageResponse;
    response->moveToThread(QCoreApplication::instance()->thread());
    // The reader thread's end is sent once nothing of the engine runs on it any more.
    if (QThread *reader = QThread::currentThread(); reader != response->thread())
        QObject::connect(reader, &QThread::finished, response, &ArtworkImageResponse::abandon);
    const std::optional<ArtworkImageId> parsed = parseArtworkImageId(id);
    QMetaObject::invokeMethod(response, [response = QPointer<ArtworkImageResponse>(response), parsed] {
        if (!response)
            return;
        if (!parsed) {
            response->finish({}, QStringLiteral("not an artwork source"));
            return;
        }
        serveArtwork(response, *parsed).then([] {}, [response](const std::exception &) {
            if (response)
                response->finish({}, artworkErrorText(ArtworkOutcome::Failed));
        });
    }, Qt::QueuedConnection);
    return response;
}

} // namespace zv
