#pragma once

#include "core/reactive/container_bound_controller.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/observable.h"
#include "core/reactive/provider.h"
#include "state/preference_switches.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zv {

class Clock;

// "Starts 30 min early, ends 0 min late", or the off text when both sides are 0.
QString paddingLabel(const RecordPadding &padding);
// A padding choice: "Off", "1 minute", "5 minutes".
QString paddingChoiceLabel(int minutes);
// "30 min before" / "Off" for the option rows of the padding dialog.
QString paddingSideLabel(int minutes, bool before);

// The Playback page: decoding, subtitles always on, stream statistics and recording padding.
// Every change is written at once. UI thread only.
class PlaybackSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hardwareDecoding READ hardwareDecoding NOTIFY changed FINAL)
    Q_PROPERTY(bool subtitlesAlwaysOn READ subtitlesAlwaysOn NOTIFY changed FINAL)
    Q_PROPERTY(bool showStreamStats READ showStreamStats NOTIFY changed FINAL)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed FINAL)
    Q_PROPERTY(int paddingBefore READ paddingBefore NOTIFY changed FINAL)
    Q_PROPERTY(int paddingAfter READ paddingAfter NOTIFY changed FINAL)
    Q_PROPERTY(QString paddingText READ paddingText NOTIFY changed FINAL)
    Q_PROPERTY(QString beforeText READ beforeText NOTIFY changed FINAL)
    Q_PROPERTY(QString afterText READ afterText NOTIFY changed FINAL)
    // Maps of minutes and label, in the dialog's order.
    Q_PROPERTY(QVariantList paddingChoices READ paddingChoices CONSTANT FINAL)

public:
    static const QList<int> &choices();

    explicit PlaybackSectionState(QObject *parent = nullptr);
    ~PlaybackSectionState() override;

    bool hardwareDecoding() const { return m_hardwareDecoding; }
    bool subtitlesAlwaysOn() const { return m_subtitles; }
    bool showStreamStats() const { return m_streamStats; }
    bool canRecord() const { return m_canRecord; }
    int paddingBefore() const { return m_padding.before; }
    int paddingAfter() const { return m_padding.after; }
    QString paddingText() const { return paddingLabel(m_padding); }
    QString beforeText() const { return paddingSideLabel(m_padding.before, true); }
    QString afterText() const { return paddingSideLabel(m_padding.after, false); }
    QVariantList paddingChoices() const;

    Q_INVOKABLE void setHardwareDecoding(bool on);
    Q_INVOKABLE void setSubtitlesAlwaysOn(bool on);
    Q_INVOKABLE void setShowStreamStats(bool on);
    Q_INVOKABLE void setPadding(bool before, int minutes);

Q_SIGNALS:
    void changed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    bool m_hardwareDecoding = true;
    bool m_subtitles = false;
    bool m_streamStats = false;
    bool m_canRecord = false;
    RecordPadding m_padding;
    ProviderSubscription m_decodingSub;
    ProviderSubscription m_settingsSub;
    ProviderSubscription m_paddingSub;
    ProviderSubscription m_recordSub;
};

// The clock the diagnostics tile counts taps on; tests put a FakeClock here.
extern const Provider<Clock *> diagTileClockProvider;

// The playback diagnostics switch, hidden until ten taps within 3 s reveal it for the rest of
// the process, or while diagnostics are on or a report went. UI thread only.
class PlaybackDiagTileState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    Q_PROPERTY(bool on READ on NOTIFY changed FINAL)
    Q_PROPERTY(bool forced READ forced NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed FINAL)

public:
    static constexpr int kTapsToReveal = 10;
    static constexpr qint64 kTapWindowMs = 3000;

    explicit PlaybackDiagTileState(QObject *parent = nullptr);
    ~PlaybackDiagTileState() override;

    // Counts one tap at the clock's time; true when this tap revealed the tile.
    static bool noteTap(const Clock &clock);
    static const Observable<bool> &revealed();
    // Forgets the reveal and the taps; for tests.
    static void resetForTests();

    bool shown() const;
    bool on() const;
    bool forced() const;
    QString title() const;
    QString subtitle() const;

    // Taps on the wrapped row come here.
    Q_INVOKABLE bool noteTap();
    // Ignored while the environment forces diagnostics.
    Q_INVOKABLE void setOn(bool on);

Q_SIGNALS:
    void changed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    Clock *m_clock = nullptr;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace zv
