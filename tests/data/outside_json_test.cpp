/*
 * Feeds hostile shapes of JSON to the code that reads it from outside and compares each outcome as
 * a short text. The first test wraps the same nested brackets for four readers and expects shallow
 * input to be read and deep input to be refused in each reader's own way. The second goes through
 * the panel decoder alone and checks that its bounds on containers and values act on structure,
 * not on text inside strings.
 */
#include "core/prefs/preferences_store.h"
#include "data/repositories/content_repository.h"
#include "data/sources/xtream_answer_decoder.h"
#include "data/sources/xtream_errors.h"
#include "support/run_task.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace zv;

namespace {

// A depth of 3 gives [[[]]].
QByteArray nested(int depth)
{
    return QByteArray("[").repeated(depth) + QByteArray("]").repeated(depth);
}

// Turns the outcome into text so that it compares like the other readers' results. Only
// XtreamException counts as a refusal; another exception escapes and fails the test.
QString panelFailure(const std::function<void()> &read)
{
    try {
        read();
        return QStringLiteral("read");
    } catch (const XtreamException &e) {
        return e.message();
    }
}

} // namespace

// Qt's JSON reader refuses documents nested deeper than 1,024 levels instead of recursing on;
// every reader of outside JSON turns that into its own failure.
TEST(OutsideJson, EachReaderRefusesADocumentNestedTooDeepInItsOwnWay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefsPath = dir.filePath(QStringLiteral("preferences.json"));

    struct Reader
    {
        const char *name;
        // Wraps the inner document in one or two levels of its own, so 1000 becomes at most 1002,
        // still under the limit, while 5000 is far past it.
        std::function<QString(const QByteArray &inner)> read;
        QString refused;
    };
    const Reader readers[] = {
        {"panel list answer",
         [](const QByteArray &inner) {
             return panelFailure([&] { XtreamAnswerDecoder::liveStreams(R"([{"stream_id":1,"k":)" + inner + "}]", {}); });
         },
         QStringLiteral("Invalid live list payload")},
        {"other panel answer",
         [](const QByteArray &inner) {
             return panelFailure([&] { XtreamAnswerDecoder::json(R"({"k":)" + inner + "}", {}); });
         },
         QStringLiteral("Invalid JSON body")},
        {"stored list",
         [](const QByteArray &inner) {
             // This reader reports failure by an empty result instead of an exception.
             const auto objects = test::runTask(ContentRepository::decodeList(QString::fromUtf8("[{\"k\":" + inner + "}]")));
             return objects ? QStringLiteral("read") : QStringLiteral("no stored copy");
         },
         QStringLiteral("no stored copy")},
        {"preferences file",
         [&prefsPath](const QByteArray &inner) {
             // The reader runs twice on one path; without this, a copy left by an earlier run
             // could pass for one made by this run.
             QFile::remove(prefsPath + QStringLiteral(".corrupt"));
             {
                 // The inner scope closes the file, so its bytes are on disk before the store
                 // opens the path.
                 QFile file(prefsPath);
                 if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                     return QStringLiteral("not written");
                 // The well-formed "kept" entry is the witness: finding it again shows that the
                 // file as a whole was parsed.
                 file.write(R"({"kept":{"bool":true},"k":)" + inner + "}");
             }
             const PreferencesStore store(prefsPath);
             if (store.getBool(QStringLiteral("kept")) == true)
                 return QStringLiteral("read");
             // A refused file must both survive as a copy and leave no keys behind.
             return QFile::exists(prefsPath + QStringLiteral(".corrupt")) && store.keys().isEmpty()
                        ? QStringLiteral("moved aside, empty")
                        : QStringLiteral("lost without a copy");
         },
         QStringLiteral("moved aside, empty")},
    };
    for (const Reader &reader : readers) {
        SCOPED_TRACE(reader.name);
        EXPECT_EQ(reader.read(nested(1000)), QStringLiteral("read"));
        EXPECT_EQ(reader.read(nested(5000)), reader.refused);
    }
}

// Read as they are, these would build gigabytes; they fail before the JSON reader runs. Brackets,
// commas and colons inside strings count for nothing.
TEST(OutsideJson, PanelAnswersThatWouldBuildTooMuchFailBeforeTheyAreRead)
{
    // A short guide of 0,0,…,0 past the bound on values, written in place: QByteArray::repeated
    // and copies of 40 MB take seconds here.
    QByteArray numbers = R"({"epg_listings":[0)";
    // The fill writes zeros, then the loop turns every second byte from here into a comma. That
    // adds maxValues numbers to the one already there, one more than the bound.
    const qsizetype from = numbers.size();
    numbers.resize(from + 2 * XtreamAnswerDecoder::maxValues, '0');
    // Taken after the resize, which may move the buffer.
    char *at = numbers.data();
    for (qsizetype i = from; i < numbers.size(); i += 2)
        at[i] = ',';
    numbers.append("]}");
    // One more than the bound, so a single miscounted string is enough to fail a case.
    const QByteArray brackets(XtreamAnswerDecoder::maxContainers + 1, '[');
    struct Case
    {
        const char *what;
        QByteArray body;
        bool list; // read as a list of channels, else as another action's answer
        QString outcome;
    };
    // In the escaped quote case the string runs on and hides the brackets. After an escaped
    // backslash the quote does close it, so the brackets count; that body is also unfinished JSON,
    // and the outcome shows that the bound is checked first.
    const Case cases[] = {
        {"more objects than any panel sends (3 MB)", "[{}" + QByteArray(",{}").repeated(XtreamAnswerDecoder::maxContainers) + "]",
         true, QStringLiteral("Too many entries")},
        {"more values than any panel sends (40 MB)", numbers, false,
         QStringLiteral("Too many entries")},
        {"brackets in a name", R"([{"stream_id":1,"name":")" + brackets + R"("}])", true, QStringLiteral("1 read")},
        {"brackets after an escaped quote", R"([{"stream_id":1,"name":"a\")" + brackets + R"("}])", true,
         QStringLiteral("1 read")},
        {"brackets after an escaped backslash", R"([{"stream_id":1,"name":"a\\"},)" + brackets, true,
         QStringLiteral("Too many entries")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString outcome;
        try {
            // Counts streams for a list and top-level keys for another answer, so a body that
            // passes gives "1 read".
            outcome = QStringLiteral("%1 read").arg(c.list ? XtreamAnswerDecoder::liveStreams(c.body, {}).size()
                                                           : XtreamAnswerDecoder::json(c.body, {}).toObject().size());
        } catch (const XtreamException &e) {
            outcome = e.message();
        }
        EXPECT_EQ(outcome.toStdString(), c.outcome.toStdString());
    }
}
