/*
 * Turns hub items and cameras into the maps that views draw and the clips that the player queues.
 * Cards and clips keep the order of their input. hubCardClips goes back from cards to clips, so
 * the key names the two card builders write must match those it reads. The functions hold no
 * state.
 */
#include "features/hub/hub_cards.h"

namespace zv {

QVariantMap hubVideoCard(const HubItem &item)
{
    return {{QStringLiteral("id"), item.id},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("thumb"), item.thumb.value_or(QString())},
            {QStringLiteral("duration"), item.durationLabel()}};
}

// The name is stored under title, the key hubCardClips reads, so camera cards and video cards can
// be played alike.
QVariantMap hubCamCard(const CityCam &cam)
{
    return {{QStringLiteral("id"), cam.id}, {QStringLiteral("title"), cam.name}, {QStringLiteral("image"), cam.image}};
}

QVariantList hubVideoCards(const QList<HubItem> &items, qsizetype limit)
{
    // A negative limit means no limit: 35 items give 35 cards at -1, 20 at 20 and none at 0.
    const qsizetype n = limit < 0 ? items.size() : std::min(limit, items.size());
    QVariantList cards;
    cards.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        cards.append(hubVideoCard(items.at(i)));
    return cards;
}

QVariantList hubCamCards(const QList<CityCam> &cams, qsizetype limit)
{
    const qsizetype n = limit < 0 ? cams.size() : std::min(limit, cams.size());
    QVariantList cards;
    cards.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        cards.append(hubCamCard(cams.at(i)));
    return cards;
}

QList<CityCam> hubPlayableCams(const QList<CityCam> &cams)
{
    QList<CityCam> live;
    for (const CityCam &cam : cams)
        if (cam.isLiveStream())
            live.append(cam);
    return live;
}

QList<ArchiveClip> hubItemClips(const QList<HubItem> &items, const QString *leaveOut)
{
    QList<ArchiveClip> clips;
    clips.reserve(items.size());
    for (const HubItem &item : items)
        if (!leaveOut || item.id != *leaveOut)
            clips.append(archiveClipOf(item.id, item.title));
    return clips;
}

QList<ArchiveClip> hubCamClips(const QList<CityCam> &cams)
{
    QList<ArchiveClip> clips;
    clips.reserve(cams.size());
    for (const CityCam &cam : cams)
        clips.append(archiveClipOf(cam.id, cam.name));
    return clips;
}

// One clip per card, even when a key is absent (its text is then empty), so an index into the
// cards also fits the result.
QList<ArchiveClip> hubCardClips(const QVariantList &cards)
{
    QList<ArchiveClip> clips;
    clips.reserve(cards.size());
    for (const QVariant &card : cards) {
        const QVariantMap map = card.toMap();
        clips.append(archiveClipOf(map.value(QStringLiteral("id")).toString(), map.value(QStringLiteral("title")).toString()));
    }
    return clips;
}

// Each bound belongs to the wider layout: 499 gives 2, 500 gives 3, 800 gives 5.
int hubColumnsFor(double windowWidth)
{
    if (windowWidth < 500)
        return 2;
    if (windowWidth < 800)
        return 3;
    return 5;
}

QString hubViewAllLabel(qsizetype total)
{
    return QStringLiteral("View all ") + QString::number(total);
}

} // namespace zv
