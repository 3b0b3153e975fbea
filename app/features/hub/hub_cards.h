#pragma once

#include "features/citycams/citycams_routes.h"
#include "features/hub/hub_models.h"
#include "widgets/vertical_openers.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace zv {

// What the hub's cards show, as maps for the views, and the clips they play.

// id, title, thumb ("" without one), duration (the label, "" when unknown).
QVariantMap hubVideoCard(const HubItem &item);
// id, title (the camera's name), image.
QVariantMap hubCamCard(const CityCam &cam);
QVariantList hubVideoCards(const QList<HubItem> &items, qsizetype limit = -1);
QVariantList hubCamCards(const QList<CityCam> &cams, qsizetype limit = -1);

// The cameras that are live streams, in order; still cameras never play in the hub.
QList<CityCam> hubPlayableCams(const QList<CityCam> &cams);

// Clips of each entry, in order; with `leaveOut` set, every entry of that id is left out.
QList<ArchiveClip> hubItemClips(const QList<HubItem> &items, const QString *leaveOut = nullptr);
QList<ArchiveClip> hubCamClips(const QList<CityCam> &cams);
// Clips of card maps (id and title).
QList<ArchiveClip> hubCardClips(const QVariantList &cards);

// Columns of the category screen's grids for a window width: 2 under 500, 3 under 800, else 5.
int hubColumnsFor(double windowWidth);

// "View all <n>".
QString hubViewAllLabel(qsizetype total);

} // namespace zv
