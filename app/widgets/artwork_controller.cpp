#include "widgets/artwork_controller.h"

#include "core/async/clock.h"
#include "core/image/artwork_image_provider.h"
#include "core/image/dead_artwork.h"

namespace zv {

namespace {

Clock *&artworkClockSlot()
{
    static Clock *clock = nullptr;
    return clock;
}

} // namespace

void ArtworkController::setArtworkClock(Clock *clock)
{
    artworkClockSlot() = clock;
}

Clock &ArtworkController::artworkClock()
{
    Clock *clock = artworkClockSlot();
    return clock ? *clock : systemClock();
}

ArtworkController::ArtworkController(QObject *parent) : QObject(parent), m_retry(artworkClock())
{
}

ArtworkController::~ArtworkController()
{
    // Whatever the cancelled try still runs finds this controller gone.
    m_life.reset();
    m_cancel.cancel();
}

void ArtworkController::classBegin()
{
    m_complete = false;
}

void ArtworkController::componentComplete()
{
    m_complete = true;
    restart();
}

void ArtworkController::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    restart();
}

void ArtworkController::setAdult(bool adult)
{
    if (m_adult == adult)
        return;
    m_adult = adult;
    Q_EMIT adultChanged();
    restart();
}

void ArtworkController::setDecodeWidth(int width)
{
    width = std::max(0, width);
    if (m_decodeWidth == width)
        return;
    m_decodeWidth = width;
    Q_EMIT decodeWidthChanged();
    restart();
}

QString ArtworkController::effectiveUrl() const
{
    // Adult artwork is never fetched: the placeholder stands in for it.
    return m_adult ? QString() : m_url.trimmed();
}

void ArtworkController::restart()
{
    if (!m_complete)
        return;
    // The old try's late answer, if any, is no longer current.
    ++m_generation;
    m_retry.cancel();
    m_cancel.cancel();
    m_attempt = 0;
    const QString url = effectiveUrl();
    if (!isFetchableArtworkUrl(url) || isArtworkDead(url)) {
        m_firstTryQueued = false;
        enter(Stage::Idle);
        return;
    }
    // The first try goes out in the next turn: an element made or handed another address in
    // this one (a grid building its cells, a card given a new item input by input) asks once,
    // for what it holds then, and one dropped before then asks nothing.
    const bool queued = m_firstTryQueued;
    m_firstTryQueued = true;
    enter(Stage::Network);
    if (queued)
        return;
    QMetaObject::invokeMethod(this, [this] {
        if (!m_firstTryQueued)
            return;
        m_firstTryQueued = false;
        startTry(ArtworkRoute::Network);
    }, Qt::QueuedConnection);
}

void ArtworkController::startTry(ArtworkRoute route)
{
    // Another element may have proved the address dead since.
    if (isArtworkDead(effectiveUrl())) {
        enter(Stage::GaveUp);
        return;
    }
    m_cancel = CancelSource();
    const quint64 generation = ++m_generation;
    enter(route == ArtworkRoute::Network ? Stage::Network : Stage::Software);
    runTry(route).then([] {}, [this, alive = m_life.check(), generation, route](const std::exception &) {
        if (alive && generation == m_generation)
            tryFailed(route);
    });
}

QCoro::Task<void> ArtworkController::runTry(ArtworkRoute route)
{
    const auto alive = m_life.check();
    const quint64 generation = m_generation;
    const QString url = effectiveUrl();
    auto loading = ArtworkLoader::instance().load(url, ArtworkBounds{m_decodeWidth, 0}, route, m_cancel.token());
    const ArtworkResult result = co_await std::move(loading);
    if (!alive || generation != m_generation)
        co_return;
    if (result.loaded()) {
        m_shownRoute = route;
        enter(Stage::Shown, artworkImageSource({route, m_decodeWidth, m_attempt, url}));
    }
    else
        tryFailed(route);
}

void ArtworkController::tryFailed(ArtworkRoute route)
{
    if (route == ArtworkRoute::Software) {
        enter(Stage::GaveUp);
        return;
    }
    if (m_attempt >= kMaxAttempts) {
        startTry(ArtworkRoute::Software);
        return;
    }
    const int expected = m_attempt;
    const quint64 generation = m_generation;
    enter(Stage::Waiting);
    m_retry.start(std::chrono::milliseconds((expected + 1) * kRetryStepMs), [this, expected, generation] {
        if (m_stage != Stage::Waiting || m_attempt != expected || m_generation != generation)
            return;
        ++m_attempt;
        startTry(ArtworkRoute::Network);
    });
}

void ArtworkController::imageFailed(const QUrl &failedSource)
{
    if (m_stage != Stage::Shown || failedSource != m_source)
        return;
    tryFailed(m_shownRoute);
}

void ArtworkController::enter(Stage stage, const QUrl &source)
{
    m_stage = stage;
    if (m_source != source) {
        m_source = source;
        Q_EMIT sourceChanged();
    }
    // The try number may have moved with the stage staying the same.
    Q_EMIT stageChanged();
}

} // namespace zv
