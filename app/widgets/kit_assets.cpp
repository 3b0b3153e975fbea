#include "widgets/kit_assets.h"

#include <QFile>
#include <QHash>

namespace zv {

QUrl KitAssets::url(const QString &assetPath)
{
    // A missing picture gives no URL at all, so the piece draws its fallback without the
    // engine's warning about a file it cannot open.
    if (assetPath.isEmpty() || !QFile::exists(QStringLiteral(":/") + assetPath))
        return {};
    return QUrl(QStringLiteral("qrc:/") + assetPath);
}

QString KitAssets::liveBannerPicture(const QString &category)
{
    static const QHash<QString, QString> pictures = {
        {QStringLiteral("general"), QStringLiteral("assets/live/live_general.webp")},
        {QStringLiteral("sport"), QStringLiteral("assets/live/live_sport.webp")},
        {QStringLiteral("news"), QStringLiteral("assets/live/live_news.webp")},
        {QStringLiteral("moviesDrama"), QStringLiteral("assets/live/live_movies_drama.webp")},
        {QStringLiteral("kidsFamily"), QStringLiteral("assets/live/live_kids_family.webp")},
        {QStringLiteral("documentaryNature"), QStringLiteral("assets/live/live_documentary_nature.webp")},
        {QStringLiteral("musicEntertainment"), QStringLiteral("assets/live/live_music_entertainment.webp")},
        {QStringLiteral("lifestyleFoodTravel"), QStringLiteral("assets/live/live_lifestyle_food_travel.webp")},
    };
    return pictures.value(category, pictures.value(QStringLiteral("general")));
}

} // namespace zv
