/*
 * Drives the hub's category screen and the page of one city's cameras. Once a category is set and
 * a container attached, bind watches the category's collections, and rebuild derives the status,
 * the card maps for the views and, for one slug, the camera blocks. Models and card maps are kept
 * as parallel lists, so the indexes views send back to the play and open methods find the right
 * entry. The camera page has a smaller controller that plays straight from the card maps it was
 * given.
 */
#include "features/hub/hub_category_controller.h"

#include "core/navigation/navigator.h"
#include "core/reactive/view_ref.h"
#include "features/hub/hub_cards.h"
#include "features/hub/hub_pages.h"
#include "features/hub/hub_state.h"
#include "widgets/vertical_openers.h"

#include <QLoggingCategory>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcHubCategory, "zv.hub.category")

const QUrl kCamGroupScreenUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/HubCamGroupScreen.qml"));

// The cams of the Live Cams category's cities come from the city cams service.
const QString kLiveCamsSlug = QStringLiteral("live_cams");

} // namespace

HubCategoryController::HubCategoryController(QObject *parent) : ContainerBoundController(parent) {}

HubCategoryController::~HubCategoryController() = default;

void HubCategoryController::setCategory(const QVariant &category)
{
    // A variant of another type is logged and dropped, leaving the current category shown.
    if (!category.canConvert<HubCat>()) {
        qCWarning(lcHubCategory) << "not a hub category:" << category.typeName();
        return;
    }
    setCategory(category.value<HubCat>());
}

void HubCategoryController::setCategory(const HubCat &category)
{
    if (m_category == category)
        return;
    m_category = category;
    Q_EMIT categoryChanged();
    bind();
}

QString HubCategoryController::icon() const
{
    return m_category && !m_category->icon.isEmpty() ? m_category->icon : QStringLiteral("widgets");
}

QString HubCategoryController::statusTitle() const
{
    if (m_status == u"failed")
        return QStringLiteral("Couldn't load");
    if (m_status == u"empty")
        return QStringLiteral("Coming soon");
    return {};
}

QString HubCategoryController::statusMessage() const
{
    if (m_status == u"failed")
        return title() + QStringLiteral(" couldn't be reached. Trying again automatically.");
    if (m_status == u"empty")
        return title()
               + QStringLiteral(" is being built from official channels only. Shows will appear here as soon as they have been checked.");
    return {};
}

void HubCategoryController::onAttached(ProviderContainer &)
{
    bind();
}

void HubCategoryController::bind()
{
    ProviderContainer *owner = container();
    if (!owner || !m_category)
        return;
    // The assignment destroys the previous ViewRef before the new one is bound, so a single
    // ViewRef at a time drives rebuild.
    m_ref = std::make_unique<ViewRef>(*owner);
    m_ref->bind([this] { rebuild(); });
}

void HubCategoryController::rebuild()
{
    const AsyncValue<QList<HubCollection>> fetched = m_ref->watch(hubCategoryProvider(m_category->slug));
    const QList<HubCollection> *collections = fetched.valueOrNull();
    const bool none = !collections || collections->isEmpty();
    // The order matters: loading shows only while there is neither an error nor a collection, an
    // error counts as failed even when an earlier value still fills the list below, and empty is
    // left for a fetch that ended without an error.
    if (fetched.isLoading() && !fetched.hasError() && none)
        m_status = QStringLiteral("loading");
    else if (fetched.hasError())
        m_status = QStringLiteral("failed");
    else if (none)
        m_status = QStringLiteral("empty");
    else
        m_status.clear();

    m_collections.clear();
    m_collectionCards.clear();
    if (collections) {
        for (const HubCollection &collection : *collections) {
            // Skipping here keeps m_collections and m_collectionCards the same length and order,
            // so the index passed to playVideo or openCollection finds the collection its card
            // came from.
            if (collection.items.isEmpty())
                continue;
            // count can differ from the number of items at hand, so the larger one is used. 12
            // items with count 50 give total 50, shown 12 and a view-all; 25 items with count 0
            // give 25 against 20 and a view-all; 8 items with count 8 give none.
            const qsizetype total = std::max<qsizetype>(collection.items.size(), collection.count);
            const qsizetype shown = std::min<qsizetype>(collection.items.size(), kHubBlockCards);
            m_collections.append(collection);
            m_collectionCards.append(QVariantMap{
                {QStringLiteral("id"), collection.id},
                {QStringLiteral("title"), collection.title},
                {QStringLiteral("logo"), collection.logo.value_or(QString())},
                {QStringLiteral("count"), collection.count},
                {QStringLiteral("total"), total},
                {QStringLiteral("viewAll"), total > shown},
                {QStringLiteral("viewAllLabel"), hubViewAllLabel(total)},
                {QStringLiteral("cards"), hubVideoCards(collection.items, kHubBlockCards)},
            });
        }
    }

    m_cams.clear();
    m_camCards.clear();
    if (m_category->slug == kLiveCamsSlug) {
        const AsyncValue<QList<CityCamCity>> cities = m_ref->watch(camCitiesProvider);
        if (const QList<CityCamCity> *list = cities.valueOrNull()) {
            for (const CityCamCity &city : *list) {
                const AsyncValue<CityCamSet> set = m_ref->watch(camsForCityProvider(city.id));
                const CityCamSet *cams = set.valueOrNull();
                // A city whose set has no value yet, or holds no live stream, gets no block. Past
                // the check below live has entries, so cams can't be null where the credit is
                // read.
                QList<CityCam> live = cams ? hubPlayableCams(cams->cams) : QList<CityCam>{};
                if (live.isEmpty())
                    continue;
                m_camCards.append(QVariantMap{
                    {QStringLiteral("id"), city.id},
                    {QStringLiteral("name"), city.name},
                    {QStringLiteral("credit"), cams->credit},
                    {QStringLiteral("total"), live.size()},
                    {QStringLiteral("viewAll"), live.size() > kHubBlockCards},
                    {QStringLiteral("viewAllLabel"), hubViewAllLabel(live.size())},
                    {QStringLiteral("cards"), hubCamCards(live, kHubBlockCards)},
                });
                // Moved last, since the map above still reads live. One block per card map keeps
                // rail indexes valid for both lists.
                m_cams.append(CamBlock{city, std::move(live)});
            }
        }
    }
    // Sent after all the fields are filled, so a view reading them on this signal sees the results
    // of one pass.
    Q_EMIT contentChanged();
}

void HubCategoryController::playVideo(int collection, int item)
{
    ProviderContainer *owner = container();
    if (!owner || collection < 0 || collection >= m_collections.size())
        return;
    const QList<HubItem> &items = m_collections.at(collection).items;
    if (item < 0 || item >= items.size())
        return;
    // The cards are the first 20 items, so a card's index is also its item's index. The queue is
    // the full list, the picked video included.
    openArchivePlayer(*owner, archiveClipOf(items.at(item).id, items.at(item).title), hubItemClips(items));
}

void HubCategoryController::openCollection(int collection)
{
    ProviderContainer *owner = container();
    if (!owner || collection < 0 || collection >= m_collections.size())
        return;
    const HubCollection &picked = m_collections.at(collection);
    pushHubCollectionScreen(*owner, picked.id, picked.title, picked.count);
}

void HubCategoryController::playCam(int rail, int cam)
{
    ProviderContainer *owner = container();
    if (!owner || rail < 0 || rail >= m_cams.size())
        return;
    // Indexes the filtered list the cards were made from, not the city's full set, where still
    // cameras would shift the positions.
    const QList<CityCam> &live = m_cams.at(rail).live;
    if (cam < 0 || cam >= live.size())
        return;
    openArchivePlayer(*owner, archiveClipOf(live.at(cam).id, live.at(cam).name), hubCamClips(live));
}

void HubCategoryController::openCamGroup(int rail)
{
    ProviderContainer *owner = container();
    if (!owner || rail < 0 || rail >= m_cams.size())
        return;
    // Hands over all the city's live cameras, not just the 20 the block shows.
    pushHubCamGroupScreen(*owner, m_cams.at(rail).city.name, m_cams.at(rail).live);
}

int HubCategoryController::columnsFor(double windowWidth) const
{
    return hubColumnsFor(windowWidth);
}

// The page gets card maps, without a limit; they carry the id and title that
// HubCamGroupController::play needs to make clips. Returns null when there is no root navigator.
NavRoute *pushHubCamGroupScreen(ProviderContainer &, const QString &title, const QList<CityCam> &cams)
{
    Navigator *navigator = Navigator::rootNavigator();
    if (!navigator) {
        qCWarning(lcHubCategory) << "no root navigator to show the cam group on";
        return nullptr;
    }
    return navigator->push(QVariant(kCamGroupScreenUrl),
                           {{QStringLiteral("title"), title}, {QStringLiteral("cams"), hubCamCards(cams)}});
}

HubCamGroupController::HubCamGroupController(QObject *parent) : ContainerBoundController(parent) {}

void HubCamGroupController::setCams(const QVariantList &cams)
{
    if (m_cams == cams)
        return;
    m_cams = cams;
    Q_EMIT camsChanged();
}

void HubCamGroupController::play(int index)
{
    ProviderContainer *owner = container();
    if (!owner || index < 0 || index >= m_cams.size())
        return;
    // One clip per card, so the index checked against m_cams is valid in the queue too.
    const QList<ArchiveClip> queue = hubCardClips(m_cams);
    openArchivePlayer(*owner, queue.at(index), queue);
}

} // namespace zv
