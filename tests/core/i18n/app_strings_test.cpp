#include "core/i18n/app_strings.h"
#include "core/i18n/string_tables.h"
#include "core/i18n/text_placeholders.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

using namespace zv;

namespace {

QJsonObject readTableFile(const QString &code, QString *problem)
{
    QFile file(AppStrings::tableResource(code));
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("missing");
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        *problem = error.errorString();
    else if (!doc.isObject())
        *problem = QStringLiteral("not an object");
    return doc.object();
}

// Tables of our own: "de" translates a base text but not its variant, "fr" translates both.
StringTables sampleTables()
{
    StringTables::Table english = {
        {QStringLiteral("greeting"), QStringLiteral("Hello")},
        {QStringLiteral("only_english"), QStringLiteral("English only")},
        {QStringLiteral("tv_word"), QStringLiteral("Name this TV")},
        {QStringLiteral("tv_word_pc"), QStringLiteral("Name this device")},
        {QStringLiteral("orphan"), QStringLiteral("No variant in English")},
    };
    QHash<QString, StringTables::Table> languages = {
        {QStringLiteral("de"), {{QStringLiteral("greeting"), QStringLiteral("Hallo")}, {QStringLiteral("tv_word"), QStringLiteral("Fernseher benennen")}}},
        {QStringLiteral("fr"), {{QStringLiteral("tv_word"), QStringLiteral("Nommer la télé")}, {QStringLiteral("tv_word_pc"), QStringLiteral("Nommer l’appareil")}}},
        {QStringLiteral("it"), {}},
    };
    StringTables::Table desktop = {
        {QStringLiteral("tv_word"), QStringLiteral("tv_word_pc")},
        {QStringLiteral("orphan"), QStringLiteral("orphan_pc")},
    };
    return StringTables(english, languages, desktop);
}

} // namespace

TEST(StringTablesLookup, FallsBackFromTheLanguageToEnglishToTheKey)
{
    const StringTables tables = sampleTables();
    const struct
    {
        const char *language;
        const char *key;
        const char *expected;
    } cases[] = {
        {"de", "greeting", "Hallo"},
        {"de", "only_english", "English only"},
        {"it", "greeting", "Hello"},      // a table without the key
        {"en", "greeting", "Hello"},      // English has no language table of its own
        {"xx", "greeting", "Hello"},      // a code without a table reads as English
        {"", "greeting", "Hello"},
        {"de", "no_such_key", "no_such_key"},
        {"en", "no_such_key", "no_such_key"},
        {"xx", "no_such_key", "no_such_key"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tables.translate(QString::fromUtf8(c.language), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << c.language << " " << c.key;
}

TEST(StringTablesLookup, DesktopWordingPrefersATranslatedBaseToAnEnglishVariant)
{
    const StringTables tables = sampleTables();
    const struct
    {
        const char *language;
        const char *key;
        const char *expectedKey;
    } cases[] = {
        {"en", "greeting", "greeting"},  // no desktop wording
        {"en", "tv_word", "tv_word_pc"},
        {"fr", "tv_word", "tv_word_pc"}, // both sides translated
        {"de", "tv_word", "tv_word"},    // base translated, variant not: keep the translation
        {"it", "tv_word", "tv_word_pc"}, // neither side translated: the English variant
        {"xx", "tv_word", "tv_word_pc"},
        {"en", "orphan", "orphan"},      // English lacks the variant
    };
    for (const auto &c : cases)
        EXPECT_EQ(tables.deviceWordingKey(QString::fromUtf8(c.language), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.expectedKey))
            << c.language << " " << c.key;
}

TEST(AppStringsBuiltIn, AnswersTheTextsOfTheShippedTables)
{
    EXPECT_EQ(AppStrings::translate(QStringLiteral("es"), QStringLiteral("clock_24h")), QStringLiteral("24 horas (21:05)"));
    // French does not translate the clock keys.
    EXPECT_EQ(AppStrings::translate(QStringLiteral("fr"), QStringLiteral("clock_24h")), QStringLiteral("24-hour (21:05)"));
    EXPECT_EQ(AppStrings::translate(QStringLiteral("ro"), QStringLiteral("pin_prompt_suffix")), QStringLiteral("'s PIN"));
    EXPECT_EQ(AppStrings::translate(QStringLiteral("de"), QStringLiteral("movies")), QStringLiteral("Filme"));
    for (const char *code : {"en", "xx", "de"})
        EXPECT_EQ(AppStrings::translate(QString::fromLatin1(code), QStringLiteral("zz_not_a_key")), QStringLiteral("zz_not_a_key"));
}

TEST(AppStringsBuiltIn, DesktopWordingOfEveryLanguage)
{
    for (const AppLanguage &language : AppStrings::languages()) {
        EXPECT_EQ(AppStrings::translateDevice(language.code, QStringLiteral("mac_address")),
                  AppStrings::translate(language.code, QStringLiteral("device_id")))
            << language.code.toStdString();
        EXPECT_EQ(AppStrings::translateDevice(language.code, QStringLiteral("hub")),
                  AppStrings::translate(language.code, QStringLiteral("hub")));
    }
    EXPECT_EQ(AppStrings::translateDevice(QStringLiteral("en"), QStringLiteral("mac_address")), QStringLiteral("Device ID"));
    // German holds neither side of the pair, so the English desktop text shows.
    EXPECT_EQ(AppStrings::translateDevice(QStringLiteral("de"), QStringLiteral("name_this_device")),
              QStringLiteral("Name this device"));
}

TEST(AppStringsLanguages, TwentySixLanguagesFourOfThemRightToLeft)
{
    const QList<AppLanguage> &languages = AppStrings::languages();
    ASSERT_EQ(languages.size(), 26);
    EXPECT_EQ(languages.first().code, QStringLiteral("en"));
    EXPECT_EQ(languages.last().code, QStringLiteral("ko"));

    QSet<QString> codes;
    QSet<QString> rightToLeft;
    for (const AppLanguage &language : languages) {
        codes.insert(language.code);
        EXPECT_EQ(AppStrings::isRightToLeft(language.code), language.rightToLeft);
        if (language.rightToLeft)
            rightToLeft.insert(language.code);
    }
    EXPECT_EQ(codes.size(), 26);
    EXPECT_EQ(rightToLeft, (QSet<QString>{QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("he"), QStringLiteral("ur")}));
    EXPECT_FALSE(AppStrings::isRightToLeft(QStringLiteral("iw"))); // only resolved codes count

    const QList<QLocale> locales = AppStrings::supportedLocales();
    ASSERT_EQ(locales.size(), 26);
    EXPECT_EQ(locales.first().language(), QLocale::English);
    EXPECT_EQ(locales.last().language(), QLocale::Korean);
    for (qsizetype i = 0; i < locales.size(); ++i)
        EXPECT_EQ(QLocale::languageToCode(locales[i].language(), QLocale::ISO639Part1), languages[i].code);
}

TEST(AppStringsLanguages, ResolvesARequestedCodeToOneOfTheTwentySix)
{
    const struct
    {
        const char *requested;
        const char *expected;
    } cases[] = {
        {"es", "es"},
        {"iw", "he"},    // deprecated code of Hebrew
        {"in", "id"},    // deprecated code of Indonesian
        {"ji", "en"},    // Yiddish is not among the 26
        {"pt_BR", "pt"}, // country parts are ignored
        {"zh-Hant", "zh"},
        {"EN", "en"},
        {" de ", "de"},
        {"fil", "en"},
        {"xx", "en"},
        {"", "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppStrings::resolveLanguage(QString::fromUtf8(c.requested)), QString::fromUtf8(c.expected)) << c.requested;
}

TEST(AppStringsFiles, EveryTableParsesAndTranslatesOnlyEnglishKeys)
{
    QString problem;
    const QJsonObject english = readTableFile(QStringLiteral("en"), &problem);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_FALSE(english.isEmpty());
    for (auto it = english.begin(); it != english.end(); ++it) {
        EXPECT_TRUE(it.value().isString()) << it.key().toStdString();
        EXPECT_FALSE(it.value().toString().trimmed().isEmpty()) << it.key().toStdString();
        // Keys are lower-case snake case ASCII.
        for (const QChar c : it.key())
            EXPECT_TRUE((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_') << it.key().toStdString();
    }
    EXPECT_EQ(AppStrings::tables().english().size(), english.size());

    for (const AppLanguage &language : AppStrings::languages()) {
        if (language.code == QLatin1String("en"))
            continue;
        problem.clear();
        const QJsonObject table = readTableFile(language.code, &problem);
        EXPECT_TRUE(problem.isEmpty()) << language.code.toStdString() << ": " << problem.toStdString();
        EXPECT_FALSE(table.isEmpty()) << language.code.toStdString();
        for (auto it = table.begin(); it != table.end(); ++it) {
            EXPECT_TRUE(english.contains(it.key())) << language.code.toStdString() << " " << it.key().toStdString();
            EXPECT_FALSE(it.value().toString().trimmed().isEmpty()) << language.code.toStdString() << " " << it.key().toStdString();
        }
        ASSERT_NE(AppStrings::tables().table(language.code), nullptr);
        EXPECT_EQ(AppStrings::tables().table(language.code)->size(), table.size());
    }
}

TEST(AppStringsFiles, EveryDesktopWordingPairIsInEnglish)
{
    const StringTables &tables = AppStrings::tables();
    ASSERT_FALSE(tables.desktopWording().isEmpty());
    for (auto it = tables.desktopWording().begin(); it != tables.desktopWording().end(); ++it) {
        EXPECT_TRUE(tables.english().contains(it.key())) << it.key().toStdString();
        EXPECT_TRUE(tables.english().contains(it.value())) << it.value().toStdString();
    }
}

TEST(TextPlaceholders, FillsEitherStyleFirstOrEveryOccurrence)
{
    using Values = QList<std::pair<QString, QString>>;
    const struct
    {
        QString text;
        Values values;
        Occurrences which;
        QString expected;
    } cases[] = {
        {QStringLiteral("{n} channels"), {{QStringLiteral("{n}"), QStringLiteral("12")}}, Occurrences::All, QStringLiteral("12 channels")},
        {QStringLiteral("%n of %n"), {{QStringLiteral("%n"), QStringLiteral("3")}}, Occurrences::All, QStringLiteral("3 of 3")},
        {QStringLiteral("%n of %n"), {{QStringLiteral("%n"), QStringLiteral("3")}}, Occurrences::First, QStringLiteral("3 of %n")},
        {QStringLiteral("%s shared “%t” with you"),
         {{QStringLiteral("%s"), QStringLiteral("Ana")}, {QStringLiteral("%t"), QStringLiteral("Up")}},
         Occurrences::All, QStringLiteral("Ana shared “Up” with you")},
        // A value that looks like a placeholder is not filled again.
        {QStringLiteral("%s shared “%t” with you"),
         {{QStringLiteral("%s"), QStringLiteral("%t")}, {QStringLiteral("%t"), QStringLiteral("Up")}},
         Occurrences::All, QStringLiteral("%t shared “Up” with you")},
        // The longer placeholder wins where both start.
        {QStringLiteral("{n} / {name}"),
         {{QStringLiteral("{n}"), QStringLiteral("2")}, {QStringLiteral("{name}"), QStringLiteral("Bo")}},
         Occurrences::All, QStringLiteral("2 / Bo")},
        {QStringLiteral("Episode {a} - {b}"),
         {{QStringLiteral("{a}"), QStringLiteral("1")}, {QStringLiteral("{b}"), QStringLiteral("4")}},
         Occurrences::First, QStringLiteral("Episode 1 - 4")},
        {QStringLiteral("No placeholder, 100%"), {{QStringLiteral("%s"), QStringLiteral("x")}}, Occurrences::All,
         QStringLiteral("No placeholder, 100%")},
        {QStringLiteral("Linked to {name}"), {{QStringLiteral("{name}"), QString()}}, Occurrences::All, QStringLiteral("Linked to ")},
        {QString(), {{QStringLiteral("%s"), QStringLiteral("x")}}, Occurrences::All, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fillPlaceholders(c.text, c.values, c.which), c.expected) << c.text.toStdString();

    EXPECT_EQ(fillPlaceholder(AppStrings::translate(QStringLiteral("en"), QStringLiteral("count_channels")), QStringLiteral("{n}"),
                              QStringLiteral("7")),
              QStringLiteral("7 channels"));
}
