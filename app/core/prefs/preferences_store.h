#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <variant>

namespace zv {

// The key/value preferences of the program: typed values in one JSON file, kept in memory.
// Reads never touch the disk; writes are gathered for a short while and then written in one
// atomic replace of the file, so a crash leaves either the previous or the new file.
// UI thread only.
class PreferencesStore : public QObject
{
    Q_OBJECT
public:
    // The app-wide store: "preferences.json" in the app's config folder.
    static PreferencesStore &instance();

    // Loads `filePath` at once. A file that cannot be read or parsed is moved aside to
    // `filePath` + ".corrupt" and the store starts empty.
    explicit PreferencesStore(QString filePath, QObject *parent = nullptr);
    ~PreferencesStore() override; // writes what is pending

    // A value of another type than asked for reads as nullopt.
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);

    bool contains(const QString &key) const;
    // Keys that start with `prefix`, sorted.
    QStringList keys(const QString &prefix = {}) const;

    // Writes now if anything is pending.
    void flush();

    const QString &filePath() const { return m_filePath; }

    // How long changes are gathered before they are written.
    static constexpr int kWriteDelayMs = 200;

Q_SIGNALS:
    void changed(const QString &key);
    // The file was written (after a gathered batch of changes or a flush).
    void saved();

private:
    using Value = std::variant<bool, qint64, double, QString, QStringList>;

    void load();
    void put(const QString &key, Value value);
    bool write();
    void assertThread() const;

    QString m_filePath;
    QMap<QString, Value> m_values;
    QTimer m_writeTimer;
    bool m_dirty = false;
};

} // namespace zv
