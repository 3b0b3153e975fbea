#pragma once

#include "data/sources/cast_target.h"
#include "features/cast/cast_routes.h"
#include "state/cast_compat_memory.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace zv {

class CastService;
class Clock;

// The cast sheet's state while it is open: the receivers found, whether a search runs, the
// receiver being connected (one at a time) and the error line. It outlives the view while a
// search or connection it began still runs, and deletes itself once both the view and they
// are gone.
class CastSheetController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showCastSheet")
    Q_PROPERTY(bool connected READ connected NOTIFY changed FINAL)
    // The connected receiver's name, "your_tv" translated when none is known.
    Q_PROPERTY(QString connectedName READ connectedName NOTIFY changed FINAL)
    Q_PROPERTY(bool searching READ searching NOTIFY changed FINAL)
    // {name, serviceName, connecting} per receiver, in the order found.
    Q_PROPERTY(QVariantList receivers READ receiverRows NOTIFY changed FINAL)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed FINAL)
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY changed FINAL)
    // "cast_no_video_warning", "cast_no_audio_warning" or empty.
    Q_PROPERTY(QString warningKey READ warningKey NOTIFY changed FINAL)

public:
    struct Item
    {
        bool live = false;
        QString url;
        std::chrono::microseconds startAt{0};
        std::optional<QString> subtitle;
        std::optional<QString> title;
        std::optional<CastMiss> miss;
    };

    static constexpr std::chrono::milliseconds kRetryPause{700};

    CastSheetController(CastService &service, Clock &clock, Item item, QObject *parent = nullptr);
    ~CastSheetController() override;

    // The sheet is on screen: searches at once unless a receiver is connected.
    void begin();
    // The view went away (any close); nothing it began touches the sheet after this.
    void sheetClosed();

    bool connected() const;
    QString connectedName() const;
    bool searching() const { return m_searching; }
    QVariantList receiverRows() const;
    const QList<CastTarget> &receivers() const { return m_receivers; }
    bool connecting() const { return m_connecting.has_value(); }
    const std::optional<QString> &connectingService() const { return m_connecting; }
    const QString &errorLine() const { return m_errorLine; }
    QString warningKey() const;
    bool open() const { return m_open; }
    const std::optional<CastSheetResult> &result() const { return m_result; }
    const Item &item() const { return m_item; }

    Q_INVOKABLE void search();
    Q_INVOKABLE void connectTo(int index);
    Q_INVOKABLE void stop();

    QCoro::Task<void> searchTask();
    QCoro::Task<void> connectTask(CastTarget device);
    QCoro::Task<void> stopTask();

Q_SIGNALS:
    void changed();
    // The view closes itself; result() says how.
    void closeRequested();

private:
    void finish(CastSheetResult result);
    void taskEnded();

    CastService &m_service;
    Clock &m_clock;
    Item m_item;
    QList<CastTarget> m_receivers;
    bool m_searching = true;
    std::optional<QString> m_connecting;
    QString m_errorLine;
    bool m_open = true;
    int m_running = 0;
    std::optional<CastSheetResult> m_result;
};

} // namespace zv
