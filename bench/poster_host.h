#pragma once

// The posters and the window of the scroll benches: 400 distinct 600 × 900 JPEGs behind any
// index under /posters/ of a loopback host, every twentieth index answering 404.

#include "support/image_host.h"
#include "support/stand_in_server.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSize>

#include <cstdio>
#include <functional>
#include <memory>

namespace zv::bench {

constexpr int kPosterMissingEvery = 20;

inline bool posterMissing(int index)
{
    return index % kPosterMissingEvery == 0;
}

// Encodes the pictures ahead, so that answering costs no encoding, and routes
// /posters/<index>.jpg; `seen` hears each request's index on the server's thread. Returns the
// posters' base address.
inline QString servePosters(test::StandInServer &host, std::function<void(int)> seen)
{
    constexpr int kPictures = 400;
    const QSize size(600, 900);
    for (int seed = 0; seed < kPictures; ++seed)
        test::generatedImageBytes(test::ImageFormat::Jpeg, size, quint32(seed));
    host.route("GET", QStringLiteral("/posters/"), [seen = std::move(seen), size](const test::StandInRequest &request) {
        const int index = request.path.section(u'/', -1).section(u'.', 0, 0).toInt();
        seen(index);
        if (posterMissing(index))
            return test::StandInReply::withStatus(404, "not found");
        const QByteArray bytes = test::generatedImageBytes(test::ImageFormat::Jpeg, size, quint32(index % kPictures));
        return test::ImageHost::imageReply(bytes, test::ImageFormat::Jpeg);
    }, test::StandInServer::PathMatch::Prefix);
    return host.url(QStringLiteral("/posters/")).toString();
}

// The scene's window, given the posters' base; null, and why on standard error, if it failed.
inline std::unique_ptr<QObject> makePosterScene(QQmlComponent &component, const char *scene, const QString &name,
                                                const QString &base)
{
    component.setData(scene, QUrl(QStringLiteral("qrc:/bench/") + name));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("base"), base}}));
    if (!qobject_cast<QQuickWindow *>(root.get())) {
        std::fprintf(stderr, "scene failed: %s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    return root;
}

} // namespace zv::bench
