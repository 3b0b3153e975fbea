// The camera record of the cams answers: what makes a camera and what each field falls back to.

#include "features/citycams/citycams_routes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <optional>

using namespace zv;

namespace {

TEST(CityCamRecord, NeedsAPictureAndFillsTheRestFromItOrFixedWords)
{
    struct Case
    {
        const char *entry;
        // An empty optional means the whole entry is refused, which happens when it is not an
        // object or when its image is missing, empty or not a string.
        std::optional<CityCam> cam;
    };
    // A string is kept even when empty, so an id of "" stays "", while an id of 7 is the wrong
    // type and becomes the picture's address.
    const Case cases[] = {
        {R"({"id":"abc-1","name":"Harbour","image":"https://img.test/h.jpg","view":"The port","kind":"youtube"})",
         CityCam{"abc-1", "Harbour", "https://img.test/h.jpg", "The port", "youtube"}},
        // No id: the picture's address stands for it; fields of other types take their defaults.
        {R"({"image":"https://img.test/s.jpg"})", CityCam{"https://img.test/s.jpg", "Camera", "https://img.test/s.jpg", "", "image"}},
        {R"({"id":7,"name":null,"image":"https://img.test/s.jpg","view":["x"],"kind":1})",
         CityCam{"https://img.test/s.jpg", "Camera", "https://img.test/s.jpg", "", "image"}},
        {R"({"id":"","name":"","image":"x","kind":"YouTube"})", CityCam{"", "", "x", "", "YouTube"}},
        {R"({"image":""})", std::nullopt},
        {R"({"image":5,"id":"a"})", std::nullopt},
        {R"({"id":"a","name":"No picture"})", std::nullopt},
        {R"([{"image":"https://img.test/s.jpg"}])", std::nullopt},
        {R"("https://img.test/s.jpg")", std::nullopt},
        {R"(null)", std::nullopt},
    };
    for (const Case &c : cases) {
        // A JSON document has an array or object at its root, so the entry is wrapped in brackets
        // and taken out at index 0, which lets the bare string and null through.
        const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + c.entry + "]").array().at(0);
        EXPECT_EQ(CityCam::tryParse(value), c.cam) << c.entry;
    }
    // Kind is compared case-sensitively. Dereferencing the result directly relies on both entries
    // having a picture.
    EXPECT_TRUE(CityCam::tryParse(QJsonDocument::fromJson(R"([{"image":"x","kind":"youtube"}])").array().at(0))->isLiveStream());
    EXPECT_FALSE(CityCam::tryParse(QJsonDocument::fromJson(R"([{"image":"x","kind":"YouTube"}])").array().at(0))->isLiveStream());
}

} // namespace
