#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/category.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace zv {

class ContentRepository;
class ProviderContainer;

// Key of a favourite heart: value-equal, so every view of one item shares its holder.
struct FavouriteRef
{
    QString contentType;
    QString contentId;
    QString playlistId;
    bool operator==(const FavouriteRef &) const = default;
};
size_t qHash(const FavouriteRef &key, size_t seed = 0) noexcept;

// Key of a film's resume progress; every key is made with kind "movie".
struct ResumeKey
{
    QString kind = QStringLiteral("movie");
    QString contentId;
    QString playlistId;
    bool operator==(const ResumeKey &) const = default;
};
size_t qHash(const ResumeKey &key, size_t seed = 0) noexcept;

enum class VodKind { movie, series };

// A film or series as a media group member, as a detail page hands it to the group sheet.
struct VodGroupItem
{
    VodKind kind = VodKind::movie;
    QString itemId;
    QString playlistId;
    QString name;
    QString imageUrl;
    std::optional<QString> year;
    std::optional<QString> containerExt; // films only
    std::optional<QString> categoryId;
    bool isAdult = false;
};

// What the item actions need of screens and services that are built later. Each hook starts
// with a neutral answer; the subsystem that owns the real one sets it at start-up. UI thread.
struct ContentActionHooks
{
    // The catalogue of one playlist. Neutral: the active playlist's repository for an empty
    // id or the active id, else none.
    std::function<QCoro::Task<std::shared_ptr<ContentRepository>>(ProviderContainer &, QString playlistId)> contentRepoForPlaylist;
    // The current adult category ids of the active playlist, read without waiting; none while
    // they are not known. Neutral: none.
    std::function<std::optional<QSet<QString>>(ProviderContainer &)> adultCategoryIds;
    // The same ids once they are known, waiting while they load; none when they cannot be
    // known. Neutral: the answer of adultCategoryIds at once, and without one the empty set,
    // since no adult rules are installed to know any.
    std::function<QCoro::Task<std::optional<QSet<QString>>>(ProviderContainer &)> settledAdultCategoryIds;
    // Whether a title carries an adult filing tag. Neutral: the "[x]" / "(x)" prefix.
    std::function<bool(const QString &)> isAdultItemTitle;
    // The placeholder id of a received share not matched to a local channel. Neutral: the
    // "unresolved:" prefix.
    std::function<bool(const QString &)> isUnresolvedShareId;
    // The category list the Movies or Series tab shows. Neutral: the VOD scope's catalogue.
    std::function<QCoro::Task<QList<Category>>(ProviderContainer &, VodKind)> vodCategories;
    // Opens the add-to-group sheet for a film or series of a detail page and completes when it
    // closes. Neutral: none, so the detail pages leave their Add to group action out.
    std::function<QCoro::Task<void>(QObject *context, VodGroupItem item)> openVodAddToGroupSheet;
};

ContentActionHooks &contentActionHooks();
// Puts every hook back to its neutral answer (tests).
void resetContentActionHooks();

} // namespace zv
