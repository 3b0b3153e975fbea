#pragma once

#include "core/async/life_guard.h"
#include "widgets/artwork_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zv {

// True when a provider's logo address is worth loading at all: not blank once trimmed, an
// http(s) address, and none of the placeholder spellings providers use ("noimage",
// "no_logo", "placeholder", a trailing "/default.png"), in any case.
bool channelLogoHasUrl(const QString &url);

// Where a picture of `content` pixels is drawn in a box of `box`: shrunk to fit but never
// enlarged, centred. Empty when either has no area.
QRectF channelLogoPlacement(QSizeF box, QSizeF content);

// Forgets the process-wide verdicts and crops, so one test's addresses cannot answer for the
// next one's.
void resetChannelLogoVerdictsForTests();

// What ChannelLogoTile shows and the probe behind it. The tile prefers the canonical logo;
// failing that, the provider's logo once a small copy of it has been judged (too small, blank
// or shattered logos give way to the initials; one in a large empty canvas is cropped to its
// content); failing that, the initials. Verdicts and crops are kept per trimmed provider
// address for the whole process, so an address is judged blank once however many tiles show
// it. Every picture comes through the artwork loader: the probe's copy with a longest side of
// 256 from its worker, the pictures shown through an ArtworkController each.
//
// The provider logo is loaded for showing only once the probe is done, so it comes from the
// loader's disk cache rather than as a second request, and a blank or cropped logo never shows
// as it is first. UI thread only.
class ChannelLogoTileState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString channelName READ channelName WRITE setChannelName NOTIFY channelNameChanged FINAL)
    Q_PROPERTY(QString logoUrl READ logoUrl WRITE setLogoUrl NOTIFY logoUrlChanged FINAL)
    Q_PROPERTY(QString canonicalLogoUrl READ canonicalLogoUrl WRITE setCanonicalLogoUrl NOTIFY canonicalLogoUrlChanged FINAL)
    Q_PROPERTY(QString initials READ initials NOTIFY channelNameChanged FINAL)
    Q_PROPERTY(bool hasUrl READ hasUrl NOTIFY logoUrlChanged FINAL)
    Q_PROPERTY(bool probing READ probing NOTIFY probeChanged FINAL)
    Q_PROPERTY(bool blank READ blank NOTIFY probeChanged FINAL)
    // In pixels of the provider's full-size picture, whose size is cropImageSize; empty
    // without a crop.
    Q_PROPERTY(QRectF cropRect READ cropRect NOTIFY probeChanged FINAL)
    Q_PROPERTY(QSize cropImageSize READ cropImageSize NOTIFY probeChanged FINAL)
    Q_PROPERTY(Layer layer READ layer NOTIFY layerChanged FINAL)
    Q_PROPERTY(zv::ArtworkController *canonicalArtwork READ canonicalArtwork CONSTANT FINAL)
    Q_PROPERTY(zv::ArtworkController *providerArtwork READ providerArtwork CONSTANT FINAL)
    Q_PROPERTY(zv::ArtworkController *cropArtwork READ cropArtwork CONSTANT FINAL)

public:
    enum class Layer {
        Nothing,      // a logo is loading or being judged: only the frame
        Canonical,    // the canonical logo
        Cropped,      // the provider's logo, cut down to its content
        ProviderLogo, // the provider's logo whole
        Fallback,     // the initials, or the play icon for a name without any
    };
    Q_ENUM(Layer)

    // The probe's copy: no side longer than this.
    static constexpr int kScanSide = 256;
    // Pictures narrower or lower than this are no logo worth showing.
    static constexpr int kMinLogoWidth = 64;
    static constexpr int kMinLogoHeight = 32;
    // Decode widths of the canonical and the provider's logo; the crop is cut from the
    // full-size picture.
    static constexpr int kCanonicalDecodeWidth = 320;
    static constexpr int kProviderDecodeWidth = 420;

    explicit ChannelLogoTileState(QObject *parent = nullptr);
    ~ChannelLogoTileState() override;

    QString channelName() const { return m_channelName; }
    void setChannelName(const QString &name);
    QString logoUrl() const { return m_logoUrl; }
    // A new address (compared as text) clears the verdict and the crop and probes again.
    void setLogoUrl(const QString &url);
    QString canonicalLogoUrl() const { return m_canonicalLogoUrl; }
    void setCanonicalLogoUrl(const QString &url);

    QString initials() const;
    bool hasUrl() const { return channelLogoHasUrl(m_logoUrl); }
    bool probing() const { return m_probing; }
    bool blank() const { return m_blank; }
    QRectF cropRect() const { return m_cropRect; }
    QSize cropImageSize() const { return m_cropImageSize; }
    Layer layer() const { return m_layer; }
    ArtworkController *canonicalArtwork() const { return m_canonical; }
    ArtworkController *providerArtwork() const { return m_provider; }
    ArtworkController *cropArtwork() const { return m_crop; }

    Q_INVOKABLE static QRectF placement(QSizeF box, QSizeF content) { return channelLogoPlacement(box, content); }

    // Made by QML, the probe starts once every input is set.
    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void channelNameChanged();
    void logoUrlChanged();
    void canonicalLogoUrlChanged();
    void probeChanged();
    void layerChanged();

private:
    struct Judged;

    void startProbe();
    QCoro::Task<void> runProbe(quint64 generation);
    void finishProbe(const Judged &judged);
    void releaseCrop();
    // Points the provider and crop pictures at what the tile needs now, then updateLayer().
    void updateSources();
    void updateLayer();

    bool m_complete = true;
    QString m_channelName;
    QString m_logoUrl;
    QString m_canonicalLogoUrl;
    bool m_probing = false;
    bool m_blank = false;
    QRectF m_cropRect;
    QSize m_cropImageSize;
    Layer m_layer = Layer::Nothing;
    ArtworkController *m_canonical;
    ArtworkController *m_provider;
    ArtworkController *m_crop;
    // Tells a finished probe whether it is still the current one.
    quint64 m_generation = 0;
    LifeGuard m_life;
};

} // namespace zv
