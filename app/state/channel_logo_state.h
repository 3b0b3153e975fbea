#pragma once

#include "core/reactive/provider.h"
#include "data/sources/zelvonet_api.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace zv {

class Clock;
class ProviderContainer;

// What the maker's logo directory said about channel names, for the whole process: which
// names have a logo, which have none, which are being asked and which wait for the next
// batch. Views ask one name at a time (gathered into batches), screens with many channels
// prime their whole list; logos found are kept in "channel_logos.json" in the
// application-support folder across runs, names without one only for this run. Outlives soft
// restarts. UI thread only.
//
// A name's key is the name trimmed and lower-cased; an empty key is never stored or asked.

// A channel of a priming list.
struct LogoChannel
{
    std::optional<QString> epgId;
    QString name;
};

QString channelLogoKey(const QString &name);

// The stored logo of the name's key; none when the key is empty, not answered yet, or
// answered with no logo.
std::optional<ChannelLogo> canonicalLogoFor(const QString &name);

// Queues the name for the next batch, unless it is answered, asked or queued already.
void requestChannelLogo(const QString &name);

// Asks at once for every channel of the list that is neither answered nor being asked, in
// chunks of at most ZelvonetApi::kMaxLogoChannels, each after the previous answer. When
// logos arrived meanwhile and `element` (the calling screen: an item only while it is in a
// window) and `ref` are still there, raises channelLogoRevisionProvider there.
QCoro::Task<void> primeChannelLogos(QObject *element, ProviderContainer &ref, QList<LogoChannel> channels);

// Forgets every answer and empties the file (after the usual save delay).
void clearChannelLogoCache();

// Reads the file once per process; later calls do nothing. Start-up runs it without waiting.
QCoro::Task<void> loadChannelLogoCache();

// Raised by one whenever logos arrive or the cache is cleared; views redraw on it
// (ChannelLogoState.channelLogoRevision in QML).
int channelLogoRevision();

// Raised by one when a priming call brought logos and its caller is still shown; screens
// that prime a list watch it.
extern const SettableProvider<int> channelLogoRevisionProvider;

// The logo state as QML sees it: `instance()` in C++, one object per engine in QML.
//
//     readonly property var logo: { ChannelLogoState.channelLogoRevision;
//                                   return ChannelLogoState.canonicalLogoFor(channelName) }
class ChannelLogoState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int channelLogoRevision READ channelLogoRevision NOTIFY channelLogoRevisionChanged FINAL)

public:
    // Single requests wait this long for company, and go at most this many at a time.
    static constexpr std::chrono::milliseconds kBatchDelay{250};
    static constexpr int kBatchSize = 300;
    // The file is written this long after the last batch that brought a logo.
    static constexpr std::chrono::seconds kSaveDelay{3};
    static constexpr int kMaxSavedLogos = 6000;

    static ChannelLogoState *instance();
    static ChannelLogoState *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    int channelLogoRevision() const { return zv::channelLogoRevision(); }
    // {"u": address, "d": light plate} of the stored logo, or undefined.
    Q_INVOKABLE QVariant canonicalLogoFor(const QString &name) const;
    Q_INVOKABLE void requestChannelLogo(const QString &name) const { zv::requestChannelLogo(name); }

Q_SIGNALS:
    void channelLogoRevisionChanged();

private:
    // Not default-constructible, or Qt 6.4's QML would make its own object instead of calling
    // create().
    explicit ChannelLogoState(QObject *parent) : QObject(parent) {}
};

// Starts over empty, with the timers on `clock` and the cache at `cacheFile` (empty: the
// usual file). What earlier calls still await finds the old state gone and ends quietly.
void resetChannelLogoStateForTests(Clock &clock, const QString &cacheFile);

} // namespace zv
