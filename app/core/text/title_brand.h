#pragma once

#include <QString>

#include <optional>

namespace zv {

// The brand a streaming-service tag stands for ("nf-do" is "Netflix DO"), any case; none for
// any other tag. The same table spells the tags out in displayTitle.
std::optional<QString> providerTagBrand(const QString &tag);

} // namespace zv
