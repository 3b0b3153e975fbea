#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace zv {

// One of the built-in colour palettes. Palettes are identified by `id`: two palettes with the
// same id are the same palette, whatever their colours.
struct ZelvoPalette
{
    Q_GADGET
    QML_VALUE_TYPE(zelvoPalette)
    Q_PROPERTY(QString id MEMBER id CONSTANT FINAL)
    Q_PROPERTY(QString name MEMBER name CONSTANT FINAL)
    Q_PROPERTY(QColor bgPrimary MEMBER bgPrimary CONSTANT FINAL)
    Q_PROPERTY(QColor bgSecondary MEMBER bgSecondary CONSTANT FINAL)
    Q_PROPERTY(QColor bgTertiary MEMBER bgTertiary CONSTANT FINAL)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT FINAL)
    Q_PROPERTY(QColor accentHover MEMBER accentHover CONSTANT FINAL)
    Q_PROPERTY(QColor accentMuted MEMBER accentMuted CONSTANT FINAL)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT FINAL)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT FINAL)
    Q_PROPERTY(QColor textTertiary MEMBER textTertiary CONSTANT FINAL)
    Q_PROPERTY(QColor onAccent MEMBER onAccent CONSTANT FINAL)
    Q_PROPERTY(QString backgroundImage MEMBER backgroundImage CONSTANT FINAL)

public:
    QString id;
    QString name;
    QColor bgPrimary;
    QColor bgSecondary;
    QColor bgTertiary;
    QColor accent;
    QColor accentHover;
    QColor accentMuted;
    QColor textPrimary;
    QColor textSecondary;
    QColor textTertiary;
    QColor onAccent;
    // Asset path of the backdrop picture ("assets/themes/…"), empty when the palette has none.
    QString backgroundImage;

    bool hasBackgroundImage() const { return !backgroundImage.isEmpty(); }

    friend bool operator==(const ZelvoPalette &a, const ZelvoPalette &b) { return a.id == b.id; }
};

} // namespace zv
