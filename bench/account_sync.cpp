// The account sync pass on a device that adopts another device's 100 uploads: the maker's
// service stand-in in process, a real SQLite file and a real gnome-keyring, which the bench
// starts on a private D-Bus bus of its own (the user's keyring is never touched). Each round is
// a fresh device B (its own database file, keychain entries and registration), linked to the
// uploading device A:
// - adopt_100_ms: B's first pass, which adopts all 100 (rows written, logins into the keychain);
// - repass_100_ms: the pass right after it, nothing changed on the service;
// - keychain_writes: the writes the two passes made at the secure store's boundary (a counting
//   backend around the keychain's), with the adopt and repass shares and the store's own list
//   of key names apart;
// - adopt_keychain_ms / repass_keychain_ms: of each pass, the time spent waiting for the
//   keychain, and *_rest_ms the remainder (the sync request, the rows, the store's turns);
//   adopt_index_write_ms the part of it spent writing the store's list of key names, and
//   *_keyring_cpu_ms the keyring daemon's own CPU time over the pass;
// - keychain_read_each_ms: one read of an adopted login, straight from the keyring;
// - pass_ui_gap_ms: the UI loop's longest gap between 5 ms ticks while the two passes run;
// - sync_call_ms: one sync request with its 100-entry answer alone.
// Median and range over the rounds (--rounds N, default 7).

#include "bench_panel.h"
#include "bench_stats.h"

#include "core/crash/maker_service_base.h"
#include "core/secure/keychain_secure_backend.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "data/database/app_database.h"
#include "data/device/device_repository.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sources/zelvonet_api.h"
#include "data/sync_signal.h"
#include "support/maker_service_standin.h"
#include "support/private_bus.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <unistd.h>
#include <memory>
#include <vector>

using namespace zv;

namespace {

constexpr int kPlaylists = 100;
constexpr int kM3uEvery = 5; // every fifth upload is an M3U line, the others Xtream panels
const QString kKeychainService = QStringLiteral("ZelvoView Pro Bench");

// Counts what reaches the keychain, and the time spent waiting for it, without changing it.
class CountingBackend final : public SecureBackend
{
public:
    explicit CountingBackend(std::unique_ptr<SecureBackend> inner) : m_inner(std::move(inner)) {}

    struct Counts
    {
        int writes = 0;
        int indexWrites = 0; // of those, the store's list of key names
        int reads = 0;
        int removes = 0;
        double writeMs = 0;
        double indexWriteMs = 0;
        double readMs = 0;
    };
    Counts counts;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        QElapsedTimer timer;
        timer.start();
        auto reading = m_inner->read(std::move(key));
        std::optional<QString> value = co_await std::move(reading);
        ++counts.reads;
        counts.readMs += double(timer.nsecsElapsed()) / 1e6;
        co_return value;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        QElapsedTimer timer;
        timer.start();
        const bool index = key == SecureStore::kIndexKey;
        auto writing = m_inner->write(std::move(key), std::move(value));
        co_await std::move(writing);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        ++counts.writes;
        counts.writeMs += ms;
        if (index) {
            ++counts.indexWrites;
            counts.indexWriteMs += ms;
        }
    }
    QCoro::Task<void> remove(QString key) override
    {
        auto removing = m_inner->remove(std::move(key));
        co_await std::move(removing);
        ++counts.removes;
    }

private:
    std::unique_ptr<SecureBackend> m_inner;
};

// A gnome-keyring of the bench's own: a private bus, the keyring's files and control socket in
// a temporary folder, the login keyring created and unlocked with a throwaway password.
class PrivateKeyring
{
public:
    PrivateKeyring()
    {
        const QString data = m_scratch.filePath(QStringLiteral("data"));
        const QString run = m_scratch.filePath(QStringLiteral("run"));
        QDir().mkpath(data);
        QDir().mkpath(run);
        QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (m_bus.address().isEmpty())
            return;
        // Set before the first bus connection of the process, so every one of them (QtKeychain's
        // included) goes to this bus. Without a display no unlock prompt can wait for a user.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qputenv("XDG_RUNTIME_DIR", run.toUtf8());
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");

        QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("bench-keyring-watch"));
        QDBusServiceWatcher watcher(QStringLiteral("org.freedesktop.secrets"), bus, QDBusServiceWatcher::WatchForRegistration);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
        QObject::connect(&m_daemon, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        if (!m_daemon.waitForStarted(10000))
            return;
        m_daemon.write("throwaway");
        m_daemon.closeWriteChannel();
        if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")))
            loop.exec();
        m_ready = bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-keyring-watch"));
    }
    ~PrivateKeyring() { test::stopProcess(m_daemon); }

    bool ready() const { return m_ready; }
    // The daemon's CPU time so far (user and system), from /proc in clock ticks.
    double cpuMs() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_daemon.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }

private:
    QTemporaryDir m_scratch;
    test::PrivateBus m_bus;
    QProcess m_daemon;
    bool m_ready = false;
};

QString hardwareOf(char letter, int round)
{
    return QStringLiteral("%1%2").arg(QLatin1Char(letter)).arg(round).leftJustified(64, QLatin1Char(letter));
}

// The uploading device: registered, nothing of its own on this machine but what it sends.
struct Uploader
{
    Uploader()
    {
        devices = std::make_shared<DeviceRepository>(secure, [] { return std::optional<QString>(hardwareOf('a', 0)); });
        api = std::make_shared<ZelvonetApi>();
        repo = std::make_unique<ZelvonetRepository>(api, devices, nullptr, &secure);
    }

    SecureStore secure{std::make_unique<MemorySecureBackend>()};
    std::shared_ptr<DeviceRepository> devices;
    std::shared_ptr<ZelvonetApi> api;
    std::unique_ptr<ZelvonetRepository> repo;
};

QList<PlaylistPushEntry> uploads()
{
    QList<PlaylistPushEntry> entries;
    for (int i = 1; i <= kPlaylists; ++i) {
        PlaylistPushEntry entry;
        entry.localId = QStringLiteral("own-%1").arg(i);
        entry.name = QStringLiteral("Line %1").arg(i);
        if (i % kM3uEvery == 0) {
            entry.type = QStringLiteral("m3u");
            entry.m3uUrl = QStringLiteral("http://lists%1.bench:8000/get.php?username=m%1&password=pw%1&type=m3u_plus").arg(i);
        } else {
            entry.type = QStringLiteral("xtream");
            entry.serverUrl = QStringLiteral("Panel%1.bench:8080/").arg(i);
            entry.username = QStringLiteral("user%1").arg(i);
            entry.password = QStringLiteral("pass-%1-Secret").arg(i);
        }
        entry.epgUrl = QStringLiteral("http://guide%1.bench/xmltv.php").arg(i);
        entries.append(entry);
    }
    return entries;
}

// The adopting device: its own database file and keychain entries, counted at the store.
struct Adopter
{
    explicit Adopter(int round)
    {
        AppDatabaseOptions options;
        options.directory = dir.path();
        options.syncSignal = &sync;
        db = std::make_shared<AppDatabase>(options);
        auto counting = std::make_unique<CountingBackend>(std::make_unique<KeychainSecureBackend>(kKeychainService));
        backend = counting.get();
        secure = std::make_unique<SecureStore>(std::move(counting));
        devices = std::make_shared<DeviceRepository>(*secure, [round] { return std::optional<QString>(hardwareOf('b', round)); });
        api = std::make_shared<ZelvonetApi>();
        repo = std::make_unique<ZelvonetRepository>(api, devices, db, secure.get());
    }

    QTemporaryDir dir;
    SyncSignal sync;
    std::shared_ptr<AppDatabase> db;
    CountingBackend *backend = nullptr;
    std::unique_ptr<SecureStore> secure;
    std::shared_ptr<DeviceRepository> devices;
    std::shared_ptr<ZelvonetApi> api;
    std::unique_ptr<ZelvonetRepository> repo;
};

struct Round
{
    double adoptMs = 0;
    double repassMs = 0;
    double syncCallMs = 0;
    CountingBackend::Counts adopt;
    CountingBackend::Counts repass;
    double readEachMs = 0; // one keychain read of a login, the mean over the 100
    double uiGapMs = 0;
    double adoptKeyringCpuMs = 0; // the keyring daemon's own CPU time over each pass
    double repassKeyringCpuMs = 0;
};

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The adopted rows and logins as the passes should leave them; a message when they are not.
QString checkAdopted(Adopter &b, const QList<Playlist> &before, double *readEachMs)
{
    b.backend->counts = {};
    const QList<Playlist> rows = test::runTask(b.db->allPlaylists());
    if (rows.size() != kPlaylists)
        return QStringLiteral("%1 rows after the passes").arg(rows.size());
    int active = 0;
    for (const Playlist &row : rows) {
        if (!row.id.startsWith(ZelvonetRepository::kAccountPlaylistPrefix))
            return QStringLiteral("a row that is not adopted: ") + row.id;
        active += row.isActive ? 1 : 0;
        const auto earlier = std::find_if(before.begin(), before.end(), [&row](const Playlist &p) { return p.id == row.id; });
        if (earlier == before.end() || earlier->lastSynced != row.lastSynced)
            return QStringLiteral("the second pass wrote the unchanged row ") + row.id;
        // Read back from the keyring itself, past the counting and the store's turn.
        const std::optional<QString> secret = test::runTask(b.backend->read(playlistSecretKey(row.id)));
        const QJsonObject login = QJsonDocument::fromJson(secret.value_or(QString()).toUtf8()).object();
        if (login.isEmpty())
            return QStringLiteral("no login in the keyring for ") + row.id;
    }
    *readEachMs = b.backend->counts.readMs / double(b.backend->counts.reads);
    return active == 1 ? QString() : QStringLiteral("%1 active playlists").arg(active);
}

template<typename Pick>
void printFigure(const char *name, const std::vector<Round> &rounds, Pick pick)
{
    std::vector<double> values;
    for (const Round &round : rounds)
        values.push_back(pick(round));
    std::printf("%s: %.1f\n%s_min: %.1f\n%s_max: %.1f\n", name, bench::medianOf(values), name,
                *std::min_element(values.begin(), values.end()), name, *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int roundCount = 7;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < args.size())
        roundCount = std::max(1, args.at(at + 1).toInt());
    // The client's request lines would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("zv.*.info=false\nzv.*.debug=false"));

    PrivateKeyring keyring;
    if (!keyring.ready()) {
        std::fprintf(stderr, "gnome-keyring did not come up on a private bus (dbus-daemon and gnome-keyring-daemon needed)\n");
        return 1;
    }

    test::MakerServiceStandIn service;
    setMakerServiceBase(service.base());

    Uploader a;
    const LinkInfo uploader = test::runTask(a.repo->ensureRegistered());
    if (uploader.deviceKey.isEmpty()) {
        std::fprintf(stderr, "no key from the stand-in\n");
        return 1;
    }
    test::runTask(a.api->pushPlaylists(uploader.deviceId, uploader.deviceKey, uploads()));
    if (service.accountPlaylists().size() != kPlaylists) {
        std::fprintf(stderr, "the stand-in holds %lld playlists\n", (long long)service.accountPlaylists().size());
        return 1;
    }

    std::vector<Round> rounds;
    qsizetype answerBytes = 0;
    for (int r = 0; r < roundCount; ++r) {
        Adopter b(r + 1);
        // Registration and the link are the setup; they also open the connection to the service.
        const std::optional<LinkCode> code = test::runTask(a.repo->deviceLinkCode());
        if (!code) {
            std::fprintf(stderr, "no link code\n");
            return 1;
        }
        test::runTask(b.repo->deviceLinkClaim(code->code, code->pin));
        const LinkInfo adopter = test::runTask(b.repo->ensureRegistered());

        Round round;
        bench::UiStallMeter ui(5);
        ui.start();
        b.backend->counts = {};
        double keyringCpu = keyring.cpuMs();
        QElapsedTimer timer;
        timer.start();
        const SyncResult adopted = test::runTask(b.repo->syncNow(false), std::chrono::seconds(120));
        round.adoptMs = msSince(timer);
        round.adopt = b.backend->counts;
        round.adoptKeyringCpuMs = keyring.cpuMs() - keyringCpu;
        if (adopted.playlists.size() != kPlaylists) {
            std::fprintf(stderr, "the pass was given %lld playlists\n", (long long)adopted.playlists.size());
            return 1;
        }
        const QList<Playlist> afterAdopt = test::runTask(b.db->allPlaylists());

        b.backend->counts = {};
        keyringCpu = keyring.cpuMs();
        timer.restart();
        test::runTask(b.repo->syncNow(false), std::chrono::seconds(120));
        round.repassMs = msSince(timer);
        round.repass = b.backend->counts;
        round.repassKeyringCpuMs = keyring.cpuMs() - keyringCpu;
        ui.stop();
        round.uiGapMs = ui.maxMs();

        timer.restart();
        test::runTask(b.api->sync(adopter.deviceId, adopter.deviceKey));
        round.syncCallMs = msSince(timer);
        const QList<test::ServiceCall> syncs = service.calls(QStringLiteral("sync"));
        answerBytes = syncs.isEmpty() ? 0 : syncs.last().answer.size();

        if (const QString fault = checkAdopted(b, afterAdopt, &round.readEachMs); !fault.isEmpty()) {
            std::fprintf(stderr, "round %d: %s\n", r + 1, qPrintable(fault));
            return 1;
        }
        std::fprintf(stderr, "round %d: adopt %.1f ms (%d writes, %.1f ms in them), repass %.1f ms (%d writes, %.1f ms in them)\n",
                     r + 1, round.adoptMs, round.adopt.writes, round.adopt.writeMs, round.repassMs, round.repass.writes,
                     round.repass.writeMs);
        rounds.push_back(round);

        // The next round starts from an empty keyring and a free link slot on A.
        if (!test::runTask(b.repo->deviceUnlink(uploader.deviceId))) {
            std::fprintf(stderr, "round %d: the unlink was not confirmed\n", r + 1);
            return 1;
        }
        test::runTask(b.secure->deleteAll());
        test::runTask(b.db->close());
        service.clearCalls();
    }

    std::printf("rounds: %d\nplaylists: %d\nsync_answer_bytes: %lld\n", roundCount, kPlaylists, (long long)answerBytes);
    printFigure("adopt_100_ms", rounds, [](const Round &r) { return r.adoptMs; });
    printFigure("repass_100_ms", rounds, [](const Round &r) { return r.repassMs; });
    printFigure("sync_call_ms", rounds, [](const Round &r) { return r.syncCallMs; });
    printFigure("pass_ui_gap_ms", rounds, [](const Round &r) { return r.uiGapMs; });
    printFigure("keychain_read_each_ms", rounds, [](const Round &r) { return r.readEachMs; });
    // Of each pass, the time it waited for the keychain (reads and writes) and the rest: the
    // sync request, the rows and the store's turns.
    printFigure("adopt_keychain_ms", rounds, [](const Round &r) { return r.adopt.writeMs + r.adopt.readMs; });
    printFigure("adopt_rest_ms", rounds, [](const Round &r) { return r.adoptMs - r.adopt.writeMs - r.adopt.readMs; });
    printFigure("adopt_index_write_ms", rounds, [](const Round &r) { return r.adopt.indexWriteMs; });
    printFigure("adopt_keyring_cpu_ms", rounds, [](const Round &r) { return r.adoptKeyringCpuMs; });
    printFigure("repass_keychain_ms", rounds, [](const Round &r) { return r.repass.writeMs + r.repass.readMs; });
    printFigure("repass_rest_ms", rounds, [](const Round &r) { return r.repassMs - r.repass.writeMs - r.repass.readMs; });
    printFigure("repass_keyring_cpu_ms", rounds, [](const Round &r) { return r.repassKeyringCpuMs; });
    // The counts are the same every round; a round that differs says so.
    const Round &first = rounds.front();
    if (std::any_of(rounds.begin(), rounds.end(), [&first](const Round &r) {
            return r.adopt.writes != first.adopt.writes || r.repass.writes != first.repass.writes;
        }))
        std::printf("keychain_writes_vary: yes\n");
    std::printf("keychain_writes: %d\n", first.adopt.writes + first.repass.writes);
    std::printf("keychain_writes_adopt: %d\nkeychain_index_writes_adopt: %d\nkeychain_reads_adopt: %d\n", first.adopt.writes,
                first.adopt.indexWrites, first.adopt.reads);
    std::printf("keychain_writes_repass: %d\nkeychain_index_writes_repass: %d\nkeychain_reads_repass: %d\n", first.repass.writes,
                first.repass.indexWrites, first.repass.reads);
    setMakerServiceBase(QUrl());
    return 0;
}
