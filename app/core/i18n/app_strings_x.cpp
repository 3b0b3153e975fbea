/*
 * Exposes the string tables to QML and keeps its texts in step with the chosen language.
 * LocaleController holds the choice; this object caches it, and on a change updates the cache,
 * tells the engine and then emits its own signal. A language set here takes the same route,
 * through the controller and back by signal.
 */
#include "core/i18n/app_strings_x.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"

namespace zv {

AppStringsX::AppStringsX(LocaleController &controller, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_language(controller.language())
{
    connect(&m_controller, &LocaleController::languageChanged, this, &AppStringsX::followLanguage);
}

AppStringsX *AppStringsX::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(jsEngine);
    auto *strings = new AppStringsX(LocaleController::instance());
    // The engine comes from the argument because qjsEngine() finds none for an object that QML has
    // not taken over yet.
    if (qmlEngine)
        qmlEngine->setUiLanguage(strings->language());
    return strings;
}

QString AppStringsX::language() const
{
    return m_language;
}

bool AppStringsX::rightToLeft() const
{
    return AppStrings::isRightToLeft(m_language);
}

void AppStringsX::followLanguage()
{
    const QString next = m_controller.language();
    // Drops signals that bring no change, so bindings are not evaluated again for nothing.
    if (next == m_language)
        return;
    // Stored before the signal goes out, because bindings read the language again while it is
    // being emitted.
    m_language = next;
    if (QJSEngine *engine = qjsEngine(this))
        engine->setUiLanguage(m_language);
    Q_EMIT languageChanged();
}

void AppStringsX::buildFunctions()
{
    QJSEngine *engine = qjsEngine(this);
    // Both values stay undefined here, so the next read tries again.
    if (!engine)
        return;
    // The closures read `language` themselves as well, so even a binding that kept an old
    // function value depends on the language.
    const QJSValue make = engine->evaluate(QStringLiteral(
        "(function (strings) {"
        "  return [function (key) { return strings.language, strings.translate(String(key)); },"
        "          function (key) { return strings.language, strings.translateDevice(String(key)); }];"
        "})"));
    // The outer function receives this object as `strings` and returns an array of two closures
    // over it: index 0 for plain wording, index 1 for device wording.
    const QJSValue pair = make.call({engine->newQObject(this)});
    m_tr = pair.property(0);
    m_trDevice = pair.property(1);
}

QJSValue AppStringsX::trFunction()
{
    // One build fills both functions, so whichever getter runs first also serves the other.
    if (m_tr.isUndefined())
        buildFunctions();
    return m_tr;
}

QJSValue AppStringsX::trDeviceFunction()
{
    if (m_trDevice.isUndefined())
        buildFunctions();
    return m_trDevice;
}

QVariantList AppStringsX::languages()
{
    QVariantList rows;
    for (const AppLanguage &language : AppStrings::languages()) {
        rows.append(QVariantMap{
            {QStringLiteral("code"), language.code},
            {QStringLiteral("nativeName"), language.nativeName},
            {QStringLiteral("englishName"), language.englishName},
            {QStringLiteral("rightToLeft"), language.rightToLeft},
        });
    }
    return rows;
}

QString AppStringsX::translate(const QString &key) const
{
    return AppStrings::translate(m_language, key);
}

QString AppStringsX::translateDevice(const QString &key) const
{
    return AppStrings::translateDevice(m_language, key);
}

QString AppStringsX::fill(const QString &text, const QVariantMap &values) const
{
    QList<std::pair<QString, QString>> pairs;
    pairs.reserve(values.size());
    // QVariantMap iterates in key order, so the pairs arrive sorted by name, not in the order the
    // caller wrote them. Values become text through QVariant, so the number 3 is passed as "3".
    for (auto it = values.begin(); it != values.end(); ++it)
        pairs.append({it.key(), it.value().toString()});
    return fillPlaceholders(text, pairs);
}

// Leaves m_language alone; followLanguage updates it once the controller reports the change.
void AppStringsX::setLanguage(const QString &code)
{
    m_controller.setLanguage(code);
}

} // namespace zv
