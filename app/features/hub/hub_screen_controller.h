#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/hub/hub_models.h"

#include <QList>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQuickItem;

namespace zv {

class NavRoute;
class ProviderContainer;
class ViewRef;

// One of the hub's built-in free features. Fixed English texts.
struct HubFeature
{
    QString key;
    QString title;
    QString blurb;
    QString icon; // a ZelvoIcons name
    QRgb tint;
    QString art; // "assets/hub/card_" + key + ".webp"
};

// The seven features in the order the hub shows them.
const QList<HubFeature> &hubFeatures();
// Opens the feature's screen as a new page (the trivia home for "trivia"); null for an unknown
// key or when no root navigator is shown.
NavRoute *openHubFeature(ProviderContainer &container, const QString &key);

// One heading and its shelf: the features' shelf, or the cards of one group.
struct HubShelfSection
{
    QString heading;
    bool features = false;
    QList<HubCat> cats;

    bool operator==(const HubShelfSection &) const = default;
};

inline constexpr auto kHubFeaturedGroup = u"Featured Hubs";
inline constexpr auto kHubFreeFeatures = u"Free Features";
inline constexpr auto kHubNoGroup = u"More";

// The headings and shelves of the category row: groups in the known order, then the others as
// they first occur; the features right after "Featured Hubs", or first without it.
QList<HubShelfSection> hubShelfSections(const QList<HubCat> &categories);

// A shelf's grid from 500 px of window width; below that one sideways row.
inline constexpr double kHubShelfGridFrom = 500;
inline constexpr int kHubShelfColumns = 4;
// Whether the card at `index` of a grid shelf of `count` cards has no card below it although a
// shorter last row lies under it: Down from it goes to the nearest card of that row.
bool hubShelfCardWrapped(int count, int index);

// Among the candidates whose top lies within [bottom − 2, bottom + 16] of `current`, the one
// whose horizontal centre is nearest to `current`'s, the earlier on a tie; none when no
// candidate qualifies.
std::optional<int> hubDownIntoShortRowPick(const QRectF &current, const QList<std::optional<QRectF>> &candidates);
// Down from the focused card inside `wrapper` to the nearest card just below it, among the
// focus targets of the focus scope around `wrapper`. True when the focus moved.
bool hubMoveDownIntoShortRow(QQuickItem *wrapper);

// The second line of a category card: "12,500 videos" from one video on, else the blurb.
QString hubCategoryCardLine(const HubCat &category);

// What a featured entry opens: the first category of its slug, else the built-in Game Shows.
HubCat hubFeaturedTarget(const QList<HubCat> &categories, const QString &slug);

// The Hub tab's category row and featured rail: the sections it shows, what each card opens
// and the Down rule of short last rows. Follows the hub's holders. UI thread only.
//
//     HubScreenController { id: hub }
//     Repeater { model: hub.sections; HubShelf { ... } }
class HubScreenController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // Maps of heading, features (bool) and cards; a card is a map of title, line, icon, tint
    // and art ("" when no picture may be named).
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged FINAL)
    // Maps of key, title, blurb, icon, tint and art, as hubFeatures().
    Q_PROPERTY(QVariantList features READ features CONSTANT FINAL)
    // Maps of id, title and logo ("" without one); empty while there is no featured list.
    Q_PROPERTY(QVariantList featured READ featured NOTIFY featuredChanged FINAL)

public:
    explicit HubScreenController(QObject *parent = nullptr);
    ~HubScreenController() override;

    QVariantList sections() const;
    QVariantList features() const;
    QVariantList featured() const;
    const QList<HubShelfSection> &sectionList() const { return m_sections; }
    const QList<HubFeatured> &featuredList() const { return m_featured; }

    // The category card at `card` of the section at `section`.
    Q_INVOKABLE void openCategory(int section, int card);
    Q_INVOKABLE void openFeature(const QString &key);
    Q_INVOKABLE void openFeatured(int index);
    Q_INVOKABLE bool wrapped(int count, int index) const { return hubShelfCardWrapped(count, index); }
    Q_INVOKABLE bool moveDownIntoShortRow(QQuickItem *wrapper) const { return hubMoveDownIntoShortRow(wrapper); }

Q_SIGNALS:
    void sectionsChanged();
    void featuredChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    std::unique_ptr<ViewRef> m_ref;
    QList<HubShelfSection> m_sections;
    QList<HubFeatured> m_featured;
};

} // namespace zv
