#include "data/models/category.h"

#include "data/models/cache_json_writer.h"
#include "data/models/parse_helpers.h"

#include <QDebug>

namespace zv {

namespace {

const std::shared_ptr<const CategoryFields> &emptyCategory()
{
    static const auto empty = std::make_shared<const CategoryFields>();
    return empty;
}

} // namespace

Category::Category() : m_d(emptyCategory()) {}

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
    QByteArray out;
    CacheJsonWriter writer(out);
    writeJson(writer);
    return out;
}

QString Category::toString() const
{
    return QStringLiteral("Category(%1, %2)").arg(m_d->categoryId, m_d->categoryName);
}

QDebug operator<<(QDebug debug, const Category &category)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << category.toString();
    return debug;
}

} // namespace zv
