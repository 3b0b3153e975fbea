#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/category.h"
#include "data/models/live_channel.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QObject;

namespace zv {

class ProviderContainer;
class ViewRef;

// What the Live tab needs of screens and services of other parts of the program: the
// favourites order page opens a "not available yet" page; the lists answer what can be known
// here. Each is replaced by the work that brings it.

// "Live TV categories" and the guide sources of the active playlist, pages of the settings;
// the recordings screen standing alone; the favourite channels' order is not built yet. Each
// completes when its page closes.
QCoro::Task<void> openHiddenGroupsSettings(QObject *context);
QCoro::Task<void> openGuideSourcesPage(QObject *context);
QCoro::Task<void> openFavouritesReorder(QObject *context);
QCoro::Task<void> openRecordingsPage(QObject *context);

// The live statistics' channel count of a rail selection (the empty id: all channels); none
// while unknown. Watched, so the rail follows the count.
std::optional<int> catalogueLiveCount(const ViewRef &ref, const QString &selectionId);

// How many recordings the library lists; 0 until its first list is read and while it fails
// (a reload keeps the count it had).
extern const Provider<int> recordingsCountProvider;

} // namespace zv
