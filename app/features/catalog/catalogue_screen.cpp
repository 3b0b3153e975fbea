/*
 * Backs one section of catalogue counts, for live channels, films or series: a summary line and a
 * list of categories with their counts. Attachment or a change of kind binds rebuild() to the
 * ViewRef; it watches the statistics of the current kind and stores status, figures and rows.
 * Titles and the summary are not stored but translated on each read, so a language change needs
 * signals alone. The two free functions turn given figures into display form and touch no section
 * state.
 */
#include "features/catalog/catalogue_screen.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/view_ref.h"
#include "state/catalog/catalogue_statistics.h"

#include <algorithm>

namespace zv {

namespace {

QString catalogueScreenText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}

} // namespace

QString catalogueSummaryText(const CatalogueStats &stats, const QString &unit, const QString &categoriesWord)
{
    // The sign stands before the figures while the count is not complete; the rest of the line is
    // the same either way.
    QString line = stats.complete ? QString() : QStringLiteral("≈ ");
    line += formatCatalogCount(stats.total) + u' ' + unit + QStringLiteral(" · ")
        + formatCatalogCount(stats.categories.size()) + u' ' + categoriesWord;
    return line;
}

QVariantList catalogueCategoryRows(const CatalogueStats &stats)
{
    QList<Category> ordered = stats.categories;
    // Sorted on the raw counts, since the rows hold formatted text. The sort is stable, so equal
    // counts keep the order of the statistics: A 5, B 9, C 5 gives B, A, C.
    std::stable_sort(ordered.begin(), ordered.end(), [&stats](const Category &a, const Category &b) {
        return stats.forId(a.categoryId()) > stats.forId(b.categoryId());
    });
    QVariantList rows;
    rows.reserve(ordered.size());
    for (const Category &category : ordered) {
        rows.append(QVariantMap{
            {QStringLiteral("name"), category.categoryName()},
            {QStringLiteral("count"), formatCatalogCount(stats.forId(category.categoryId()))},
        });
    }
    return rows;
}

CatalogueSectionState::CatalogueSectionState(QObject *parent) : ContainerBoundController(parent)
{
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, [this] {
        Q_EMIT textsChanged();
        Q_EMIT statsChanged();
    });
}

CatalogueSectionState::~CatalogueSectionState() = default;

void CatalogueSectionState::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    Q_EMIT textsChanged();
    // Has to follow the change of m_kind, because rebuild() picks its provider by that field.
    // Before attachment this does nothing, and onAttached() later binds with the kind then set.
    bindStats();
}

QString CatalogueSectionState::icon() const
{
    switch (m_kind) {
    case Kind::Live:
        return QStringLiteral("live_tv");
    case Kind::Movies:
        return QStringLiteral("movie");
    case Kind::Series:
        break;
    }
    return QStringLiteral("grid_view");
}

QString CatalogueSectionState::title() const
{
    switch (m_kind) {
    case Kind::Live:
        return catalogueScreenText(QStringLiteral("live_tv"));
    case Kind::Movies:
        return catalogueScreenText(QStringLiteral("movies"));
    case Kind::Series:
        break;
    }
    return catalogueScreenText(QStringLiteral("series_and_shows"));
}

QString CatalogueSectionState::summary() const
{
    switch (m_status) {
    case Status::Loading:
        return {};
    case Status::Error:
        return catalogueScreenText(QStringLiteral("couldnt_load_counts"));
    case Status::Data:
        break;
    }
    const char *unitKey = m_kind == Kind::Live ? "unit_channels" : (m_kind == Kind::Movies ? "unit_movies" : "unit_series");
    return catalogueSummaryText(m_stats, catalogueScreenText(QString::fromLatin1(unitKey)),
                                catalogueScreenText(QStringLiteral("categories")));
}

QString CatalogueSectionState::countingText() const
{
    return catalogueScreenText(QStringLiteral("counting"));
}

void CatalogueSectionState::toggle()
{
    // Only the flag flips: rebuild() fills the rows whether or not the section is open, so opening
    // it binds nothing anew.
    m_expanded = !m_expanded;
    Q_EMIT expandedChanged();
}

void CatalogueSectionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    bindStats();
}

void CatalogueSectionState::bindStats()
{
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void CatalogueSectionState::rebuild()
{
    // One provider is watched per run, so changes in the other kinds' figures do not bring the
    // rule back.
    AsyncValue<CatalogueStats> stats;
    switch (m_kind) {
    case Kind::Live:
        stats = m_ref->watch(liveCatalogueStatsProvider);
        break;
    case Kind::Movies:
        stats = m_ref->watch(movieCatalogueStatsProvider);
        break;
    case Kind::Series:
        stats = m_ref->watch(seriesCatalogueStatsProvider);
        break;
    }
    // A running count keeps its latest figures on screen; an error shows only once nothing
    // else is known.
    if (const CatalogueStats *value = stats.valueOrNull()) {
        m_status = Status::Data;
        m_stats = *value;
    } else if (stats.hasError() && !stats.isLoading()) {
        // An error that is being loaded again falls through to Loading, so the error text waits
        // until loading has ended.
        m_status = Status::Error;
        m_stats = {};
    } else {
        m_status = Status::Loading;
        m_stats = {};
    }
    // Built once per run rather than on each read; outside Data the list is emptied, so rows of an
    // earlier kind do not linger.
    m_rows = m_status == Status::Data ? catalogueCategoryRows(m_stats) : QVariantList{};
    Q_EMIT statsChanged();
}

} // namespace zv
