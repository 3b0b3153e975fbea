#pragma once

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickPaintedItem>
#include <QString>

namespace zv {

// What the live TV tile shows of a channel's name.
class LiveTvTileStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The name without a leading two- or three-letter code and its dash or bar ("UK | BBC One"
    // shows "BBC One"), trimmed.
    Q_INVOKABLE static QString displayName(const QString &channelName);
};

// How a channel's genre icon drifts: the same name always gives the same values.
struct MotifDrift
{
    double phase = 0;   // radians
    double ax = 0;      // horizontal amplitude, logical px
    double ay = 0;      // vertical amplitude, logical px
    double rot = 0;     // rotation amplitude, radians
    int periodMs = 5000;

    bool operator==(const MotifDrift &) const = default;
};

// Drawn from a generator seeded with the name's hash, in the order the fields are listed.
MotifDrift motifDriftFor(const QString &channelName);

// The moving motif of one live tile: its icon and drift are fixed when the view that holds it
// has been created (a later name does not change them); the view runs `progress` from 0 to 1
// over `periodMs`, again and again, and places the icon by `shiftX`, `shiftY` and `turn`.
// UI thread only.
class MovingMotif : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(QString icon READ icon NOTIFY settled FINAL)
    Q_PROPERTY(int periodMs READ periodMs NOTIFY settled FINAL)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY moved FINAL)
    Q_PROPERTY(double shiftX READ shiftX NOTIFY moved FINAL)
    Q_PROPERTY(double shiftY READ shiftY NOTIFY moved FINAL)
    // Degrees, as an item's rotation takes them.
    Q_PROPERTY(double turn READ turn NOTIFY moved FINAL)

public:
    explicit MovingMotif(QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString icon() const { return m_icon; }
    int periodMs() const { return m_drift.periodMs; }
    const MotifDrift &drift() const { return m_drift; }
    double progress() const { return m_progress; }
    void setProgress(double progress);
    double shiftX() const { return m_shiftX; }
    double shiftY() const { return m_shiftY; }
    double turn() const { return m_turn; }

    void classBegin() override {}
    void componentComplete() override { settle(); }
    // Fixes the icon and the drift from the name; later calls change nothing.
    void settle();

Q_SIGNALS:
    void nameChanged();
    void settled();
    void moved();

private:
    void place();

    QString m_name;
    bool m_settled = false;
    QString m_icon;
    MotifDrift m_drift;
    double m_progress = 0;
    double m_shiftX = 0;
    double m_shiftY = 0;
    double m_turn = 0;
};

// The stand under a TV frame: a short neck and a curved foot in one colour. Painted again only
// when its colour or size changes.
class TvStand : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)

public:
    explicit TvStand(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The outline of a stand in a box of that size.
    static QPainterPath shapeFor(const QSizeF &size);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    QColor m_color = QColor(0x26, 0x2B, 0x31);
};

} // namespace zv
