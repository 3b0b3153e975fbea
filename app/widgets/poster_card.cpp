#include "widgets/poster_card.h"

#include "core/reactive/view_ref.h"
#include "core/text/title_match.h"
#include "state/poster_fallback_state.h"

namespace zv {

namespace {

// True when the input took a new value.
template<typename T>
bool posterCardTake(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

PosterCardState::PosterCardState(QObject *parent) : ContainerBoundController(parent) {}

PosterCardState::~PosterCardState() = default;

void PosterCardState::setName(const QString &name)
{
    if (!posterCardTake(m_name, name))
        return;
    Q_EMIT nameChanged();
    updateTitle();
    lookUp();
}

void PosterCardState::setTitleOverride(const QString &title)
{
    if (!posterCardTake(m_titleOverride, title))
        return;
    Q_EMIT titleOverrideChanged();
    updateTitle();
}

void PosterCardState::setPosterUrl(const QString &url)
{
    if (posterCardTake(m_posterUrl, url)) {
        Q_EMIT posterUrlChanged();
        lookUp();
    }
}

void PosterCardState::setContentId(const QString &id)
{
    if (posterCardTake(m_contentId, id)) {
        Q_EMIT contentIdChanged();
        lookUp();
    }
}

void PosterCardState::setIsSeries(bool isSeries)
{
    if (posterCardTake(m_isSeries, isSeries)) {
        Q_EMIT isSeriesChanged();
        lookUp();
    }
}

void PosterCardState::setSharedTitle(const QString &title)
{
    if (posterCardTake(m_sharedTitle, title)) {
        Q_EMIT sharedTitleChanged();
        lookUp();
    }
}

void PosterCardState::setAdult(bool adult)
{
    if (posterCardTake(m_adult, adult)) {
        Q_EMIT adultChanged();
        lookUp();
    }
}

void PosterCardState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    bindLookUp();
}

void PosterCardState::lookUp()
{
    // Until the card is on a container (still being made, or made without one) only its own
    // poster is known.
    if (!m_ref || !container()) {
        show(m_posterUrl.trimmed(), false);
        return;
    }
    // A card handed another item must not show the last one's poster until the lookup's turn:
    // its own poster, or the fallback, meanwhile.
    show(m_posterUrl.trimmed(), m_lookingUp);
    if (m_lookUpQueued)
        return;
    m_lookUpQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_lookUpQueued = false;
        bindLookUp();
    }, Qt::QueuedConnection);
}

void PosterCardState::bindLookUp()
{
    if (m_ref && container())
        m_ref->bind([this] { rebuild(); });
}

void PosterCardState::rebuild()
{
    QString url = m_posterUrl.trimmed();
    bool pending = false;
    // A lookup that failed counts as one that found nothing; one that reloads keeps showing
    // what it found before.
    const auto take = [&](const PosterLookup &lookup) {
        const AsyncValue<std::optional<QString>> answer = m_ref->watch(lookup);
        const std::optional<QString> *found = answer.valueOrNull();
        if (found && *found && !(*found)->trimmed().isEmpty())
            url = (*found)->trimmed();
        else if (answer.isLoading())
            pending = true;
    };

    const bool shared = !m_sharedTitle.trimmed().isEmpty();
    if (url.isEmpty() && !m_contentId.trimmed().isEmpty()) {
        if (shared)
            take(sharePosterProvider({m_isSeries ? QStringLiteral("series") : QStringLiteral("movie"), m_contentId, m_sharedTitle}));
        else
            take(m_isSeries ? seriesPosterFallbackProvider(m_contentId) : moviePosterFallbackProvider(m_contentId));
    }
    // Adult titles never travel to a title search, and a shared item is known only by its record.
    if (url.isEmpty() && !pending && !m_adult && !shared && !m_name.trimmed().isEmpty()) {
        take(m_isSeries ? catalogSeriesPosterByTitleProvider(m_name) : catalogPosterByTitleProvider(m_name));
        if (url.isEmpty() && !pending)
            take(externalPosterProvider({m_isSeries, m_name}));
    }
    show(url, url.isEmpty() && pending);
}

void PosterCardState::show(const QString &url, bool lookingUp)
{
    const bool changed = m_artworkUrl != url || m_lookingUp != lookingUp;
    m_artworkUrl = url;
    m_lookingUp = lookingUp;
    if (changed)
        Q_EMIT artworkUrlChanged();
}

void PosterCardState::updateTitle()
{
    const QString title = m_titleOverride.isEmpty() ? displayTitle(m_name) : m_titleOverride;
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

} // namespace zv
