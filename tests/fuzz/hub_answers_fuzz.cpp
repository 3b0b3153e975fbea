// The free hub's four answers and the city camera record: each reader either gives what its
// rules promise or refuses the answer with its own error, never anything else.
#include "fuzz_support.h"

#include "features/citycams/citycams_routes.h"
#include "features/hub/hub_models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

using namespace zv;

// Gives the same bytes to the hub readers one after another, each inside a wrapper that accepts
// the readers' own parse error as a valid refusal. Categories and items that come back are held to
// their rules, while the featured answer only has to be read or refused. The bytes are then parsed
// as plain JSON and searched for camera records outside the wrapper, where no exception is
// expected. An absent picture path counts as fine in this shape check.
bool safeAsset(const QString &path)
{
    static const QRegularExpression kShape(
        QRegularExpression::anchoredPattern(QStringLiteral("assets/hub/(cat|banner|card)_[a-z0-9_]{1,40}\\.webp")));
    return path.isEmpty() || kShape.match(path).hasMatch();
}

void requireCategories(const QList<HubCat> &cats)
{
    const QList<HubCategory> &builtIns = hubBuiltInCategories();
    fuzz::require(cats.size() >= builtIns.size(), "the eight built-ins always come first");
    QSet<QString> slugs;
    for (qsizetype i = 0; i < cats.size(); ++i) {
        const HubCat &cat = cats[i];
        if (i < builtIns.size())
            fuzz::require(cat.builtIn == builtIns[i] && cat.slug == hubCategoryInfo(builtIns[i]).slug,
                          "the built-ins keep their order and slugs");
        else
            fuzz::require(!cat.builtIn, "an extra category stands for no built-in");
        fuzz::require(!cat.slug.isEmpty(), "no category has an empty slug");
        // Built-in and extra categories share this set, so an extra one may not reuse a built-in's
        // slug either.
        fuzz::require(!slugs.contains(cat.slug), "each slug once");
        slugs.insert(cat.slug);
        fuzz::require(qAlpha(cat.tint) == 0xFF, "tints are opaque");
        fuzz::require(safeAsset(cat.art) && safeAsset(cat.card) && safeAsset(cat.banner.value_or(QString())),
                      "a picture path is one of ours or none");
        fuzz::require(!cat.icon.isEmpty(), "every category has an icon");
    }
}

void requireItems(const QList<HubItem> &items)
{
    for (const HubItem &item : items)
        fuzz::require(item.durationLabel().isEmpty() == (item.duration < 1), "a label exactly when there is a duration");
}

template<typename F>
void readOrRefuse(F read)
{
    try {
        read();
    } catch (const HubParseError &) {
        // A refused answer: the holder's fallback takes over.
    }
}

// Tries the value itself as a camera, then its children. Starting from 0, values at depth 3 are
// still tried but not entered, which bounds the recursion on deeply nested input.
void camsIn(const QJsonValue &value, int depth)
{
    if (const std::optional<CityCam> cam = CityCam::tryParse(value)) {
        // An id given as an empty text stays empty: only the player decides what it plays.
        fuzz::require(!cam->image.isEmpty(), "a camera has its picture");
        // With a number such as 12 as the id, or none at all, the id must equal the picture.
        fuzz::require(value.toObject().value(QLatin1StringView("id")).isString() || cam->id == cam->image,
                      "a camera without a text id goes by its picture");
        fuzz::require(cam->isLiveStream() == (cam->kind == u"youtube"), "live exactly when its kind says so");
    }
    if (depth > 2)
        return;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            camsIn(element, depth + 1);
    } else if (value.isObject()) {
        for (const QJsonValue &field : value.toObject())
            camsIn(field, depth + 1);
    }
}

} // namespace

ZV_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer(reinterpret_cast<const char *>(data), qsizetype(size));
    readOrRefuse([&] { requireCategories(mergeHubCategories(answer)); });
    readOrRefuse([&] {
        for (const HubCollection &collection : readHubCategoryAnswer(answer))
            requireItems(collection.items);
    });
    readOrRefuse([&] { readHubFeaturedAnswer(answer); });
    readOrRefuse([&] { requireItems(readHubItemsAnswer(answer)); });
    // A document has one kind of root, and asking for the other gives an empty container. These
    // two calls therefore cover both kinds, and input that is no JSON leaves both empty.
    camsIn(QJsonDocument::fromJson(answer).object(), 0);
    camsIn(QJsonDocument::fromJson(answer).array(), 0);
    return 0;
}
