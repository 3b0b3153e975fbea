/*
 * Drives a ticker by splitting the work into rare measuring and frequent moving. Setters that
 * affect the text or its width end in relayout, which builds the loop, measures it and publishes
 * the results together. The periodic timer calls step, which advances the offset, wraps it using
 * the measured loop width and then lets reportLeading map it to a headline. Measuring is held back
 * between classBegin and componentComplete; an object made from C++ skips both and is laid out
 * from its constructor on.
 */
#include "widgets/headline_ticker_controller.h"

#include "core/async/clock.h"
#include "core/theme/zelvo_type.h"

#include <QFontMetricsF>

#include <chrono>
#include <cmath>

namespace zv {

// Five spaces, a middle dot, five spaces.
const QString HeadlineTickerController::kSeparator = QStringLiteral("     \u00B7     ");

namespace {

// Replaces character for character. Both the loop text and the single headline measurements go
// through here, so the starts fit the text that is drawn.
QString oneLine(const QString &headline)
{
    QString line = headline;
    for (QChar &c : line) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

} // namespace

HeadlineTickerController::HeadlineTickerController(QObject *parent)
    : QObject(parent)
    , m_clock(&systemClock())
{
    startTimer();
    relayout();
}

HeadlineTickerController::~HeadlineTickerController() = default;

QString HeadlineTickerController::loopTextFor(const QStringList &headlines, qreal fontPx, qreal viewportWidth)
{
    if (headlines.isEmpty())
        return {};
    QString loop;
    // The last headline gets a separator as well, so that it does not run into the first one of
    // the next copy.
    for (const QString &headline : headlines)
        loop += oneLine(headline) + kSeparator;
    const qreal wanted = kFillViewports * viewportWidth;
    // A 9-character headline plus the 11-character separator at 14 px is estimated at 154 px. For
    // a 400 px viewport 600 is wanted, so it doubles to 308 and then 616.
    while (qreal(loop.size()) * fontPx * kCharWidthPerPx < wanted)
        loop += loop;
    return loop;
}

int HeadlineTickerController::leadingIndexAt(qreal offset, qreal viewportWidth, const QList<qreal> &starts, qreal passWidth)
{
    if (passWidth <= 0 || starts.isEmpty())
        return -1;
    // The text starts behind a blank one viewport wide, so its first character reaches the left
    // edge when the offset equals that width. With viewport 400, pass 300 and starts 0 and 120,
    // offset 950 gives 550, then 250 within the pass, hence index 1.
    qreal p = offset - viewportWidth;
    if (p < 0)
        return -1;
    p = std::fmod(p, passWidth);
    int index = 0;
    for (int i = 0; i < starts.size(); ++i) {
        // The starts ascend, so nothing after this one can match.
        if (starts[i] > p)
            break;
        index = i;
    }
    return index;
}

void HeadlineTickerController::setHeadlines(const QStringList &headlines)
{
    if (m_headlines == headlines)
        return;
    m_headlines = headlines;
    Q_EMIT headlinesChanged();
    relayout();
}

void HeadlineTickerController::setFontSize(qreal fontSize)
{
    if (qFuzzyCompare(m_fontSize, fontSize))
        return;
    m_fontSize = fontSize;
    Q_EMIT fontSizeChanged();
    relayout();
}

void HeadlineTickerController::setTextScale(qreal textScale)
{
    if (qFuzzyCompare(m_textScale, textScale))
        return;
    m_textScale = textScale;
    Q_EMIT textScaleChanged();
    relayout();
}

void HeadlineTickerController::setReportsLeading(bool reports)
{
    if (m_reportsLeading == reports)
        return;
    m_reportsLeading = reports;
    Q_EMIT reportsLeadingChanged();
    relayout();
}

void HeadlineTickerController::setViewportWidth(qreal width)
{
    width = std::max<qreal>(0, width);
    // qFuzzyCompare is of no use against zero, which is a normal width here; adding 1 to both
    // sides avoids that.
    if (qFuzzyCompare(m_viewportWidth + 1, width + 1))
        return;
    m_viewportWidth = width;
    Q_EMIT viewportWidthChanged();
    relayout();
}

void HeadlineTickerController::setAttached(bool attached)
{
    if (m_attached == attached)
        return;
    m_attached = attached;
    Q_EMIT attachedChanged();
}

void HeadlineTickerController::setClockObject(QObject *clock)
{
    if (m_clockObject == clock)
        return;
    m_clockObject = clock;
    // An object that is not a Clock casts to null and so selects the system clock.
    setClock(dynamic_cast<Clock *>(clock));
    Q_EMIT clockChanged();
}

void HeadlineTickerController::setClock(Clock *clock)
{
    m_clock = clock ? clock : &systemClock();
    // A timer is tied to its clock when constructed, so a new clock needs a new timer.
    startTimer();
}

void HeadlineTickerController::classBegin()
{
    m_complete = false;
}

void HeadlineTickerController::componentComplete()
{
    m_complete = true;
    relayout();
}

void HeadlineTickerController::startTimer()
{
    m_timer = std::make_unique<ClockTimer>(*m_clock);
    m_timer->startPeriodic(std::chrono::milliseconds(kStepMs), [this] { step(); });
}

void HeadlineTickerController::step()
{
    // The offset stays where it is, so the crawl resumes from the same place.
    if (!m_attached || m_loopWidth <= 0)
        return;
    // With viewport 400 and loop 600, an offset of 999 would become 1001.2, which passes 1000 and
    // wraps to 401.2.
    qreal next = m_offset + kStepPx;
    // One copy back: the second copy then stands where the first stood. Taken as a remainder,
    // so a loop that shrank under a far-run offset lands inside it too.
    if (next >= m_viewportWidth + m_loopWidth)
        next = m_viewportWidth + std::fmod(next - m_viewportWidth, m_loopWidth);
    m_offset = next;
    Q_EMIT offsetChanged();
    reportLeading();
}

void HeadlineTickerController::reportLeading()
{
    if (!m_reportsLeading || !m_attached)
        return;
    const int index = leadingIndexAt(m_offset, m_viewportWidth, m_starts, m_passWidth);
    // While the blank is still at the edge the index is -1, and the last reported headline stays
    // in force.
    if (index < 0 || index == m_leadingIndex)
        return;
    m_leadingIndex = index;
    Q_EMIT leadingIndexChanged();
    Q_EMIT leading(index);
}

void HeadlineTickerController::relayout()
{
    if (!m_complete)
        return;
    QFont font(ZelvoType::bodyMedium().family);
    // QFont sizes in whole pixels; the view draws with this very font, so measure and picture agree.
    font.setPixelSize(std::max(1, int(std::lround(m_fontSize * m_textScale))));
    font.setWeight(QFont::Weight(kWeight));
    const QFontMetricsF metrics(font);

    // The estimate uses the rounded pixel size, which is at least 1, so the doubling always makes
    // progress.
    QString loop = loopTextFor(m_headlines, font.pixelSize(), m_viewportWidth);
    qreal loopWidth = loop.isEmpty() ? 0 : metrics.horizontalAdvance(loop);
    // The estimate counts a space as wide as a letter; should the measured copy still be
    // narrower than the viewport, the blank after the second copy would come into view.
    while (loopWidth > 0 && loopWidth < m_viewportWidth) {
        // Doubling keeps a whole number of passes in the loop, so the starts measured for one pass
        // hold for every repetition.
        loop += loop;
        loopWidth = metrics.horizontalAdvance(loop);
    }

    QList<qreal> starts;
    qreal pass = 0;
    if (m_reportsLeading) {
        starts.reserve(m_headlines.size());
        for (const QString &headline : m_headlines) {
            starts.append(pass);
            pass += metrics.horizontalAdvance(oneLine(headline) + kSeparator);
        }
    }

    // Assigned only after all measuring is done and announced by one signal, so a listener reads
    // text, font and widths that belong together. The offset is left alone, and the crawl does not
    // jump back to its beginning.
    m_font = font;
    m_loopText = loop;
    m_loopWidth = loopWidth;
    m_starts = starts;
    m_passWidth = pass;
    Q_EMIT layoutChanged();
}

} // namespace zv
