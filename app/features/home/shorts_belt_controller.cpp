/*
 * Turns the trending shorts feed into card maps for QML and opens the shorts player on a chosen
 * card. Attaching binds rebuild() to the container, and rebuild() keeps the clips and their cards
 * in step, so one index is valid for both. open() hands the whole card list to the pushed screen,
 * not just the chosen clip.
 */
#include "features/home/shorts_belt_controller.h"

#include "core/navigation/navigator.h"
#include "core/reactive/view_ref.h"
#include "player/web/youtube_player_controller.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QVariantMap>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcShortsBelt, "zv.home.shorts.belt")

const QUrl kPlayerScreenUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ShortsPlayerScreen.qml"));

QVariantMap cardOf(const ShortClip &clip)
{
    // The thumbnail address is written fully encoded, so that escaped characters of the id stay
    // escaped in the string.
    return QVariantMap{{QStringLiteral("id"), clip.id},
                       {QStringLiteral("title"), clip.title},
                       {QStringLiteral("channel"), clip.channel},
                       {QStringLiteral("label"), clip.label()},
                       {QStringLiteral("thumb"), clip.thumb().toString(QUrl::FullyEncoded)}};
}

// The cards carry each clip's id, title and channel, which is what the player reads.
void openShortsPlayer(const QVariantList &cards, int index)
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcShortsBelt) << "no root navigator to show the shorts player on";
        return;
    }
    navigator->push(QVariant(kPlayerScreenUrl), {{QStringLiteral("clips"), cards}, {QStringLiteral("startIndex"), index}});
}

} // namespace

ShortsBeltController::ShortsBeltController(QObject *parent) : ContainerBoundController(parent) {}

ShortsBeltController::~ShortsBeltController() = default;

void ShortsBeltController::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void ShortsBeltController::rebuild()
{
    QList<ShortClip> clips;
    // The feed is watched before the player check, so the dependency is registered even when the
    // belt stays empty.
    const AsyncValue<QList<ShortClip>> feed = m_ref->watch(trendingShortsProvider);
    // Without a player a card could open nothing: the belt stays off, as for an empty feed.
    if (embeddedYoutubePlayerAvailable() && !feed.isLoading() && feed.hasValue() && !feed.hasError())
        clips = feed.requireValue();
    // An unchanged list leaves the cards alone and sends no signal, so the view has no reason to
    // rebuild its delegates.
    if (clips == m_clips)
        return;
    m_clips = std::move(clips);
    m_cards.clear();
    for (const ShortClip &clip : m_clips)
        m_cards.append(cardOf(clip));
    Q_EMIT cardsChanged();
}

void ShortsBeltController::open(int index)
{
    // An index outside the current clips is ignored.
    if (index >= 0 && index < m_clips.size())
        openShortsPlayer(m_cards, index);
}

} // namespace zv
