/*
 * Turns a selection count, a busy flag and a language into the label and four action descriptions
 * of a poster selection bar. The setters emit stateChanged when a value differs, and the view then
 * reads label and actions again, which are computed on each call from the current fields.
 * Activation goes the other way: an index is checked against the same isEnabled rule that the view
 * was given and becomes one request signal for the owner. Focus moves need the pill items passed
 * to setNodes first.
 */
#include "features/catalog/poster_select_bar.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"

namespace zv {

namespace {

QString selectBarText(const QString &key)
{
    return AppStrings::translate(LocaleController::instance().language(), key);
}

} // namespace

PosterSelectBarState::PosterSelectBarState(QObject *parent) : QObject(parent)
{
    // label and actions hold translated text but no copy of the language, so a language change has
    // to be announced as a state change or the view keeps the old words.
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &PosterSelectBarState::stateChanged);
}

void PosterSelectBarState::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT stateChanged();
}

void PosterSelectBarState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT stateChanged();
}

void PosterSelectBarState::setRemoveLabelKey(const QString &key)
{
    if (key == m_removeLabelKey)
        return;
    m_removeLabelKey = key;
    Q_EMIT stateChanged();
}

QString PosterSelectBarState::label() const
{
    if (m_busy)
        return selectBarText(QStringLiteral("please_wait"));
    return fillPlaceholder(selectBarText(QStringLiteral("select_n")), QStringLiteral("{n}"), QString::number(m_count),
                           Occurrences::First);
}

bool PosterSelectBarState::isEnabled(Action action) const
{
    if (m_busy)
        return false;
    // Done responds with nothing selected, so select mode can be left at a count of 0; the other
    // three need at least one title.
    return action == Action::Done || m_count > 0;
}

PosterSelectBarState::Tone PosterSelectBarState::tone(Action action) const
{
    if (action == Action::Done)
        return Tone::Normal;
    if (m_count == 0)
        return Tone::Idle;
    return action == Action::Remove ? Tone::Danger : Tone::Normal;
}

QVariantList PosterSelectBarState::actions() const
{
    struct Look
    {
        Action action;
        const char *icon;
        QString labelKey;
    };
    // The order must match the Action enum, because activate casts the view's index straight to
    // Action.
    const Look looks[kActionCount] = {
        {Action::Remove, "close", m_removeLabelKey},
        {Action::AddFavourites, "favorite", QStringLiteral("add_to_favourites")},
        {Action::AddMyList, "add", QStringLiteral("my_list")},
        {Action::Done, "check", QStringLiteral("done")},
    };
    QVariantList out;
    for (const Look &look : looks) {
        out.append(QVariantMap{
            {QStringLiteral("icon"), QString::fromLatin1(look.icon)},
            {QStringLiteral("label"), selectBarText(look.labelKey)},
            {QStringLiteral("tone"), static_cast<int>(tone(look.action))},
            {QStringLiteral("enabled"), isEnabled(look.action)},
        });
    }
    return out;
}

bool PosterSelectBarState::activate(int index)
{
    if (index < 0 || index >= kActionCount)
        return false;
    const auto action = static_cast<Action>(index);
    if (!isEnabled(action))
        return false;
    switch (action) {
    case Action::Remove:
        Q_EMIT removeRequested();
        break;
    case Action::AddFavourites:
        Q_EMIT addFavouritesRequested();
        break;
    case Action::AddMyList:
        Q_EMIT addMyListRequested();
        break;
    case Action::Done:
        Q_EMIT doneRequested();
        break;
    }
    return true;
}

void PosterSelectBarState::setNodes(const QVariantList &nodes)
{
    // A short list or an entry that is not a QQuickItem leaves a null node, which handleKey skips.
    for (int i = 0; i < kActionCount; ++i)
        m_nodes[i] = i < nodes.size() ? qobject_cast<QQuickItem *>(nodes[i].value<QObject *>()) : nullptr;
}

int PosterSelectBarState::keyTarget(int focused, int key)
{
    int step = 0;
    if (key == Qt::Key_Right)
        step = 1;
    else if (key == Qt::Key_Left)
        step = -1;
    if (step == 0 || focused < 0 || focused >= kActionCount)
        return -1;
    const int next = focused + step;
    // From pill 1, Right gives 2; from pill 3 the next index 4 is out of range, so the answer
    // stays 3 and the key still counts as handled.
    return next >= 0 && next < kActionCount ? next : focused;
}

bool PosterSelectBarState::handleKey(int key)
{
    int focused = -1;
    for (int i = 0; i < kActionCount; ++i) {
        if (m_nodes[i] && m_nodes[i]->hasActiveFocus())
            focused = i;
    }
    const int target = keyTarget(focused, key);
    if (target < 0)
        return false;
    // At either end the target equals the focused pill: focus stays, yet the key is consumed and
    // does not travel on.
    if (target != focused && m_nodes[target])
        m_nodes[target]->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

} // namespace zv
