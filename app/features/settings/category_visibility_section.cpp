#include "features/settings/category_visibility_section.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/view_ref.h"
#include "features/settings/settings_confirm.h"
#include "state/catalog/catalogue_state.h"
#include "state/category_order.h"
#include "state/hidden_content_sets.h"

#include <QPointer>
#include <QVariantMap>

namespace zv {
namespace {

QString text(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

QCoro::Task<void> writeVisibility(QCoro::Task<void> write)
{
    try {
        co_await std::move(write);
    } catch (...) { }
}

const AsyncProvider<QList<Category>> &listOf(bool series)
{
    return series ? allSeriesCategoriesProvider : allMovieCategoriesProvider;
}

const NotifierProvider<HiddenSetNotifier> &hiddenOf(bool series)
{
    return series ? hiddenSeriesCategoriesProvider : hiddenVodCategoriesProvider;
}

// Runs `then` on the page when the user confirms; nothing when the page went
// meanwhile.
QCoro::Task<void> confirmThen(
    QPointer<CategoryVisibilitySectionState> page, QString body, QString title, void (CategoryVisibilitySectionState::*then)())
{
    const bool confirmed = co_await confirmSettings(page.data(), std::move(body), std::move(title));
    if (confirmed && page)
        (page.data()->*then)();
}

QList<QVariantMap> rowMaps(const QList<CategoryVisibilityLine> &lines);

} // namespace

QList<CategoryVisibilityLine> categoryVisibilityLines(const QList<Category> &categories, const QSet<QString> &hidden)
{
    QList<CategoryVisibilityLine> lines;
    lines.reserve(categories.size());
    const qsizetype n = categories.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Category &category = categories[i];
        const bool visible = !hidden.contains(category.categoryId());
        lines.append({category.categoryId(), category.categoryName(), visible,
            visible ? QStringLiteral("visible") : QStringLiteral("hidden_toggle_on"), i == 0, i > 0, i<n - 1, n> 1});
    }
    return lines;
}

CategoryVisibilitySectionState::CategoryVisibilitySectionState(QObject *parent)
    : ContainerBoundController(parent)
    , m_rows({"categoryId", "name", "shown", "subtitleKey", "autofocus", "canMoveUp", "canMoveDown", "hasArrows"}, "categoryId")
{ }

CategoryVisibilitySectionState::~CategoryVisibilitySectionState() = default;

void CategoryVisibilitySectionState::setKind(const QString &kind)
{
    const bool series = kind == QLatin1String("series");
    if (series == m_series)
        return;
    m_series = series;
    Q_EMIT kindChanged();
    if (m_ref)
        bind();
}

QString CategoryVisibilitySectionState::titleKey() const
{
    return m_series ? QStringLiteral("series_categories") : QStringLiteral("movie_categories");
}

QString CategoryVisibilitySectionState::descriptionKey() const
{
    return m_series ? QStringLiteral("series_categories_description") : QStringLiteral("movie_categories_description");
}

void CategoryVisibilitySectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    bind();
}

void CategoryVisibilitySectionState::bind()
{
    m_ref->bind([this] {
        const AsyncValue<QList<Category>> list = m_ref->watch(listOf(m_series));
        const HiddenIds hidden = m_ref->watch(hiddenOf(m_series));
        // A list that reloads keeps its rows (and the focus on them) until the new
        // one is in.
        if (const QList<Category> *categories = list.valueOrNull()) {
            m_lines = categoryVisibilityLines(*categories, hidden.toSet());
            m_status = m_lines.isEmpty() ? Status::Empty : Status::Ready;
            m_error.clear();
        } else if (!list.isLoading() && !list.errorText().isEmpty()) {
            m_lines.clear();
            m_status = Status::Failed;
            m_error = text("error") + QStringLiteral(": ") + list.errorText();
        } else {
            m_lines.clear();
            m_status = Status::Loading;
        }
        m_rows.setRows(rowMaps(m_lines));
        Q_EMIT changed();
    });
}

namespace {

QList<QVariantMap> rowMaps(const QList<CategoryVisibilityLine> &lines)
{
    QList<QVariantMap> out;
    out.reserve(lines.size());
    for (const CategoryVisibilityLine &line : lines) {
        out.append(QVariantMap{
            {QStringLiteral("categoryId"), line.id},
            {QStringLiteral("name"), line.name},
            {QStringLiteral("shown"), line.visible},
            {QStringLiteral("subtitleKey"), line.subtitleKey},
            {QStringLiteral("autofocus"), line.autofocus},
            {QStringLiteral("canMoveUp"), line.canMoveUp},
            {QStringLiteral("canMoveDown"), line.canMoveDown},
            {QStringLiteral("hasArrows"), line.hasArrows},
        });
    }
    return out;
}

} // namespace

QStringList CategoryVisibilitySectionState::shownIds() const
{
    QStringList ids;
    ids.reserve(m_lines.size());
    for (const CategoryVisibilityLine &line : m_lines)
        ids.append(line.id);
    return ids;
}

void CategoryVisibilitySectionState::toggle(const QString &id)
{
    ProviderContainer *scope = container();
    if (!scope)
        return;
    const auto it
        = std::find_if(m_lines.cbegin(), m_lines.cend(), [&id](const CategoryVisibilityLine &line) { return line.id == id; });
    if (it == m_lines.cend())
        return;
    auto writing = writeVisibility(scope->read(hiddenOf(m_series).notifier()).setHidden(id, it->visible));
    Q_UNUSED(writing);
}

void CategoryVisibilitySectionState::moveUp(const QString &id)
{
    if (ProviderContainer *scope = container()) {
        auto moving = writeVisibility(scope->read(categoryOrderProvider.notifier())
                                .moveUp(m_series ? CatOrderKind::series : CatOrderKind::movie, shownIds(), id));
        Q_UNUSED(moving);
    }
}

void CategoryVisibilitySectionState::moveDown(const QString &id)
{
    if (ProviderContainer *scope = container()) {
        auto moving = writeVisibility(scope->read(categoryOrderProvider.notifier())
                                .moveDown(m_series ? CatOrderKind::series : CatOrderKind::movie, shownIds(), id));
        Q_UNUSED(moving);
    }
}

void CategoryVisibilitySectionState::askHideAll()
{
    auto asking = confirmThen(
        this, text("hide_all_confirm_body"), text("hide_all_confirm_title"), &CategoryVisibilitySectionState::hideAllListed);
    Q_UNUSED(asking);
}

void CategoryVisibilitySectionState::askShowAll()
{
    auto asking = confirmThen(
        this, text("show_all_confirm_body"), text("show_all_confirm_title"), &CategoryVisibilitySectionState::showAll);
    Q_UNUSED(asking);
}

void CategoryVisibilitySectionState::hideAllListed()
{
    if (ProviderContainer *scope = container()) {
        auto writing = writeVisibility(scope->read(hiddenOf(m_series).notifier()).hideAll(shownIds()));
        Q_UNUSED(writing);
    }
}

void CategoryVisibilitySectionState::showAll()
{
    if (ProviderContainer *scope = container()) {
        auto writing = writeVisibility(scope->read(hiddenOf(m_series).notifier()).clear());
        Q_UNUSED(writing);
    }
}

} // namespace zv
