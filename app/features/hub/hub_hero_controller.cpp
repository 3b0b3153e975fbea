/*
 * Turns a fixed set of hero slides on a timer and by the Left and Right keys, and opens the
 * category of the slide shown. The index lives in m_index for the view and in hubHeroSlideProvider
 * for later visits; show() writes both, and the watch set up in onAttached() brings outside
 * changes back. arm() alone decides whether the timer runs, so whatever affects that, such as
 * focus, the clock or attachment, calls it after changing its state. A manual step calls it too,
 * to restart the period.
 */
#include "features/hub/hub_hero_controller.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/reactive/view_ref.h"
#include "features/hub/hub_pages.h"
#include "features/hub/hub_state.h"

namespace zv {

namespace {

HubHeroSlide heroSlide(const char *slug, const char *title, const char *blurb, const char *button)
{
    const QString s = QString::fromLatin1(slug);
    // The picture path is derived from the slug: "ufo" gives "assets/hub/hero_ufo.webp".
    return {s, QString::fromUtf8(title), QString::fromUtf8(blurb), QString::fromUtf8(button),
            hubAssetPath(QStringLiteral("hero_"), s)};
}

} // namespace

const QList<HubHeroSlide> &hubHeroSlides()
{
    // Built on the first call and kept for the process, which is why slide() may hand out a
    // reference into it.
    static const QList<HubHeroSlide> slides{
        heroSlide("live_cams", "The world, live", "Watch cities, beaches, wildlife and more as it happens.",
                  "Explore Live Cams"),
        heroSlide("sports", "The action starts here",
                  "Enjoy sporting highlights, unforgettable moments and live action.", "Explore Sports"),
        heroSlide("crime", "Inside the investigation", "Follow real cases, hidden clues and the search for answers.",
                  "Explore Crime"),
        heroSlide("documentaries", "Stories worth discovering",
                  "Explore real people, remarkable places and incredible events.", "Watch Documentaries"),
        heroSlide("ufo", "Beyond the known", "Investigate strange events, mysteries and unexplained encounters.",
                  "Explore the Unknown"),
    };
    return slides;
}

const SettableProvider<int> hubHeroSlideProvider = SettableProvider<int>(0).named("hubHeroSlideProvider");

HubHeroController::HubHeroController(QObject *parent) : ContainerBoundController(parent) {}

HubHeroController::~HubHeroController() = default;

const HubHeroSlide &HubHeroController::slide() const
{
    const QList<HubHeroSlide> &slides = hubHeroSlides();
    // The index can come from the provider, so it is wrapped into range even when negative. With 5
    // slides, 7 gives 2, and -1 gives (-1 + 5) % 5 = 4.
    return slides.at(((m_index % slides.size()) + slides.size()) % slides.size());
}

QString HubHeroController::slideAt(int index) const
{
    const QList<HubHeroSlide> &slides = hubHeroSlides();
    // Unlike slide(), this doesn't wrap: an index outside the list gives an empty path.
    return index >= 0 && index < slides.size() ? slides.at(index).picture : QString();
}

Clock *HubHeroController::clock() const
{
    // A null, destroyed or non-Clock object falls through to the provider's clock. Before
    // attachment there is no container either, and the result is null.
    if (auto *own = dynamic_cast<Clock *>(m_clockObject.data()))
        return own;
    ProviderContainer *scope = container();
    return scope ? scope->read(hubClockProvider) : nullptr;
}

void HubHeroController::onAttached(ProviderContainer &container)
{
    // Has to exist before arm() below, which starts no timer without it.
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] {
        const int index = m_ref->watch(hubHeroSlideProvider);
        // show() sets m_index before it writes to the provider, so its own change arrives here as
        // equal and isn't signalled twice.
        if (index != m_index) {
            m_index = index;
            Q_EMIT currentIndexChanged();
        }
    });
    arm();
}

void HubHeroController::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    Q_EMIT focusedChanged();
    arm();
}

void HubHeroController::setClockObject(QObject *clock)
{
    if (m_clockObject == clock)
        return;
    m_clockObject = clock;
    // The old timer is bound to the former clock, so it goes before arm() picks the new one.
    m_timer.reset();
    Q_EMIT clockChanged();
    arm();
}

bool HubHeroController::paging() const
{
    return m_timer && m_timer->isActive();
}

void HubHeroController::arm()
{
    // Compared with the state at the end, so a mere restart of a running timer sends no
    // pagingChanged.
    const bool was = paging();
    if (m_timer)
        m_timer->cancel();
    Clock *on = clock();
    if (!m_focused && on && m_ref) {
        // An existing timer is reused only on the same clock object, compared by address.
        if (!m_timer || &m_timer->clock() != on)
            m_timer = std::make_unique<ClockTimer>(*on);
        // Destroying the controller with its view drops the timer: nothing turns off screen.
        m_timer->startPeriodic(std::chrono::milliseconds(kPeriodMs), [this] {
            // Calls show() and not step(), since step() would rearm the timer from inside its own
            // callback.
            if (!m_focused && m_ref)
                show((m_index + 1) % count());
        });
    }
    if (was != paging())
        Q_EMIT pagingChanged();
}

// Shown at once; the holder keeps it for the next visit.
void HubHeroController::show(int index)
{
    if (index != m_index) {
        m_index = index;
        Q_EMIT currentIndexChanged();
    }
    // Before attachment the slide still changes on screen, but nothing is kept in the provider.
    if (m_ref)
        m_ref->set(hubHeroSlideProvider, index);
}

bool HubHeroController::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        step(-1);
        return true;
    case Qt::Key_Right:
        step(1);
        return true;
    default:
        return false;
    }
}

void HubHeroController::step(int by)
{
    // C++ keeps the sign of a remainder, hence the added count: from slide 0 a step of -1 gives
    // -1, then 4. The timer is restarted afterwards even if the slide stayed the same.
    show(((m_index + by) % count() + count()) % count());
    arm();
}

void HubHeroController::open()
{
    ProviderContainer *scope = container();
    if (!scope)
        return;
    const AsyncValue<QList<HubCat>> value = scope->read(hubCategoriesProvider);
    // The built-ins stand in while the provider has no value, so the button works before the
    // categories arrive.
    const QList<HubCat> cats = value.hasValue() ? *value.valueOrNull() : hubBuiltInCats();
    const QString wanted = slug();
    for (const HubCat &cat : cats) {
        // The match is on the whole slug, and the entry passed on is the one from the list, with
        // any title and count the service gave it.
        if (cat.slug == wanted) {
            openHubCategory(*scope, cat);
            return;
        }
    }
}

} // namespace zv
