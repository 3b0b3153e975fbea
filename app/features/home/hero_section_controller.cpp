#include "features/home/hero_section_controller.h"

#include "core/reactive/provider_container.h"
#include "features/home/home_frame.h"
#include "features/shell/shell_routes.h"
#include "state/state_spine.h"
#include "widgets/hero_item.h"

namespace zv {
namespace {

constexpr int kFreeHubTab = 5;

} // namespace

HeroSectionController::HeroSectionController(QObject *parent) : ContainerBoundController(parent)
{
    m_hubSlide = new HeroItem(this);
    m_hubSlide->setTitle(QStringLiteral("ZelvoView Free Hub"));
    m_hubSlide->setTag(QStringLiteral("FREE"));
    m_hubSlide->setMeta(QStringLiteral("100% Free"));
    m_hubSlide->setDescription(QStringLiteral(
        "Everything ZelvoView gives you without a playlist — live cams from cities, beaches and wildlife, sport, "
        "true crime, documentaries and the unexplained, plus thousands of radio stations, podcasts, audiobooks, "
        "live views from orbit, daily trivia, weather and a Daily Dose of jokes, words and facts."));
    m_hubSlide->setRating(QStringLiteral("10"));
    m_hubSlide->setAssetImage(QStringLiteral("assets/hub/hub_hero.jpg"));
    m_hubSlide->setWatchLabel(QStringLiteral("Explore Free Hub"));
    // No details action: the carousel then answers a click on the slide with this one too.
    connect(m_hubSlide, &HeroItem::watch, this, &HeroSectionController::openHub);
    m_slides = {m_hubSlide};
}

HeroSectionController::~HeroSectionController() = default;

QList<QObject *> HeroSectionController::items() const
{
    return {m_slides.cbegin(), m_slides.cend()};
}

double HeroSectionController::heightFor(double windowHeight) const
{
    return homeHeroHeightFor(windowHeight);
}

void HeroSectionController::up()
{
    if (ProviderContainer *scope = container())
        scope->set(homeExitTopPulseProvider, scope->read(homeExitTopPulseProvider) + 1);
}

void HeroSectionController::openHub()
{
    if (ProviderContainer *scope = container())
        scope->set(requestShellTabProvider, std::optional<int>(kFreeHubTab));
}

} // namespace zv
