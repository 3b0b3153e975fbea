/*
 * Holds the list of interface languages and answers text lookups from tables parsed out of JSON
 * resources. The first lookup loads every language at once into a single StringTables object, and
 * later calls only read it. Lookups take a language code as it stands, while resolveLanguage turns
 * a loosely written code into one from the list. A table that fails to load is logged and left
 * empty, so the other languages still work.
 */
#include "core/i18n/app_strings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcStrings, "zv.i18n")

const QList<AppLanguage> kLanguages = {
    {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English"), false},
    {QStringLiteral("es"), QStringLiteral("Español"), QStringLiteral("Spanish"), false},
    {QStringLiteral("pt"), QStringLiteral("Português"), QStringLiteral("Portuguese"), false},
    {QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("French"), false},
    {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("German"), false},
    {QStringLiteral("it"), QStringLiteral("Italiano"), QStringLiteral("Italian"), false},
    {QStringLiteral("nl"), QStringLiteral("Nederlands"), QStringLiteral("Dutch"), false},
    {QStringLiteral("pl"), QStringLiteral("Polski"), QStringLiteral("Polish"), false},
    {QStringLiteral("el"), QStringLiteral("Ελληνικά"), QStringLiteral("Greek"), false},
    {QStringLiteral("ro"), QStringLiteral("Română"), QStringLiteral("Romanian"), false},
    {QStringLiteral("sv"), QStringLiteral("Svenska"), QStringLiteral("Swedish"), false},
    {QStringLiteral("ru"), QStringLiteral("Русский"), QStringLiteral("Russian"), false},
    {QStringLiteral("uk"), QStringLiteral("Українська"), QStringLiteral("Ukrainian"), false},
    {QStringLiteral("tr"), QStringLiteral("Türkçe"), QStringLiteral("Turkish"), false},
    {QStringLiteral("ar"), QStringLiteral("العربية"), QStringLiteral("Arabic"), true},
    {QStringLiteral("fa"), QStringLiteral("فارسی"), QStringLiteral("Persian"), true},
    {QStringLiteral("he"), QStringLiteral("עברית"), QStringLiteral("Hebrew"), true},
    {QStringLiteral("ur"), QStringLiteral("اردو"), QStringLiteral("Urdu"), true},
    {QStringLiteral("hi"), QStringLiteral("हिन्दी"), QStringLiteral("Hindi"), false},
    {QStringLiteral("bn"), QStringLiteral("বাংলা"), QStringLiteral("Bengali"), false},
    {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia"), QStringLiteral("Indonesian"), false},
    {QStringLiteral("vi"), QStringLiteral("Tiếng Việt"), QStringLiteral("Vietnamese"), false},
    {QStringLiteral("th"), QStringLiteral("ไทย"), QStringLiteral("Thai"), false},
    {QStringLiteral("zh"), QStringLiteral("中文"), QStringLiteral("Chinese"), false},
    {QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral("Japanese"), false},
    {QStringLiteral("ko"), QStringLiteral("한국어"), QStringLiteral("Korean"), false},
};

// Reads one language's JSON object into a flat key-to-text table. A missing file, a parse error or
// a top level that is not an object each give an empty table and a warning, so the caller needs no
// error path.
StringTables::Table readTable(const QString &languageCode)
{
    QFile file(AppStrings::tableResource(languageCode));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcStrings) << "no string table for" << languageCode;
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Both tests are needed: a JSON array parses without error but is not an object. In that case
    // the logged error text reports no parse error.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcStrings) << "string table for" << languageCode << "does not parse:" << error.errorString();
        return {};
    }
    StringTables::Table table;
    const QJsonObject object = doc.object();
    table.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A value that is not a string is skipped, so its key is simply absent from the table
        // instead of mapping to empty text.
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

// Reads every table in kLanguages, so a language added there also needs its JSON resource, or each
// run logs a warning for it.
StringTables loadTables()
{
    QHash<QString, StringTables::Table> languages;
    for (const AppLanguage &language : kLanguages) {
        // English is handed to StringTables as a separate argument below, so it is kept out of
        // this map and not read twice.
        if (language.code != QLatin1String("en"))
            languages.insert(language.code, readTable(language.code));
    }
    // Keys whose wording speaks of a TV, a phone or a Mac, and the keys of their desktop wording.
    StringTables::Table desktop = {
        {QStringLiteral("mac_address"), QStringLiteral("device_id")},
        {QStringLiteral("name_this_device"), QStringLiteral("name_this_device_pc")},
        {QStringLiteral("name_this_device_hint"), QStringLiteral("name_this_device_hint_pc")},
        {QStringLiteral("hw_decode_on"), QStringLiteral("hw_decode_on_pc")},
        {QStringLiteral("bulk_hide_body"), QStringLiteral("bulk_hide_body_pc")},
    };
    // The two local tables are moved because they are not used again; this avoids keeping second
    // handles on the data.
    return StringTables(readTable(QStringLiteral("en")), std::move(languages), std::move(desktop));
}

} // namespace

const QList<AppLanguage> &AppStrings::languages()
{
    return kLanguages;
}

QList<QLocale> AppStrings::supportedLocales()
{
    QList<QLocale> locales;
    locales.reserve(kLanguages.size());
    // The codes in kLanguages must be two-letter ISO 639-1 codes, as the lookup is limited to that
    // set. The locale is built from the language alone, so Qt picks the default territory.
    for (const AppLanguage &language : kLanguages)
        locales.append(QLocale(QLocale::codeToLanguage(language.code, QLocale::ISO639Part1)));
    return locales;
}

const StringTables &AppStrings::tables()
{
    // A function-local static is initialised once even if several threads arrive together; the
    // others wait until loading is done. The first caller therefore pays for reading all the
    // files.
    static const StringTables tables = loadTables();
    return tables;
}

QString AppStrings::tableResource(const QString &languageCode)
{
    return QStringLiteral(":/i18n/strings/%1.json").arg(languageCode);
}

QString AppStrings::translate(const QString &languageCode, const QString &key)
{
    return tables().translate(languageCode, key);
}

QString AppStrings::deviceWordingKey(const QString &languageCode, const QString &key)
{
    return tables().deviceWordingKey(languageCode, key);
}

// Works in two steps with the same language code: the key is first mapped to its desktop wording
// key, then that key is translated. "mac_address", for instance, is listed with "device_id" as its
// desktop wording.
QString AppStrings::translateDevice(const QString &languageCode, const QString &key)
{
    const StringTables &t = tables();
    return t.translate(languageCode, t.deviceWordingKey(languageCode, key));
}

QString AppStrings::resolveLanguage(const QString &requested)
{
    // Cuts at the first underscore, then at the first hyphen, so both spellings work: "pt_BR" and
    // "pt-BR" give "pt", and "zh-Hans-CN" gives "zh".
    const QString part = requested.trimmed().section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    const QLocale::Language language = QLocale::codeToLanguage(part, QLocale::AnyLanguageCode);
    // Empty text or a code Qt does not know comes back as AnyLanguage, which has no table to look
    // for.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QStringLiteral("en");
    // Going through Qt's language value lets other code forms match: "deu" becomes German, then
    // "de". A language without a two-letter code gives an empty string here, which matches no
    // entry and ends in "en".
    const QString canonical = QLocale::languageToCode(language, QLocale::ISO639Part1);
    for (const AppLanguage &candidate : kLanguages) {
        if (candidate.code == canonical)
            return candidate.code;
    }
    return QStringLiteral("en");
}

// Compares the code exactly, so "ar" gives true but "ar_EG" gives false; pass a code that
// resolveLanguage has returned. An unknown code counts as left-to-right.
bool AppStrings::isRightToLeft(const QString &languageCode)
{
    for (const AppLanguage &language : kLanguages) {
        if (language.code == languageCode)
            return language.rightToLeft;
    }
    return false;
}

} // namespace zv
