#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>

namespace zv {

// What the journal holds: its size in bytes and its number of non-blank lines.
struct PendingCrashes
{
    qint64 bytes = 0;
    int reports = 0;
};

// The journal of crash reports, "pending_crashes.jsonl" in the application-support folder:
// one JSON object per line ({"ts", "kind", "error", "stack"}), scrubbed of credentials. Every
// start sends it to the maker's service ("/api/crash.php") in batches and keeps only what was
// not taken. Nothing of it is ever shown to the user, and no operation ever fails its caller.
//
// UI thread only. Until init() has found a folder the journal is disabled and every operation
// does nothing.
class CrashLog
{
public:
    static constexpr qint64 kMaxBytes = 262'144;
    static constexpr qsizetype kMaxTextChars = 4'000;
    static constexpr int kBatchSize = 20;
    static constexpr int kMaxPasses = 5;
    static inline const QString kFileName = QStringLiteral("pending_crashes.jsonl");

    // Fixes the journal in the application-support folder (QStandardPaths::AppDataLocation).
    static void init();
    // Fixes the journal in `directory`, creating it; a folder that cannot be made disables it.
    static void init(const QString &directory);
    // Empty while disabled.
    static QString journalPath();

    // Where the device facts sent with each report come from; "PC" for both until the device
    // tier says better.
    static void setDevice(const QString &make, const QString &model);

    // Appends one report, complete on disk when it returns. Skipped while the file is longer
    // than kMaxBytes (so it may pass the limit by one report) and for failed image downloads.
    static void record(const QString &kind, const QString &error, const QString &stack) noexcept;
    static void record(const QString &kind, std::exception_ptr error, const QString &stack) noexcept;

    static PendingCrashes pending();

    // Sends what is pending, at most kMaxPasses batches of kBatchSize reports, after any flush
    // still running. Nothing is sent while disabled or without a device id. An answer of 200
    // or 404 takes the batch out of the journal; any other answer or failure leaves it, and
    // reports recorded meanwhile, for the next flush.
    static QCoro::Task<void> flush(QString appVersion, QString deviceId);

    // A failed download of the network-image loader: noise, not a crash. `networkFailure`
    // says the error is a socket, HTTP or time-out error.
    static bool isImageFetchNoise(const QString &error, const QString &stack, bool networkFailure);
};

} // namespace zv
