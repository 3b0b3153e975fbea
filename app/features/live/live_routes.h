#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QObject;

namespace zv {

class ProviderContainer;

// What other features open of the Live feature: the media groups' sheet, name prompt and
// management page. UI thread only.

// An item offered to a media group, built by the caller.
struct GroupItemRef
{
    QString kind; // "channel", "movie" or "series"; also the kind of the groups offered
    QString id;   // stream id of a channel or film, series id of a series
    std::optional<QString> playlistId{};
    QString name;
    std::optional<QString> image{};
    std::optional<QString> year{};
    std::optional<QString> containerExt{};
    std::optional<QString> categoryId{};
    bool isAdult = false;

    bool operator==(const GroupItemRef &) const = default;
};

// The add-to-group sheet of the item; completes when the sheet closes.
QCoro::Task<void> openAddToGroupSheet(QObject *context, GroupItemRef item);
// The same, without waiting.
void showAddToGroupSheet(QObject *context, GroupItemRef item);

// Asks for a name and creates a group of the kind: its new id, none when no name was given.
QCoro::Task<std::optional<QString>> promptCreateMediaGroup(QObject *context, ProviderContainer &container, QString kind);
// Pushes the management page of a kind's groups; completes when the page is closed.
QCoro::Task<void> openManageMediaGroups(QObject *context, QString kind);

// The stream id of a channel another screen asks the Live tab to preview; none when nobody asks.
extern const SettableProvider<std::optional<QString>> livePreviewChannelRequestProvider;

} // namespace zv
