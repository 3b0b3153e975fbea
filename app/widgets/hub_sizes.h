#pragma once

#include <QObject>
#include <QQmlEngine>

#include <memory>

namespace zv {

class ViewRef;

// Card geometry of the hub's cards and of the detail screens' rail of similar titles, in
// logical pixels: widths follow the interface scale (0.8..1.2, 0.9 unless set), never the
// window; heights of text lines follow the text scale.
struct HubSizes
{
    qreal liveWidth = 0;
    qreal posterWidth = 0;
    qreal posterHeight = 0;
    qreal recordingWidth = 0;
    qreal groupWidth = 0;
    qreal groupHeight = 0;

    static constexpr double kDefaultScale = 0.9;

    static HubSizes of(double uiScale, qreal textScale = 1);
    // A 2:3 poster of width `width` with its title and subtitle lines: 1.5 × width + 50 at
    // unscaled text, the two lines growing with the text scale.
    static qreal posterHeightFor(qreal width, qreal textScale = 1);
};

// HubSizes for QML, following the interface scale of the engine's state container (the
// default scale while there is none).
//
//     Belt { itemHeight: HubSizes.posterHeight }
class HubSizesQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HubSizes)
    QML_SINGLETON
    Q_PROPERTY(qreal uiScale READ uiScale NOTIFY sizesChanged FINAL)
    Q_PROPERTY(qreal liveWidth READ liveWidth NOTIFY sizesChanged FINAL)
    Q_PROPERTY(qreal posterWidth READ posterWidth NOTIFY sizesChanged FINAL)
    Q_PROPERTY(qreal posterHeight READ posterHeight NOTIFY sizesChanged FINAL)
    Q_PROPERTY(qreal recordingWidth READ recordingWidth NOTIFY sizesChanged FINAL)
    Q_PROPERTY(qreal groupWidth READ groupWidth NOTIFY sizesChanged FINAL)
    Q_PROPERTY(qreal groupHeight READ groupHeight NOTIFY sizesChanged FINAL)

public:
    ~HubSizesQml() override;
    static HubSizesQml *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    qreal uiScale() const { return m_scale; }
    qreal liveWidth() const { return sizes().liveWidth; }
    qreal posterWidth() const { return sizes().posterWidth; }
    qreal posterHeight() const { return sizes().posterHeight; }
    qreal recordingWidth() const { return sizes().recordingWidth; }
    qreal groupWidth() const { return sizes().groupWidth; }
    qreal groupHeight() const { return sizes().groupHeight; }

    Q_INVOKABLE qreal posterHeightFor(qreal width) const { return HubSizes::posterHeightFor(width); }

Q_SIGNALS:
    void sizesChanged();

private:
    explicit HubSizesQml(QQmlEngine *engine);
    HubSizes sizes() const { return HubSizes::of(m_scale); }
    void follow();
    void setScale(double scale);

    QQmlEngine *m_engine;
    std::unique_ptr<ViewRef> m_ref;
    double m_scale = HubSizes::kDefaultScale;
};

} // namespace zv
