#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zv {

// A profile's avatar as stored in its row: "letter:<C>:<i>" or "icon:<key>:<i>", a letter or an
// icon on one of twelve colours. Tokens that cannot be read are drawn as a person on the
// palette's muted accent, never refused.
struct AvatarToken
{
    enum class Kind { Letter, Icon, Unknown };

    static constexpr int kColourCount = 12;

    // A letter token for `name`: its first character once trimmed, upper-cased, or "?".
    static QString letterFor(const QString &name, int colourIndex);
    static QString iconFor(const QString &iconKey, int colourIndex);

    static int wrapColour(int index);
    // Opaque colour of an index, taken modulo the table.
    static QColor colourAt(int index);
    // The picker's icons, in picker order; the first is the default.
    static const QStringList &iconKeys();
    // The Material icon of a key; empty for a key not in the table.
    static QString materialIconOf(const QString &iconKey);

    // A token split into its parts. `colourIndex` is as written (not wrapped); 0 when the
    // third part is not a number. Kind is Unknown with fewer than three parts or another kind.
    struct Parts
    {
        Kind kind = Kind::Unknown;
        QString middle;
        int colourIndex = 0;
    };
    static Parts parse(const QString &token);
};

// What ProfileAvatar.qml draws for a token, and the tables of the avatar pickers.
class ProfileAvatarStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList colours READ colours CONSTANT FINAL)
    Q_PROPERTY(QStringList iconKeys READ iconKeys CONSTANT FINAL)

public:
    using QObject::QObject;

    static QVariantList colours();
    static QStringList iconKeys() { return AvatarToken::iconKeys(); }

    // Whether the token names a letter or icon it can draw on its own colour.
    Q_INVOKABLE static bool readable(const QString &token);
    // The fill of a readable token; an invalid colour otherwise (the view uses the muted accent).
    Q_INVOKABLE static QColor fillOf(const QString &token);
    // The letter of a letter token ("?" when empty); empty for any other token.
    Q_INVOKABLE static QString letterOf(const QString &token);
    // The Material icon for anything but a letter token: the key's icon, else "person".
    Q_INVOKABLE static QString iconOf(const QString &token);
    Q_INVOKABLE static QString materialIconOf(const QString &iconKey) { return AvatarToken::materialIconOf(iconKey); }
};

} // namespace zv
