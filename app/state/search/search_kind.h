#pragma once

#include <QHashFunctions>

#include <cstddef>

namespace zv {

// Which corpus a row or a hit belongs to; the value is the kind code of the search index.
enum class SearchKind : int { live = 0, movie = 1, series = 2 };

inline size_t qHash(SearchKind kind, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(kind), seed);
}

} // namespace zv
