#pragma once

#include <QString>

namespace zv {

// One Cast receiver found on the local network.
struct CastTarget
{
    // The DNS-SD instance name; tells receivers apart within one search.
    QString serviceName;
    // What the user sees: the receiver's own name, else its model, else the instance name.
    QString name;
    // An address literal, IPv4 when the receiver has one.
    QString host;
    int port = 0;

    bool operator==(const CastTarget &) const = default;
};

} // namespace zv
