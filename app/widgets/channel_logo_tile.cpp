/*
 * Decides which picture a channel tile shows, and judges a provider's logo before it may appear. A
 * new provider address runs through startProbe(), runProbe() and finishProbe(); updateSources()
 * then hands addresses to the provider and crop controllers, and updateLayer() turns the
 * controllers' stages into one layer. The verdict and crop tables are shared by all tiles without
 * a lock, so this must stay on one thread. m_generation ties a probe to the address it was started
 * for: a later startProbe() keeps an older result out of the tile, while the tables still receive
 * it.
 */
#include "widgets/channel_logo_tile.h"

#include "core/image/artwork_loader.h"
#include "core/image/blank_image_probe.h"
#include "core/image/logo_content_rect.h"
#include "core/text/live_banner_category.h"

#include <QHash>
#include <QImage>

#include <optional>
#include <span>

namespace zv {

namespace {

// Per trimmed provider address, for the whole process: true when the logo is not to be shown.
QHash<QString, bool> &blankLogoVerdicts()
{
    static QHash<QString, bool> verdicts;
    return verdicts;
}

// Per trimmed provider address: the content rectangle in full-size pixels, or none (kept too,
// so a logo without a useful crop is not analysed again).
QHash<QString, std::optional<QRectF>> &logoCrops()
{
    static QHash<QString, std::optional<QRectF>> crops;
    return crops;
}

using ArtworkStage = ArtworkController::Stage;

// Stages not listed here count as settled, and updateLayer() then falls back to the initials
// unless the stage is Shown.
bool logoTileStageLoading(ArtworkStage stage)
{
    return stage == ArtworkStage::Network || stage == ArtworkStage::Waiting || stage == ArtworkStage::Software;
}

} // namespace

// The outcome of one probe. The default value stands for a failed load: not blank and without a
// crop, so the provider's logo gets its turn whole.
struct ChannelLogoTileState::Judged
{
    bool loaded = false;
    bool blank = false;
    std::optional<QRectF> crop;
    QSize fullSize;
};

bool channelLogoHasUrl(const QString &url)
{
    // Only this copy is lowered for the checks; the address that gets loaded keeps its own case.
    const QString lower = url.trimmed().toLower();
    if (lower.isEmpty() || !lower.startsWith(QLatin1String("http")))
        return false;
    for (const char *placeholder : {"noimage", "no_logo", "placeholder"})
        if (lower.contains(QLatin1String(placeholder)))
            return false;
    return !lower.endsWith(QLatin1String("/default.png"));
}

QRectF channelLogoPlacement(QSizeF box, QSizeF content)
{
    // Also keeps the divisions below away from a zero width or height.
    if (box.isEmpty() || content.isEmpty())
        return {};
    // Content of 400 by 100 in a box of 100 by 50 gives min(0.25, 0.5, 1) = 0.25, so it is drawn
    // 100 by 25 at (0, 12.5). Content of 40 by 20 stops at 1 and sits at (30, 15).
    const double scale = std::min({box.width() / content.width(), box.height() / content.height(), 1.0});
    const QSizeF drawn = content * scale;
    return QRectF(QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn);
}

void resetChannelLogoVerdictsForTests()
{
    blankLogoVerdicts().clear();
    logoCrops().clear();
}

ChannelLogoTileState::ChannelLogoTileState(QObject *parent)
    : QObject(parent), m_canonical(new ArtworkController(this)), m_provider(new ArtworkController(this)),
      m_crop(new ArtworkController(this))
{
    m_canonical->setDecodeWidth(kCanonicalDecodeWidth);
    m_provider->setDecodeWidth(kProviderDecodeWidth);
    m_crop->setDecodeWidth(0);
    // A canonical logo that fails lets the provider's logo in.
    connect(m_canonical, &ArtworkController::stageChanged, this, &ChannelLogoTileState::updateSources);
    // These two stages affect only the layer, whereas a canonical stage can also change which
    // address the others should load.
    connect(m_provider, &ArtworkController::stageChanged, this, &ChannelLogoTileState::updateLayer);
    connect(m_crop, &ArtworkController::stageChanged, this, &ChannelLogoTileState::updateLayer);
}

ChannelLogoTileState::~ChannelLogoTileState()
{
    // A probe still running stores its verdict for the next tile and leaves this one alone.
    m_life.reset();
}

// m_complete starts out true, so a state made in C++ reacts to its setters at once. QML calls this
// before it sets the properties, which holds loading back until componentComplete().
void ChannelLogoTileState::classBegin()
{
    m_complete = false;
}

void ChannelLogoTileState::componentComplete()
{
    m_complete = true;
    // Handed over before the probe starts, because updateSources() reads an Idle canonical stage
    // as the provider's turn.
    m_canonical->setUrl(m_canonicalLogoUrl);
    startProbe();
}

void ChannelLogoTileState::setChannelName(const QString &name)
{
    if (m_channelName == name)
        return;
    m_channelName = name;
    Q_EMIT channelNameChanged();
}

void ChannelLogoTileState::setLogoUrl(const QString &url)
{
    if (m_logoUrl == url)
        return;
    m_logoUrl = url;
    Q_EMIT logoUrlChanged();
    if (!m_complete)
        return;
    // startProbe() only ever sets m_blank to true, so the old verdict has to be cleared here. The
    // crop has to go too, since finishProbe() leaves it alone when the new logo has none.
    m_blank = false;
    releaseCrop();
    startProbe();
}

void ChannelLogoTileState::setCanonicalLogoUrl(const QString &url)
{
    if (m_canonicalLogoUrl == url)
        return;
    m_canonicalLogoUrl = url;
    Q_EMIT canonicalLogoUrlChanged();
    if (m_complete)
        m_canonical->setUrl(url);
    updateSources();
}

QString ChannelLogoTileState::initials() const
{
    return channelInitials(m_channelName);
}

void ChannelLogoTileState::startProbe()
{
    // Raised even when the new address is unusable, so that a probe still running for the previous
    // one cannot report to this tile.
    const quint64 generation = ++m_generation;
    m_probing = false;
    if (hasUrl()) {
        const QString key = m_logoUrl.trimmed();
        // Only a known blank logo skips the probe. A logo known to be good is still probed,
        // because the tile needs its crop and its full size, and the size is not kept in a table.
        if (blankLogoVerdicts().value(key, false))
            m_blank = true;
        else
            m_probing = true;
    }
    Q_EMIT probeChanged();
    updateSources();
    if (!m_probing)
        return;
    // An exception ends the probe like a failed load; without this the tile would stay in the
    // probing state and show only its frame.
    runProbe(generation).then([] {}, [this, alive = m_life.check(), generation](const std::exception &) {
        if (alive && generation == m_generation)
            finishProbe({});
    });
}

QCoro::Task<void> ChannelLogoTileState::runProbe(quint64 generation)
{
    // The guard and the key are taken before the first suspension. After co_await the tile may be
    // gone, so up to the check of alive only locals, constants and the shared tables may be used.
    const auto alive = m_life.check();
    const QString key = m_logoUrl.trimmed();
    auto copying = ArtworkLoader::instance().copyOf(key, ArtworkBounds{.longestSide = kScanSide}, this);
    const ArtworkResult result = co_await std::move(copying);

    // A failed load stores nothing: the provider's logo then shows with its own tries and
    // fallback. What follows is stored even when the tile is gone, for the next one.
    Judged judged;
    if (result.loaded()) {
        judged.loaded = true;
        judged.fullSize = result.sourceSize;
        // Fixes the byte order the scans read. At four bytes a pixel the rows need no padding, so
        // the span is exactly the pixels; a failed conversion gives an empty span and leaves only
        // the size test.
        const QImage scan = result.image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        const bool exported = !scan.isNull();
        const std::span<const std::uint8_t> rgba(scan.constBits(), exported ? std::size_t(scan.sizeInBytes()) : 0);
        // Measured on the full-size picture: a 1024 by 40 logo passes, although its copy, 256
        // wide, would be only 10 high.
        const bool tooSmall = result.sourceSize.width() < kMinLogoWidth || result.sourceSize.height() < kMinLogoHeight;
        const bool blank = exported && rgbaLooksBlank(rgba);
        const bool shattered = exported && !blank && logoLooksShattered(rgba, scan.width(), scan.height());
        judged.blank = tooSmall || blank || shattered;
        blankLogoVerdicts().insert(key, judged.blank);
        if (!judged.blank) {
            // A stored entry without a rectangle means analysed and nothing to crop, which is why
            // the lookup tests for the entry and not for its value.
            auto known = logoCrops().constFind(key);
            if (known != logoCrops().constEnd()) {
                judged.crop = *known;
            } else {
                const std::optional<QRectF> found =
                    exported ? logoContentRect(rgba, scan.width(), scan.height()) : std::nullopt;
                if (found) {
                    // Takes the rectangle from the copy to full-size pixels. With a source of 1024
                    // by 512 and a copy of 256 by 128, (10, 20, 100, 50) becomes (40, 80, 400,
                    // 200). Each axis has its own factor, as rounding the copy's size can make
                    // them differ slightly.
                    const double sx = double(result.sourceSize.width()) / scan.width();
                    const double sy = double(result.sourceSize.height()) / scan.height();
                    judged.crop = QRectF(found->left() * sx, found->top() * sy, found->width() * sx, found->height() * sy);
                }
                logoCrops().insert(key, judged.crop);
            }
        }
    }
    // alive must be tested first, because m_generation belongs to the tile.
    if (!alive || generation != m_generation)
        co_return;
    finishProbe(judged);
}

void ChannelLogoTileState::finishProbe(const Judged &judged)
{
    // Cleared before updateSources(), which withholds the provider's address while a probe is
    // running.
    m_probing = false;
    m_blank = judged.blank;
    if (judged.crop && judged.crop->isValid()) {
        m_cropRect = *judged.crop;
        m_cropImageSize = judged.fullSize;
    }
    Q_EMIT probeChanged();
    updateSources();
}

void ChannelLogoTileState::releaseCrop()
{
    if (m_cropRect.isNull() && m_cropImageSize.isEmpty())
        return;
    m_cropRect = QRectF();
    m_cropImageSize = QSize();
    m_crop->setUrl(QString());
    Q_EMIT probeChanged();
}

void ChannelLogoTileState::updateSources()
{
    // The provider's pictures are loaded only where the tile would show them: with no
    // canonical logo, or once it has failed.
    const bool canonicalSet = !m_canonicalLogoUrl.trimmed().isEmpty();
    const ArtworkStage canonical = m_canonical->stage();
    const bool providerTurn = !canonicalSet || canonical == ArtworkStage::Idle || canonical == ArtworkStage::GaveUp;
    const bool providerUsable = providerTurn && m_complete && hasUrl() && !m_blank && !m_probing;
    const bool cropped = providerUsable && m_cropRect.isValid();
    const QString address = m_logoUrl.trimmed();
    // At most one of the two controllers holds the address; the other gets an empty one. Both are
    // emptied while the canonical logo is loading or shown.
    m_crop->setUrl(cropped ? address : QString());
    m_provider->setUrl(providerUsable && !cropped ? address : QString());
    updateLayer();
}

void ChannelLogoTileState::updateLayer()
{
    // For a picture whose turn it is: its own layer once shown, only the frame while it loads, and
    // the initials for the remaining stages.
    const auto shownOrFallback = [](ArtworkStage stage, Layer shown) {
        if (stage == ArtworkStage::Shown)
            return shown;
        return logoTileStageLoading(stage) ? Layer::Nothing : Layer::Fallback;
    };
    Layer layer = Layer::Fallback;
    const ArtworkStage canonical = m_canonical->stage();
    if (!m_complete)
        layer = Layer::Nothing;
    else if (!m_canonicalLogoUrl.trimmed().isEmpty() && canonical == ArtworkStage::Shown)
        layer = Layer::Canonical;
    else if (!m_canonicalLogoUrl.trimmed().isEmpty() && logoTileStageLoading(canonical))
        layer = Layer::Nothing;
    else if (!hasUrl() || m_blank)
        layer = Layer::Fallback;
    else if (m_probing)
        layer = Layer::Nothing;
    else if (m_cropRect.isValid())
        layer = shownOrFallback(m_crop->stage(), Layer::Cropped);
    else
        layer = shownOrFallback(m_provider->stage(), Layer::ProviderLogo);
    // Several paths end here for a single change, so the signal is sent only when the layer really
    // differs.
    if (layer == m_layer)
        return;
    m_layer = layer;
    Q_EMIT layerChanged();
}

} // namespace zv
