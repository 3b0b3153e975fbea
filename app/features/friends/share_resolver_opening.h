#pragma once

#include "features/friends/share_resolver_matching.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace zv {

// What opening a share comes to, decided before anything is shown: a page, a choice for the
// user, or a notice.

struct ShareNotice
{
    QString titleKey;
    QString body; // filled in
    bool operator==(const ShareNotice &) const = default;
};

enum class ShareOpenStep { openFilm, openSeries, openChannel, pickFilm, pickChannel, notice };

struct ShareOpenPlan
{
    ShareOpenStep step = ShareOpenStep::notice;
    QList<Movie> films;          // openFilm: the one; pickFilm: all in candidate order
    std::optional<Series> series;
    QList<LiveChannel> channels; // openChannel: the one; pickChannel: all
    ShareNotice notice;
};

// Searches within the bound on `shareResolverClockProvider`; a time-out, a failure or no match
// gives the notice. `screenShown` tells whether the opening screen is still up to ask on.
// The lookup's title is not blank.
QCoro::Task<ShareOpenPlan> planShareOpening(ProviderContainer &container, ShareLookup lookup, std::function<bool()> screenShown);

// The notice for a share that matched nothing: "still loading" while the active playlist's
// search index is building or was never built, else the no-match text naming the title.
QCoro::Task<ShareNotice> shareUnavailableNotice(ProviderContainer &container, ShareLookup lookup);

// The title or channel picker: its texts, one row per candidate, and the row chosen. Made by
// the resolver, shown by ShareCandidatePicker.qml.
class SharePickerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the share resolver")
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString body READ body CONSTANT FINAL)
    Q_PROPERTY(QStringList rows READ rows CONSTANT FINAL)

public:
    static SharePickerController *forFilms(const QString &sharedTitle, const QList<Movie> &films, QObject *parent = nullptr);
    static SharePickerController *forChannels(const QString &sharedTitle, const QList<LiveChannel> &channels,
                                              QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString body() const { return m_body; }
    QStringList rows() const { return m_rows; }
    std::optional<int> chosen() const { return m_chosen; }

    // The first answer counts; an index off the list is no answer.
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void answered(bool chose);

private:
    SharePickerController(QString title, QString body, QStringList rows, QObject *parent);

    QString m_title;
    QString m_body;
    QStringList m_rows;
    std::optional<int> m_chosen;
    bool m_answered = false;
};

} // namespace zv
