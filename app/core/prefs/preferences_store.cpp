/*
 * Keeps typed preferences in a map that is filled from a JSON file on construction and written
 * back whole. A setter or removal changes the map at once, marks it dirty and starts a single-shot
 * timer; the timeout, an explicit flush or the destructor then writes the file. Loading and
 * writing share the type tags, so the two must change together. The map and the dirty flag have no
 * lock, which is why value reads and changes assert the thread.
 */
#include "core/prefs/preferences_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

Q_LOGGING_CATEGORY(lcPrefs, "zv.prefs")

namespace zv {

// File form: one JSON object; each member is a key holding a one-member object whose name is
// the value's type: {"bool": true}, {"int": "9007199254740993"}, {"double": 0.5},
// {"string": "…"}, {"stringList": ["…"]}. Integers are written as text because JSON numbers
// are doubles and would lose digits beyond 2^53.
namespace {

// These names are part of the stored form: after a rename, load would skip the entries written
// under the old name.
const QString kBool = QStringLiteral("bool");
const QString kInt = QStringLiteral("int");
const QString kDouble = QStringLiteral("double");
const QString kString = QStringLiteral("string");
const QString kStringList = QStringLiteral("stringList");

QJsonValue doubleToJson(double v)
{
    // JSON has no NaN or infinities; keep them as text.
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return v;
}

// Takes a JSON number or one of the three texts doubleToJson writes. Other JSON types give
// nullopt, since their toString() is empty and matches none of the texts.
std::optional<double> doubleFromJson(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    const QString text = v.toString();
    if (text == QLatin1String("NaN"))
        return std::nan("");
    if (text == QLatin1String("Infinity"))
        return INFINITY;
    if (text == QLatin1String("-Infinity"))
        return -INFINITY;
    return std::nullopt;
}

} // namespace

PreferencesStore &PreferencesStore::instance()
{
    // Never destroyed: the quit sequence flushes it, and so does aboutToQuit as a last resort.
    static PreferencesStore *store = [] {
        // This path depends on the organization and application names, so they must be set before
        // the first call; the store keeps the path it got then.
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        auto *s = new PreferencesStore(dir + QStringLiteral("/preferences.json"));
        // The connection is made only if an application object exists at the first call.
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, s, &PreferencesStore::flush);
        return s;
    }();
    return *store;
}

PreferencesStore::PreferencesStore(QString filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(kWriteDelayMs);
    connect(&m_writeTimer, &QTimer::timeout, this, &PreferencesStore::flush);
    load();
}

PreferencesStore::~PreferencesStore()
{
    // flush asserts the thread, so the store must also be destroyed on the thread it belongs to.
    flush();
}

void PreferencesStore::assertThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "PreferencesStore", "used off its thread");
}

// Fills the map directly instead of through put, so loading emits no changed signal and leaves
// nothing pending.
void PreferencesStore::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;

    QString problem;
    QJsonObject root;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        // Closed before the rename below, because Windows refuses to rename a file that is still
        // open.
        file.close();
        if (error.error != QJsonParseError::NoError)
            problem = error.errorString();
        else if (!doc.isObject())
            problem = QStringLiteral("not a JSON object");
        else
            root = doc.object();
    }

    if (!problem.isEmpty()) {
        // Keep the bad file for a human to look at; the next write starts a fresh one.
        const QString aside = m_filePath + QStringLiteral(".corrupt");
        // QFile::rename does not overwrite, so an earlier aside file has to go first; only the
        // newest bad file is kept.
        QFile::remove(aside);
        // If the move fails, the bad file stays in place until the next successful write replaces
        // it.
        const bool moved = QFile::rename(m_filePath, aside);
        qCWarning(lcPrefs).noquote() << "preferences file" << m_filePath << "unusable (" + problem + "),"
                                     << (moved ? "moved to " + aside + ", starting empty" : QStringLiteral("starting empty"));
        return;
    }

    // One bad entry does not reject the file. It stays on disk until the next write, which is made
    // from the map alone and so leaves it out.
    int skipped = 0;
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        // toObject() gives an empty object for anything that is not one, so a bare {"key": 5} has
        // size 0 and is skipped by the same test as an object with two members.
        const QJsonObject typed = it.value().toObject();
        if (typed.size() != 1) {
            ++skipped;
            continue;
        }
        const QString type = typed.constBegin().key();
        const QJsonValue v = typed.constBegin().value();
        if (type == kBool && v.isBool()) {
            m_values.insert(it.key(), v.toBool());
        } else if (type == kInt && v.isString()) {
            // ok turns false for text that is no integer and for one out of range:
            // "9223372036854775808" (2^63) is skipped, not clamped.
            bool ok = false;
            const qint64 n = v.toString().toLongLong(&ok);
            if (ok)
                m_values.insert(it.key(), n);
            else
                ++skipped;
        } else if (type == kDouble && doubleFromJson(v)) {
            m_values.insert(it.key(), *doubleFromJson(v));
        } else if (type == kString && v.isString()) {
            m_values.insert(it.key(), v.toString());
        } else if (type == kStringList && v.isArray()) {
            QStringList list;
            bool ok = true;
            for (const QJsonValue &item : v.toArray()) {
                // One item that is no string rejects the whole list: ["a", 3] is skipped rather
                // than kept as "a" and an empty string.
                ok = ok && item.isString();
                list.append(item.toString());
            }
            if (ok)
                m_values.insert(it.key(), list);
            else
                ++skipped;
        } else {
            ++skipped;
        }
    }
    if (skipped > 0)
        qCWarning(lcPrefs) << "preferences file" << m_filePath << "has" << skipped << "unreadable entries; dropped";
}

bool PreferencesStore::write()
{
    QJsonObject root;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        QJsonObject typed;
        // The final else serves QStringList alone; a further type in Value needs its own branch
        // here and in load.
        std::visit(
            [&typed](const auto &v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>)
                    typed.insert(kBool, v);
                else if constexpr (std::is_same_v<T, qint64>)
                    typed.insert(kInt, QString::number(v));
                else if constexpr (std::is_same_v<T, double>)
                    typed.insert(kDouble, doubleToJson(v));
                else if constexpr (std::is_same_v<T, QString>)
                    typed.insert(kString, v);
                else
                    typed.insert(kStringList, QJsonArray::fromStringList(v));
            },
            it.value());
        root.insert(it.key(), typed);
    }

    // QSaveFile does not create folders, so the config folder must exist before the open.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // QSaveFile writes beside the target and renames over it on commit, so readers and a
    // crash mid-way only ever see a whole file.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPrefs) << "cannot write preferences file" << m_filePath << file.errorString();
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // commit also fails if an earlier write did, so the result of write above needs no check of
    // its own.
    if (!file.commit()) {
        qCWarning(lcPrefs) << "cannot write preferences file" << m_filePath << file.errorString();
        return false;
    }
    return true;
}

void PreferencesStore::flush()
{
    assertThread();
    // A direct flush covers what the timer was waiting for. put and remove start only an idle
    // timer, so after a failed write the next change can start it again.
    m_writeTimer.stop();
    if (!m_dirty)
        return;
    // On failure the changes stay pending; the next change or flush tries again.
    if (write()) {
        // Cleared before saved is emitted, so a change made by a connected slot marks the store
        // dirty again and is not lost.
        m_dirty = false;
        Q_EMIT saved();
    }
}

void PreferencesStore::put(const QString &key, Value value)
{
    assertThread();
    // Variants are equal only if they hold the same type, so putting int 1 over true is a change.
    // NaN never equals itself, so storing it again counts as a change each time.
    auto it = m_values.find(key);
    if (it != m_values.end() && it.value() == value)
        return;
    m_values.insert(key, std::move(value));
    // The timer is not restarted by later changes: those at 0, 50 and 150 ms share one write at
    // about 200 ms, and steady changes cannot keep postponing it.
    m_dirty = true;
    if (!m_writeTimer.isActive())
        m_writeTimer.start();
    // Emitted after the map is updated, so a directly connected slot reads the new value, though
    // the file may not hold it yet.
    Q_EMIT changed(key);
}

// A missing key and a value of another type both give nullopt; contains tells them apart.
std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    assertThread();
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !std::holds_alternative<bool>(*it))
        return std::nullopt;
    return std::get<bool>(*it);
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    assertThread();
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !std::holds_alternative<qint64>(*it))
        return std::nullopt;
    return std::get<qint64>(*it);
}

// Numbers are not converted: after setInt(key, 1) this gives nullopt.
std::optional<double> PreferencesStore::getDouble(const QString &key) const
{
    assertThread();
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !std::holds_alternative<double>(*it))
        return std::nullopt;
    return std::get<double>(*it);
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    assertThread();
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !std::holds_alternative<QString>(*it))
        return std::nullopt;
    return std::get<QString>(*it);
}

std::optional<QStringList> PreferencesStore::getStringList(const QString &key) const
{
    assertThread();
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || !std::holds_alternative<QStringList>(*it))
        return std::nullopt;
    return std::get<QStringList>(*it);
}

// The parameter type of each setter picks the variant's alternative, and with it the tag in the
// file, so using another setter on a key changes its stored type.
void PreferencesStore::setBool(const QString &key, bool value) { put(key, value); }
void PreferencesStore::setInt(const QString &key, qint64 value) { put(key, value); }
void PreferencesStore::setDouble(const QString &key, double value) { put(key, value); }
void PreferencesStore::setString(const QString &key, const QString &value) { put(key, value); }
void PreferencesStore::setStringList(const QString &key, const QStringList &value) { put(key, value); }

void PreferencesStore::remove(const QString &key)
{
    assertThread();
    // Removing a missing key is no change: no write is scheduled and no signal sent.
    if (m_values.remove(key) == 0)
        return;
    m_dirty = true;
    if (!m_writeTimer.isActive())
        m_writeTimer.start();
    Q_EMIT changed(key);
}

bool PreferencesStore::contains(const QString &key) const
{
    assertThread();
    return m_values.contains(key);
}

// Keys with a common prefix lie together in sorted order, so the loop can stop at the first
// mismatch. With "a.x", "b.1", "b.2" and "c", the prefix "b." starts at "b.1" and stops at "c".
QStringList PreferencesStore::keys(const QString &prefix) const
{
    assertThread();
    QStringList out;
    // QMap keeps keys sorted; start at the first key not below the prefix.
    for (auto it = m_values.lowerBound(prefix); it != m_values.constEnd() && it.key().startsWith(prefix); ++it)
        out.append(it.key());
    return out;
}

} // namespace zv
