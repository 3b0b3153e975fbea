#include "data/models/cache_json_writer.h"

#include "data/models/model_json.h"

#include <cmath>

using namespace zv;
using namespace Qt::StringLiterals;

TEST(CacheJsonWriter, EscapedTextsSurviveAJsonReader)
{
    const QString texts[] = {
        u"plain"_s,
        u"quote \" backslash \\ slash /"_s,
        u"tab\tline\nreturn\r\u0001\u001f"_s,
        u"Ümlaut ñ 日本 \U0001F3AC"_s,
        QString(),
    };
    for (const QString &text : texts) {
        QByteArray out;
        CacheJsonWriter(out).beginObject().field("t", text).endObject();
        EXPECT_EQ(jsonObject(out).value("t"_key).toString(), text) << out.constData();
    }

    const QChar lone[] = {QChar(0xD800), QChar(u'x')};
    QByteArray out;
    CacheJsonWriter(out).value(QString(lone, 2));
    EXPECT_EQ(jsonValue(out).toString(), u"\uFFFDx"_s);
}

TEST(CacheJsonWriter, AppendsWithoutALeadingSeparatorAndWritesNoneAsNull)
{
    QByteArray out = "[";
    CacheJsonWriter(out)
        .beginObject()
        .field("a", std::optional<QString>())
        .field("b", std::optional<double>(std::nan("")))
        .field("c", std::optional<qint64>(-5))
        .optionalField("d", std::nullopt)
        .key("e").beginArray().value(u"x"_s).value(true).endArray()
        .endObject();
    out += ',';
    CacheJsonWriter(out).beginObject().endObject();
    out += ']';
    EXPECT_EQ(out, R"([{"a":null,"b":null,"c":-5,"e":["x",true]},{}])");
}
