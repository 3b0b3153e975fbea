/*
 * Settles which picture address a share's thumbnail shows. A changed input or a newly attached
 * container leads to lookUp, which binds rebuild to the ViewRef once there is one; before that
 * only the share's own logo can give a picture. Every result passes through show, which publishes
 * it.
 */
#include "features/friends/share_thumb.h"

#include "core/i18n/text_placeholders.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "state/poster_fallback_state.h"

#include <QUrl>

namespace zv {

QString shareKindIcon(const QString &kind)
{
    if (kind == QLatin1String("channel"))
        return QStringLiteral("live_tv");
    if (kind == QLatin1String("series"))
        return QStringLiteral("video_collection");
    return QStringLiteral("movie");
}

bool isShareImageAddress(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

ShareThumbState::ShareThumbState(QObject *parent) : ContainerBoundController(parent) {}

ShareThumbState::~ShareThumbState() = default;

void ShareThumbState::take(QString &field, const QString &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT inputChanged();
    lookUp();
}

void ShareThumbState::setKind(const QString &kind)
{
    take(m_kind, kind);
}

void ShareThumbState::setTitle(const QString &title)
{
    take(m_title, title);
}

void ShareThumbState::setRefId(const QString &refId)
{
    take(m_refId, refId);
}

void ShareThumbState::setLogo(const QString &logo)
{
    take(m_logo, logo);
}

void ShareThumbState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    lookUp();
}

void ShareThumbState::lookUp()
{
    if (m_ref && container())
        m_ref->bind([this] { rebuild(); });
    else
        show(isShareImageAddress(m_logo) ? m_logo.trimmed() : QString());
}

void ShareThumbState::rebuild()
{
    const QString logo = m_logo.trimmed();
    // A logo that is present but refused still ends the search: the thumbnail stays empty and the
    // poster lookup is not watched, even when the share has an id.
    if (!logo.isEmpty()) {
        show(isShareImageAddress(logo) ? logo : QString());
        return;
    }
    // A channel has no catalogue poster to look for.
    if (m_refId.trimmed().isEmpty() || isChannel()) {
        show({});
        return;
    }
    const AsyncValue<std::optional<QString>> answer = m_ref->watch(sharePosterProvider({m_kind, m_refId, m_title}));
    // The pointer is null while there is no value, and the optional inside is empty when no poster
    // was found; both give an empty address.
    const std::optional<QString> *found = answer.valueOrNull();
    show(found && *found && isShareImageAddress(**found) ? (*found)->trimmed() : QString());
}

void ShareThumbState::show(const QString &url)
{
    if (m_imageUrl == url)
        return;
    m_imageUrl = url;
    Q_EMIT imageUrlChanged();
}

QString ShareTexts::fillFirst(const QString &text, const QString &placeholder, const QString &value) const
{
    return fillPlaceholder(text, placeholder, value, Occurrences::First);
}

} // namespace zv
