#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class QDebug;

namespace zv {

class CacheJsonWriter;

struct CategoryFields
{
    QString categoryId;
    QString categoryName = QStringLiteral("Unknown");
    std::optional<QString> parentId;

    bool operator==(const CategoryFields &) const = default;
};

// A provider category of live channels, films or series. Like every catalogue model it is an
// immutable shared object: copies share one instance and compare equal only when they are
// that same instance.
class Category
{
public:
    using Fields = CategoryFields;

    Category();
    explicit Category(Fields fields);

    // A row of get_live_categories / get_vod_categories / get_series_categories, or its
    // cache form.
    static Category fromJson(const QJsonObject &object);

    const QString &categoryId() const { return m_d->categoryId; }
    const QString &categoryName() const { return m_d->categoryName; }
    const std::optional<QString> &parentId() const { return m_d->parentId; }
    const Fields &fields() const { return *m_d; }

    // {"category_id", "category_name", "parent_id" only when present}
    void writeJson(CacheJsonWriter &writer) const;
    QByteArray toJson() const;

    QString toString() const;
    bool operator==(const Category &other) const { return m_d == other.m_d; }

private:
    std::shared_ptr<const Fields> m_d;
};

QDebug operator<<(QDebug debug, const Category &category);

} // namespace zv
