/*
 * Keeps one editing session of the search field and decides when it ends. startEditing opens the
 * session and its ends all run through finishEditing, where the m_editing check makes a call
 * outside a session do nothing. Focus changes feed a 400 ms single-shot timer, while inset changes
 * are judged at once, but only while editing runs.
 */
#include "widgets/tv_search_field_controller.h"

namespace zv {

TvSearchFieldController::TvSearchFieldController(QObject *parent) : QObject(parent)
{
    m_focusLoss.setSingleShot(true);
    m_focusLoss.setInterval(kFocusLossMs);
    connect(&m_focusLoss, &QTimer::timeout, this, &TvSearchFieldController::checkFocusLoss);
}

void TvSearchFieldController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void TvSearchFieldController::setBottomInset(qreal inset)
{
    if (inset == m_bottomInset)
        return;
    m_bottomInset = inset;
    Q_EMIT bottomInsetChanged();
    if (!m_editing)
        return;
    // An inset going 0, 300, 0 ends editing; a zero with no keyboard seen in this session does
    // not.
    if (inset > 0)
        setInsetSeen(true);
    else if (m_insetSeen)
        finishEditing(); // the system keyboard was open and has closed
}

bool TvSearchFieldController::startEditing()
{
    if (m_editing)
        return false;
    setInsetSeen(false);
    setEditing(true);
    return true;
}

void TvSearchFieldController::finishEditing()
{
    if (!m_editing)
        return;
    // Stopped so that a pending check cannot run into a session started within the next 400 ms.
    m_focusLoss.stop();
    setInsetSeen(false);
    const QString query = m_text.trimmed();
    if (!query.isEmpty())
        Q_EMIT submitted(query);
    setEditing(false);
    Q_EMIT editingEnded();
}

void TvSearchFieldController::fieldFocusChanged(bool hasFocus)
{
    m_fieldHasFocus = hasFocus;
    if (!hasFocus && m_editing)
        m_focusLoss.start();
}

void TvSearchFieldController::checkFocusLoss()
{
    // The focus may have come back since the timer started, so the state is read again here.
    if (m_editing && !m_fieldHasFocus && !(m_bottomInset > 0))
        finishEditing();
}

bool TvSearchFieldController::endByArrow(bool down)
{
    if (!m_editing)
        return false;
    finishEditing();
    // Two turns: the first puts the focus back on the button, the second hands the move on.
    QTimer::singleShot(0, this, [this, down] { QTimer::singleShot(0, this, [this, down] { Q_EMIT handOff(down); }); });
    return true;
}

void TvSearchFieldController::setEditing(bool on)
{
    if (on == m_editing)
        return;
    m_editing = on;
    Q_EMIT editingChanged();
}

void TvSearchFieldController::setInsetSeen(bool on)
{
    if (on == m_insetSeen)
        return;
    m_insetSeen = on;
    Q_EMIT keyboardInsetSeenChanged();
}

} // namespace zv
