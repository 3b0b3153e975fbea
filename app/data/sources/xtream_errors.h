#pragma once

#include "data/sources/provider_guard.h"

#include <QString>

#include <exception>
#include <string>

namespace zv {

enum class XtreamErrorKind { network, providerDown, auth, expired, disabled, refused, parse, unknown };

QString xtreamErrorKindName(XtreamErrorKind kind);

// A provider failure: a kind to branch on and a finished message that screens show as it
// stands. Messages never carry credentials.
class XtreamException : public std::exception
{
public:
    XtreamException(XtreamErrorKind kind, QString message, std::exception_ptr cause = {});

    XtreamErrorKind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    std::exception_ptr cause() const { return m_cause; }
    // "XtreamException(<kind>): <message>"
    QString toString() const;
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    XtreamErrorKind m_kind;
    QString m_message;
    std::exception_ptr m_cause;
    std::string m_text;
};

// A request the governor held back.
class ProviderPausedException : public XtreamException
{
public:
    static ProviderPausedException of(GuardBlock block);
    GuardBlock block() const { return m_block; }

private:
    ProviderPausedException(GuardBlock block, XtreamErrorKind kind, QString message);
    GuardBlock m_block;
};

// A request its caller no longer wanted; it was not sent.
class RequestCancelledException : public XtreamException
{
public:
    RequestCancelledException();
};

// The error a request refused by the governor fails with: RequestCancelledException for
// `cancelled`, else the pause that names the block.
std::exception_ptr guardRefusal(GuardBlock block);

} // namespace zv
