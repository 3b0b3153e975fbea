/*
 * Gives Xtream failures their final wording and packs them as exceptions.
 * ProviderPausedException::of turns a governor block into a kind and a fixed text, and
 * guardRefusal wraps the result in an exception_ptr, choosing the cancelled type for a request no
 * longer wanted. The base class renders its what() text once, while it is being built.
 */
#include "data/sources/xtream_errors.h"

namespace zv {

namespace {

const QString &cancelledMessage()
{
    // One shared text, so a cancelled request reads the same as a RequestCancelledException and as
    // the result of ProviderPausedException::of.
    static const QString text = QStringLiteral("Request no longer wanted — not sent");
    return text;
}

} // namespace

QString xtreamErrorKindName(XtreamErrorKind kind)
{
    switch (kind) {
    case XtreamErrorKind::network: return QStringLiteral("network");
    case XtreamErrorKind::providerDown: return QStringLiteral("providerDown");
    case XtreamErrorKind::auth: return QStringLiteral("auth");
    case XtreamErrorKind::expired: return QStringLiteral("expired");
    case XtreamErrorKind::disabled: return QStringLiteral("disabled");
    case XtreamErrorKind::refused: return QStringLiteral("refused");
    case XtreamErrorKind::parse: return QStringLiteral("parse");
    case XtreamErrorKind::unknown: return QStringLiteral("unknown");
    }
    return {};
}

// m_text is filled from toString(), which reads m_kind and m_message, so it must stay declared
// after them. Keeping the text as a member lets what() hand out a pointer that lives as long as
// the exception.
XtreamException::XtreamException(XtreamErrorKind kind, QString message, std::exception_ptr cause)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_cause(std::move(cause))
    , m_text(toString().toStdString())
{
}

QString XtreamException::toString() const
{
    return QStringLiteral("XtreamException(%1): %2").arg(xtreamErrorKindName(m_kind), m_message);
}

ProviderPausedException::ProviderPausedException(GuardBlock block, XtreamErrorKind kind, QString message)
    : XtreamException(kind, std::move(message))
    , m_block(block)
{
}

ProviderPausedException ProviderPausedException::of(GuardBlock block)
{
    switch (block) {
    case GuardBlock::breakerOpen:
        return {block, XtreamErrorKind::network, QStringLiteral("Provider not answering — requests paused for a few minutes")};
    case GuardBlock::lineRefused:
        return {block, XtreamErrorKind::refused, QStringLiteral("Provider refused this line — background work paused")};
    // Both spent budgets read the same on screen; block() still tells them apart.
    case GuardBlock::backgroundBudgetSpent:
    case GuardBlock::walkBudgetSpent:
        return {block, XtreamErrorKind::network, QStringLiteral("Background allowance for this provider used up this hour")};
    case GuardBlock::slowDown:
        return {block, XtreamErrorKind::network, QStringLiteral("Provider asked us to slow down — requests paused for a minute")};
    case GuardBlock::cancelled:
        break;
    }
    return {GuardBlock::cancelled, XtreamErrorKind::unknown, cancelledMessage()};
}

RequestCancelledException::RequestCancelledException()
    : XtreamException(XtreamErrorKind::unknown, cancelledMessage())
{
}

std::exception_ptr guardRefusal(GuardBlock block)
{
    if (block == GuardBlock::cancelled)
        return std::make_exception_ptr(RequestCancelledException());
    return std::make_exception_ptr(ProviderPausedException::of(block));
}

} // namespace zv
