#include "data/models/parse_helpers.h"

#include "data/models/model_json.h"

#include <QDateTime>

#include <cmath>
#include <limits>

using namespace zv;
using namespace Qt::StringLiterals;

namespace {

struct IntCase
{
    const char *json;
    std::optional<qint64> expected;
};

struct TextCase
{
    const char *json;
    std::optional<QString> expected;
};

const std::optional<qint64> none;

} // namespace

TEST(ParseHelpers, ParseIntReadsNumbersTextsAndBooleansLeniently)
{
    const IntCase cases[] = {
        {"42", 42},
        {"\"  12  \"", 12},
        {"12.9", 12},
        {"-3.7", -3},
        {"true", 1},
        {"false", 0},
        {"\"-12\"", -12},
        {"\"+7\"", 7},
        {"\"0x1F\"", 31},
        {"\"12.9\"", 12},
        {"\"1e3\"", 1000},
        {"\"9223372036854775807\"", std::numeric_limits<qint64>::max()},
        {"12345678901234567", 12345678901234567},
        {"\"\"", none},
        {"\"   \"", none},
        {"\"twelve\"", none},
        {"\"12abc\"", none},
        {"\"NaN\"", none},
        {"\"Infinity\"", none},
        {"1e300", none},
        {"[1]", none},
        {"{}", none},
        {"null", none},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parseInt(jsonValue(c.json)), c.expected);
    }
    EXPECT_EQ(parseInt(QJsonValue(std::nan(""))), none);
    EXPECT_EQ(parseInt(QJsonValue(std::numeric_limits<double>::infinity())), none);
    EXPECT_EQ(parseInt(QJsonValue(QJsonValue::Undefined)), none);
}

TEST(ParseHelpers, ParseDoubleKeepsNonFiniteReadingsAndRejectsOtherShapes)
{
    EXPECT_EQ(parseDouble(jsonValue("4.5")), 4.5);
    EXPECT_EQ(parseDouble(jsonValue("7")), 7.0);
    EXPECT_EQ(parseDouble(jsonValue("\" 7.25 \"")), 7.25);
    EXPECT_EQ(parseDouble(jsonValue("\"-1e2\"")), -100.0);
    EXPECT_EQ(parseDouble(jsonValue("\".5\"")), 0.5);
    EXPECT_TRUE(std::isnan(parseDouble(jsonValue("\"NaN\"")).value()));
    EXPECT_EQ(parseDouble(jsonValue("\"-Infinity\"")), -std::numeric_limits<double>::infinity());
    for (const char *json : {"\"abc\"", "\"\"", "\"0x10\"", "\"1,5\"", "true", "null", "[4.5]"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(parseDouble(jsonValue(json)), std::nullopt);
    }
}

TEST(ParseHelpers, ParseBoolAcceptsOnlyTrueNonZeroAndYesLikeTexts)
{
    const std::pair<const char *, bool> cases[] = {
        {"true", true},       {"\"  YES \"", true}, {"\"1\"", true},  {"\"True\"", true},
        {"2", true},          {"-0.5", true},       {"false", false}, {"0", false},
        {"\"no\"", false},    {"\"2\"", false},     {"\"0\"", false}, {"\"\"", false},
        {"null", false},      {"[1]", false},       {"{}", false},
    };
    for (const auto &[json, expected] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(parseBool(jsonValue(json)), expected);
    }
    EXPECT_FALSE(parseBool(QJsonValue(QJsonValue::Undefined)));
}

TEST(ParseHelpers, ParseStringTrimsTextsAndGivesOtherValuesTheirTextForm)
{
    const TextCase cases[] = {
        {"\"  Sky News \"", u"Sky News"_s},
        {"\"   \"", std::nullopt},
        {"1234", u"1234"_s},
        {"-7", u"-7"_s},
        {"4.5", u"4.5"_s},
        {"true", u"true"_s},
        {"null", std::nullopt},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parseString(jsonValue(c.json)), c.expected);
    }

    const QJsonObject row = jsonObject(R"({"a": null, "b": "  ", "c": 7, "d": "x"})");
    EXPECT_EQ(parseFirstString(row, {"missing"_key, "a"_key, "b"_key, "c"_key, "d"_key}), u"7"_s);
    EXPECT_EQ(parseFirstString(row, {"a"_key, "b"_key}), std::nullopt);
}

TEST(ParseHelpers, ParseHmsSecsReadsClockTextsWithinTwelveHours)
{
    const IntCase cases[] = {
        {"\"01:30:00\"", 5400},
        {"\"1:30:00\"", 5400},
        {"\"45:10\"", 2710},
        {"\"90\"", 90},
        {"90", 90},
        {"\" 1 : 02 \"", 62},
        {"\"12:00:00\"", 43200},
        {"\"0\"", none},
        {"\"00:00:00\"", none},
        {"\"13:00:00\"", none},
        {"\"1:02:03:04\"", none},
        {"\"1:-02\"", none},
        {"\"1:ab\"", none},
        {"\"1::00\"", none},
        {"\"1.5\"", none},
        {"\"99999999999999999999:00\"", none},
        {"\"\"", none},
        {"null", none},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parseHmsSecs(jsonValue(c.json)), c.expected);
    }
}

TEST(ParseHelpers, ParseRuntimeSecsKeepsOnlyOneSecondToTwelveHours)
{
    const IntCase cases[] = {
        {"\"5400\"", 5400}, {"7200.9", 7200}, {"1", 1},         {"43200", 43200},
        {"0", none},        {"43201", none},  {"\"-60\"", none}, {"\"1:30:00\"", none},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parseRuntimeSecs(jsonValue(c.json)), c.expected);
    }
}

TEST(ParseHelpers, ParseBackdropTakesTheFirstUsableElementOfAList)
{
    const TextCase cases[] = {
        {R"(["", "   ", "http://img/b3.jpg", "http://img/b4.jpg"])", u"http://img/b3.jpg"_s},
        {R"([null, 5])", u"5"_s},
        {"[]", std::nullopt},
        {R"([null, " "])", std::nullopt},
        {"\"  http://img/one.jpg \"", u"http://img/one.jpg"_s},
        {"null", std::nullopt},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parseBackdrop(jsonValue(c.json)), c.expected);
    }
}

TEST(ParseHelpers, MaybeBase64DecodesOnlyCleanUtf8)
{
    const QString readable = u"Café – ニュース"_s;
    const QString encoded = QString::fromLatin1(readable.toUtf8().toBase64());
    const QString withControl = QString::fromLatin1(QByteArray("a\x01" "b").toBase64());
    const QString withNewline = QString::fromLatin1(QByteArray("line\nbreak").toBase64());
    const std::pair<QString, QString> cases[] = {
        {encoded, readable},
        {u"SGVsbG8="_s, u"Hello"_s},
        {withNewline, u"line\nbreak"_s},
        {u"NEWS"_s, u"NEWS"_s},   // fits the pattern but is not UTF-8 once decoded
        {u"ABCD"_s, u"ABCD"_s},   // decodes to a NUL byte
        {withControl, withControl},
        {u"Hello"_s, u"Hello"_s}, // five characters are never decoded
        {u"Ab c"_s, u"Ab c"_s},
        {u"===="_s, u"===="_s},
        {QString(), QString()},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(decodeMaybeBase64(input), expected);
    }
}

TEST(ParseHelpers, DateTextWithoutZoneCountsAsUtcAndAnOffsetIsHonoured)
{
    const qint64 at2130 = QDateTime(QDate(2024, 3, 5), QTime(21, 30), Qt::UTC).toSecsSinceEpoch();
    EXPECT_EQ(parseDateTextSecs(u"2024-03-05 21:30:00"_s), at2130);
    EXPECT_EQ(parseDateTextSecs(u"2024-03-05T21:30:00"_s), at2130);
    EXPECT_EQ(parseDateTextSecs(u"2024-03-05 21:30:00.900"_s), at2130);
    EXPECT_EQ(parseDateTextSecs(u"2024-03-05 23:30:00+02:00"_s), at2130);
    EXPECT_EQ(parseDateTextSecs(u"next tuesday"_s), std::nullopt);
}

TEST(ParseHelpers, ParseListBuildsOneModelPerObject)
{
    const auto names = [](const QByteArray &json) {
        return parseList(jsonValue(json), [](const QJsonObject &o) { return o.value("n"_key).toInt(); });
    };
    EXPECT_EQ(names(R"({"n": 1})"), QList<int>{1});
    EXPECT_EQ(names(R"([{"n": 1}, 7, "x", null, [], {"n": 2}])"), (QList<int>{1, 2}));
    EXPECT_TRUE(names(R"("text")").isEmpty());
    EXPECT_TRUE(names("null").isEmpty());
}

TEST(ParseHelpers, TextFormOfNumbersIsPlain)
{
    EXPECT_EQ(jsonTextForm(jsonValue("42")), u"42"_s);
    EXPECT_EQ(jsonTextForm(jsonValue("42.0")), u"42"_s);
    EXPECT_EQ(jsonTextForm(jsonValue("0.1")), u"0.1"_s);
    EXPECT_EQ(jsonTextForm(jsonValue("\" padded \"")), u" padded "_s);
    EXPECT_EQ(jsonTextForm(jsonValue("false")), u"false"_s);
    EXPECT_EQ(jsonTextForm(jsonValue("null")), std::nullopt);
}
