#include "features/home/live_hero_slides.h"

namespace zv {

LiveHeroSlides::LiveHeroSlides(ProviderContainer &container, QObject *view, QObject *parent)
    : QObject(parent), m_container(container), m_view(view)
{
}

LiveHeroSlides::~LiveHeroSlides() = default;

} // namespace zv
