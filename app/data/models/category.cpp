#include "data/models/category.h"

#include "data/models/model_support.h"
#include "data/models/parse_helpers.h"

#include <QDebug>

namespace zv {

Category::Category() : m_d(emptyFields<Fields>()) {}

Category::Category(Fields fields) : m_d(std::make_shared<const Fields>(std::move(fields))) {}

Category Category::fromJson(const QJsonObject &object)
{
    Fields f;
    f.categoryId = parseString(object.value("category_id"_key)).value_or(QString());
    if (auto name = parseString(object.value("category_name"_key)))
        f.categoryName = std::move(*name);
    f.parentId = parseString(object.value("parent_id"_key));
    return Category(std::move(f));
}

void Category::writeJson(CacheJsonWriter &writer) const
{
    writer.beginObject()
        .field("category_id", m_d->categoryId)
        .field("category_name", m_d->categoryName)
        .optionalField("parent_id", m_d->parentId)
        .endObject();
}

QByteArray Category::toJson() const
{
    return cacheJsonOf(*this, &Category::writeJson);
}

QString Category::toString() const
{
    return QStringLiteral("Category(%1, %2)").arg(m_d->categoryId, m_d->categoryName);
}

QDebug operator<<(QDebug debug, const Category &category)
{
    return debugModelText(std::move(debug), category.toString());
}

} // namespace zv
