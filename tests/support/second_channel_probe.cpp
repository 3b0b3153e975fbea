/*
 * Builds a channel picker controller for QML tests out of plain strings, since QML cannot
 * construct the C++ channel and category values itself. controller() parses the rows, groups the
 * channels by category and hands both to the picker; picked() later reads the choice back by name.
 */
#include "support/second_channel_probe.h"

#include "features/player/second_channel_picker.h"

#include <QQmlEngine>

namespace zv::test {

namespace {

class SecondChannelProbe : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Owned by the probe, so a sheet made over it may go first.
    Q_INVOKABLE QObject *controller(const QString &playlistName, const QStringList &channels, const QStringList &categories,
                                    const QString &leftTitle)
    {
        QList<LiveChannel> rows;
        for (const QString &row : channels) {
            // value() gives an empty string for a missing part, so short rows are fine. "7|News|3"
            // sets all three fields, while "7|News" leaves categoryId unset rather than set to an
            // empty text.
            const QStringList parts = row.split(u'|');
            LiveChannelFields fields;
            fields.streamId = parts.value(0);
            fields.name = parts.value(1);
            if (!parts.value(2).isEmpty())
                fields.categoryId = parts.value(2);
            rows.append(LiveChannel(std::move(fields)));
        }
        QList<Category> groups;
        for (const QString &row : categories) {
            const QStringList parts = row.split(u'|');
            groups.append(Category({.categoryId = parts.value(0), .categoryName = parts.value(1)}));
        }
        auto *made = new SecondChannelPickerController(rows, playlistName, groupsFromCategories(rows, groups), leftTitle, this);
        // States the ownership outright, so the QML garbage collector leaves the controller to the
        // probe.
        QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
        return made;
    }
    // The picked channel's name, empty without a pick.
    Q_INVOKABLE QString picked(QObject *controller) const
    {
        // A null object or one of another type casts to null and gives the empty name, as does a
        // sheet without a pick.
        const auto *sheet = qobject_cast<SecondChannelPickerController *>(controller);
        return sheet && sheet->picked() ? sheet->picked()->name() : QString();
    }
};

} // namespace

void registerSecondChannelProbe()
{
    // Registers once per process, however often the function is called.
    static const bool registered = [] {
        qmlRegisterSingletonType<SecondChannelProbe>("ZelvoViewTest", 1, 0, "SecondChannelProbe",
                                                     [](QQmlEngine *e, QJSEngine *) -> QObject * { return new SecondChannelProbe(e); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace zv::test

#include "second_channel_probe.moc"
