#pragma once

#include "core/reactive/qml_holder_registry.h"
#include "data/models/category.h"

#include <QVariantMap>

namespace zv {

// Categories reach views as maps of categoryId and categoryName. One definition for every
// registrar: in a unity batch a second one would be a redefinition.
template<>
struct QmlValue<QList<Category>>
{
    static QVariant convert(const QList<Category> &categories)
    {
        return qmlListOf(categories, [](const Category &category) {
            return QVariantMap{
                {QStringLiteral("categoryId"), category.categoryId()},
                {QStringLiteral("categoryName"), category.categoryName()},
            };
        });
    }
};

} // namespace zv
