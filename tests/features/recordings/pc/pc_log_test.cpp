/*
 * Captures the lines written to one log category and checks that a message is tagged and loses the
 * login inside its address, then throws one exception after another and compares the short wording
 * each gets. Both tests work from real effects, a captured line or a caught exception, so they
 * cover the text a user would find in the log.
 */
#include "core/async/timeout.h"
#include "core/http/http_error.h"
#include "features/recordings/pc/pc_log.h"
#include "support/category_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

using namespace zv;

TEST(PcLog, LinesAreTaggedAndCarryNoLogin)
{
    const test::CategoryLog log("zv.recordings.pc");
    // Qt's own error texts repeat the whole address, login and all.
    pcLog(QStringLiteral("#17: http: Error transferring http://panel.test:8080/live/alice/s3cr3t-Pa55/101.ts - server replied: "
                         "Service Unavailable"));
    // Stops the test here if nothing was logged, because constFirst() below needs a list that is
    // not empty.
    ASSERT_EQ(log.lines().size(), 1);
    const QString line = log.lines().constFirst();
    EXPECT_TRUE(line.startsWith(QStringLiteral("PC-REC: #17: http: "))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("s3cr3t-Pa55"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("alice"))) << line.toStdString();
}

TEST(PcWhy, WordsEachKindOfErrorShortly)
{
    // Really throws, because std::current_exception() holds something only inside a handler. A
    // thrower that returns normally gives an empty string, which matches no wording in the table.
    const auto caught = [](const std::function<void()> &thrower) {
        try {
            thrower();
        } catch (...) {
            return pcWhy(std::current_exception());
        }
        return QString();
    };
    // Both timeout types come out as the bare word, without their detail. The filesystem error
    // gives the text of its code and not the "remove" passed to it, and an exception of no special
    // kind gives its type name, so "index" does not appear.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[] { throw HttpError(HttpErrorKind::Protocol, QStringLiteral("bad status line")); }, QStringLiteral("http: bad status line")},
        {[] { throw HttpError(HttpErrorKind::RequestTimeout, QStringLiteral("no data for 30 s")); }, QStringLiteral("timeout")},
        {[] { throw TimeoutError(); }, QStringLiteral("timeout")},
        {[] { throw HttpError(HttpErrorKind::ConnectionRefused, QStringLiteral("Connection refused")); },
         QStringLiteral("socket: Connection refused")},
        {[] { throw PcFileError(QStringLiteral("No space left on device"), ENOSPC); }, QStringLiteral("file: No space left on device")},
        {[] { throw std::filesystem::filesystem_error("remove", std::make_error_code(std::errc::permission_denied)); },
         QStringLiteral("file: Permission denied")},
        {[] { throw PcFormatError(QStringLiteral("playlist over 4 MiB")); }, QStringLiteral("format: playlist over 4 MiB")},
        {[] { throw std::out_of_range("index"); }, QStringLiteral("std::out_of_range")},
    };
    for (const auto &[thrower, wording] : cases)
        EXPECT_EQ(caught(thrower), wording);
}
