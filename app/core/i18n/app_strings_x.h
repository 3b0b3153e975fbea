#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace zv {

class LocaleController;

// Translation for views. `tr` and `trDevice` are function values, so a binding that calls
// them depends on the property it read them from and runs again when the language changes:
//
//     Text { text: AppStringsX.tr("exit_title") }
//     Text { text: AppStringsX.fill(AppStringsX.tr("count_channels"), { "{n}": count }) }
//     LayoutMirroring.enabled: AppStringsX.rightToLeft
//
// One instance per QML engine, all following LocaleController::instance(); each keeps its
// engine's uiLanguage on the shown language. UI thread only.
class AppStringsX : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged FINAL)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged FINAL)
    Q_PROPERTY(QJSValue tr READ trFunction NOTIFY languageChanged FINAL)
    Q_PROPERTY(QJSValue trDevice READ trDeviceFunction NOTIFY languageChanged FINAL)
    // The 26 languages for the language setting: maps of code, nativeName, englishName and
    // rightToLeft.
    Q_PROPERTY(QVariantList languages READ languages CONSTANT FINAL)

public:
    explicit AppStringsX(LocaleController &controller, QObject *parent = nullptr);
    static AppStringsX *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    QString language() const;
    bool rightToLeft() const;
    QJSValue trFunction();
    QJSValue trDeviceFunction();
    static QVariantList languages();

    // Plain lookups in the shown language. A binding that calls them is not told of a change
    // of language; bindings use `tr` and `trDevice`.
    Q_INVOKABLE QString translate(const QString &key) const;
    Q_INVOKABLE QString translateDevice(const QString &key) const;

    // Every placeholder named in `values` ("%s", "{title}") replaced by its value, in one pass.
    Q_INVOKABLE QString fill(const QString &text, const QVariantMap &values) const;

    // The language setting's choice; an empty code goes back to English.
    Q_INVOKABLE void setLanguage(const QString &code);

Q_SIGNALS:
    void languageChanged();

private:
    void buildFunctions();
    void followLanguage();

    LocaleController &m_controller;
    QString m_language;
    QJSValue m_tr;
    QJSValue m_trDevice;
};

} // namespace zv
