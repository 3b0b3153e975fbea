/*
 * Checks the process-wide device name against the store it was loaded from: setting a name trims,
 * saves and announces it, but only if it really changes. Each test starts from a stored "Living
 * room" in its own temporary directory.
 */
#include "core/shell/my_device_name.h"

#include "core/prefs/preferences_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv;

namespace {

class MyDeviceNameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prefs.setString(key, QStringLiteral("Living room"));
        MyDeviceName::load(prefs);
        // Connected after load(), so told leaves out the first value.
        QObject::connect(&MyDeviceName::listenable(), &ObservableBase::changed, &context, [this] { ++told; });
    }

    const QString key = QStringLiteral("my_device_name");
    // Must stay above prefs, whose path is taken from it during construction.
    QTemporaryDir dir;
    PreferencesStore prefs{dir.filePath(QStringLiteral("preferences.json"))};
    QObject context;
    int told = 0;
};

struct NameCase
{
    const char *name;
    QString given;
    MyDeviceName::Empty empty;
    QString value;
    int told;
};

// Takes the parameter from WithParamInterface because TestWithParam would bring in ::testing::Test
// a second time.
class MyDeviceNameSet : public MyDeviceNameTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(MyDeviceNameSet, TrimsAndClearsOnlyWhenAllowed)
{
    const NameCase &c = GetParam();
    MyDeviceName::set(c.given, c.empty);
    EXPECT_EQ(MyDeviceName::value(), c.value);
    EXPECT_EQ(prefs.getString(key), c.value);
    EXPECT_EQ(told, c.told);
}

// Names are trimmed first and compared afterwards: " Living room" equals the stored name and
// announces nothing. Blank input is dropped under Keep and clears the name under Allow.
INSTANTIATE_TEST_SUITE_P(
    Names, MyDeviceNameSet,
    ::testing::Values(NameCase{"renamed", QStringLiteral("  Bedroom \n"), MyDeviceName::Empty::Keep, QStringLiteral("Bedroom"), 1},
                      NameCase{"same", QStringLiteral(" Living room"), MyDeviceName::Empty::Keep, QStringLiteral("Living room"), 0},
                      NameCase{"spacesKept", QStringLiteral("   "), MyDeviceName::Empty::Keep, QStringLiteral("Living room"), 0},
                      NameCase{"noneKept", QString(), MyDeviceName::Empty::Keep, QStringLiteral("Living room"), 0},
                      NameCase{"spacesCleared", QStringLiteral("   "), MyDeviceName::Empty::Allow, QString(), 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MyDeviceNameTest, LoadFallsBackToEmpty)
{
    // A value of the wrong type reads as no name.
    prefs.setBool(key, true);
    MyDeviceName::load(prefs);
    EXPECT_EQ(MyDeviceName::value(), QString());
    prefs.remove(key);
    MyDeviceName::load(prefs);
    EXPECT_EQ(MyDeviceName::value(), QString());
    // Of the two loads only the first changes the value, from "Living room" to empty.
    EXPECT_EQ(told, 1);
}

} // namespace
