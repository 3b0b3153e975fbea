// The linked devices page's controller against the service stand-in: this device is the
// app's own scope (real database file, in-memory keychain), the others live in the stand-in.

#include "features/sync/linked_devices_controller.h"

#include "../../state/app_scope_fixture.h"

#include "core/crash/maker_service_base.h"
#include "state/cross_device_history.h"
#include "state/memory_services.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "support/category_log.h"
#include "support/maker_service_standin.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>

#include <memory>

namespace zv::test {
namespace {

const QString kKitchen = QStringLiteral("00000000AAAA");
const QString kAttic = QStringLiteral("00000000BBBB");

// Takes the list by value, so the coroutine owns its copy and a later change of m_history does not
// reach it.
QCoro::Task<QList<RemoteHistoryRow>> historyOf(QList<RemoteHistoryRow> rows)
{
    co_return rows;
}

// What the code typed by hand looks like: lower case, with a dash and spaces in it.
QString typedByHand(const QString &code)
{
    // KTCH4821 becomes "ktc-H4 821": the middle two characters keep their case, so the result is
    // mixed.
    return code.left(3).toLower() + QStringLiteral("-") + code.mid(3, 2) + QStringLiteral(" ") + code.mid(5).toLower();
}

// Runs the controller in a real app scope. Each test states what the service holds, opens the
// page, and awaits the page's tasks directly, so a check runs after the action has finished.
class LinkedDevicesTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // The address of the service has to be set before the scope is built, so that nothing in
        // it starts out with another one. TearDown undoes the two in reverse.
        setMakerServiceBase(m_service.base());
        AppScopeTest::SetUp();
        m_service.setDeviceFields(kKitchen, {{QStringLiteral("name"), QStringLiteral("Kitchen")}});
    }
    void TearDown() override
    {
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }
    std::vector<Override> extraOverrides() override
    {
        return {
            linkedDevicesClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            syncSignalProvider.overrideWithValue(&m_sync),
            crossDeviceHistoryProvider.overrideWith([this](Ref) {
                // The builder counts its runs, which makes a refresh of the history visible as one
                // more build. It reads m_history at that moment, so a test sets the rows before
                // the page asks for them.
                ++m_historyBuilds;
                return historyOf(m_history);
            }),
        };
    }

    // Waits until the id provider has settled; the result is empty if it gives no value.
    QString ownId() { return settledValue(rawDeviceIdProvider).value_or(QString()); }

    // The page as it opens: attached and loaded; its notices are noted.
    std::unique_ptr<LinkedDevicesController> opened()
    {
        auto page = std::make_unique<LinkedDevicesController>();
        // Connected before attach, so notices sent while the page loads are noted too. Tests that
        // care about one action clear the list first.
        QObject::connect(page.get(), &LinkedDevicesController::notice, [this](const QString &key, const QString &text) {
            m_noticeKeys.append(key);
            m_noticeTexts.append(text);
        });
        page->attach(c());
        // Returns a page that has finished its first load, so code and devices can be read at
        // once.
        EXPECT_TRUE(waitUntil([&] { return !page->loading(); }));
        return page;
    }
    QVariantMap deviceNamed(const LinkedDevicesController &page, const QString &name)
    {
        // Looks in the list the page shows now, not in the service; an empty map means that no
        // device has that name.
        for (const QVariant &device : page.devices()) {
            if (device.toMap().value(QStringLiteral("name")).toString() == name)
                return device.toMap();
        }
        return {};
    }
    QList<ServiceCall> claims()
    {
        // The same endpoint also serves codes, lists and unlinking, so claims are picked out by
        // their action.
        QList<ServiceCall> out;
        for (const ServiceCall &call : m_service.calls(QStringLiteral("device-link"))) {
            if (call.json().value(QLatin1String("action")).toString() == QLatin1String("claim"))
                out.append(call);
        }
        return out;
    }

    MakerServiceStandIn m_service;
    FakeClock m_clock;
    QList<RemoteHistoryRow> m_history;
    int m_historyBuilds = 0;
    QStringList m_noticeKeys;
    QStringList m_noticeTexts;
};

TEST(LinkedDevicesRules, ACodeKeepsOnlyLettersAndDigitsInUpperCase)
{
    // The rule keeps ASCII alone: ä is dropped rather than turned into A, and the full-width
    // digits vanish, leaving an empty code.
    const struct
    {
        const char *typed, *sent;
    } cases[] = {
        {"ab-c 12 3", "ABC123"}, {"  ", ""}, {"--", ""}, {"x9\t8", "X98"}, {"äb1", "B1"}, {"１２", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalisedLinkCode(QString::fromUtf8(c.typed)), QString::fromUtf8(c.sent)) << c.typed;
}

TEST(LinkedDevicesRules, ArrowsScrollFortyPercentOfTheScreenWithinThePage)
{
    // A step is 0.4 of the screen's height, 400 here, and the last offset is content minus view,
    // 2400. From 2200 a step down would reach 2600 and is cut to 2400. A target of -1 means there
    // is nothing to scroll, and the key is left to others.
    const struct
    {
        double offset, content, view, screen;
        bool down;
        double target;
    } cases[] = {
        {0, 3000, 600, 1000, true, 400},
        {400, 3000, 600, 1000, false, 0},
        {2200, 3000, 600, 1000, true, 2400}, // the end of the page
        {2400, 3000, 600, 1000, true, -1},   // at the end the key goes on
        {0, 3000, 600, 1000, false, -1},
        {0, 600.5, 600, 1000, true, -1},     // less than a pixel to go
        {0, 500, 600, 1000, true, -1},       // nothing to scroll
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(LinkedDevicesController::scrollTarget(c.offset, c.content, c.view, c.screen, c.down), c.target)
            << c.offset << (c.down ? " down" : " up");
}

TEST_F(LinkedDevicesTest, WhatIsTypedIsSentWithoutSpacesOrDashesAndAnEmptyPartSendsNothing)
{
    // Each half is cleaned before the check for emptiness, so a PIN of spaces or a code of one
    // dash counts as missing. The first row does reach the service, which knows no such code and
    // refuses it.
    const struct
    {
        const char *code, *pin;
        const char *sentCode, *sentPin; // null: no claim
        const char *notice;
    } cases[] = {
        {"ab-c 12 3", "12 34", "ABC123", "1234", "link_bad_code"},
        {"ABC123", "   ", nullptr, nullptr, "link_enter_both"},
        {" - ", "1234", nullptr, nullptr, "link_enter_both"},
    };
    auto page = opened();
    for (const auto &c : cases) {
        m_noticeKeys.clear();
        // Claims add up over the rows, so each is judged by the difference.
        const qsizetype before = claims().size();
        page->setCodeInput(QString::fromUtf8(c.code));
        page->setPinInput(QString::fromUtf8(c.pin));
        runTask(page->claimNow());
        // Exactly one notice for each attempt, also when nothing was sent.
        EXPECT_EQ(m_noticeKeys, QStringList{QString::fromUtf8(c.notice)}) << c.code;
        const QList<ServiceCall> sent = claims();
        if (!c.sentCode) {
            EXPECT_EQ(sent.size(), before) << c.code;
            continue;
        }
        ASSERT_EQ(sent.size(), before + 1) << c.code;
        EXPECT_EQ(sent.last().json().value(QLatin1String("code")).toString(), QString::fromUtf8(c.sentCode));
        EXPECT_EQ(sent.last().json().value(QLatin1String("pin")).toString(), QString::fromUtf8(c.sentPin));
        // A failed claim keeps what was typed.
        EXPECT_EQ(page->codeInput(), QString::fromUtf8(c.code));
        EXPECT_FALSE(page->busy());
    }
}

TEST_F(LinkedDevicesTest, AClaimFailureShowsItsReason)
{
    const QString self = ownId();
    // Asked from the service directly, so the claims below use real pairs and fail for the reason
    // in the table and not for a wrong code.
    const auto [kitchenCode, kitchenPin] = m_service.linkCodeOf(kKitchen);
    const auto [ownCode, ownPin] = m_service.linkCodeOf(self);
    const struct
    {
        QString code, pin;
        int maxLinks;
        const char *notice;
    } cases[] = {
        {ownCode, ownPin, 8, "link_same_device"},
        {kitchenCode, kitchenPin, 0, "link_too_many_devices"},
        {QStringLiteral("NOPE12"), QStringLiteral("1"), 8, "link_bad_code"},
    };
    auto page = opened();
    for (const auto &c : cases) {
        m_noticeKeys.clear();
        // Set for each row, since the limit of 0 would otherwise carry over and hide the next
        // row's reason.
        m_service.setMaxLinks(c.maxLinks);
        page->setCodeInput(c.code);
        page->setPinInput(c.pin);
        runTask(page->claimNow());
        EXPECT_EQ(m_noticeKeys, QStringList{QString::fromUtf8(c.notice)}) << c.notice;
    }
    // The sixth wrong claim in a row is held back by the service.
    for (int i = 0; i < 4; ++i)
        runTask(page->claimNow());
    // Five wrong claims are behind us, one from the table and four from the loop; the notices of
    // those are dropped so that the sixth stands alone.
    m_noticeKeys.clear();
    runTask(page->claimNow());
    EXPECT_EQ(m_noticeKeys, QStringList{QStringLiteral("link_too_many")});

    // Without a count the fault stays in place. A status the page has no own words for is shown as
    // a lost connection.
    m_service.setFault(QStringLiteral("device-link"), ServiceFault{.status = 500});
    m_noticeKeys.clear();
    runTask(page->claimNow());
    EXPECT_EQ(m_noticeKeys, QStringList{QStringLiteral("link_no_connection")}) << "an unexpected error";
}

TEST_F(LinkedDevicesTest, ASuccessfulClaimRefreshesHistoryMarksAChangeReloadsAndNamesTheDevice)
{
    const auto [code, pin] = m_service.linkCodeOf(kKitchen);
    auto page = opened();
    EXPECT_TRUE(page->devices().isEmpty());
    // Taken after the page has loaded, so what the claim itself sets off is measured and not the
    // opening.
    const int buildsBefore = m_historyBuilds;
    ASSERT_FALSE(m_sync.dirty());
    const int listsBefore = m_service.callCount(QStringLiteral("device-link"));

    // The code goes in as a person would type it, and the check on the sent claim shows that it
    // arrives in its plain form.
    page->setCodeInput(typedByHand(code));
    page->setPinInput(pin);
    runTask(page->claimNow());

    EXPECT_EQ(m_noticeTexts, QStringList{QStringLiteral("Linked to Kitchen")});
    EXPECT_EQ(claims().last().json().value(QLatin1String("code")).toString(), code);
    // Success clears both fields, whereas a failed claim leaves them as they were.
    EXPECT_TRUE(page->codeInput().isEmpty());
    EXPECT_TRUE(page->pinInput().isEmpty());
    // The history is rebuilt on its own and may come after the claim has returned, so this one has
    // to be waited for.
    EXPECT_TRUE(waitUntil([&] { return m_historyBuilds > buildsBefore; })) << "the cross-device history is asked again";
    EXPECT_TRUE(m_sync.dirty()) << "a user change brings a sync pass";
    // The claim, then the reload's code and list.
    EXPECT_EQ(m_service.callCount(QStringLiteral("device-link")), listsBefore + 3);
    EXPECT_EQ(deviceNamed(*page, QStringLiteral("Kitchen")).value(QStringLiteral("deviceId")).toString(), kKitchen);
    EXPECT_FALSE(page->busy());
}

TEST_F(LinkedDevicesTest, CopyPutsCodeAndPinTwoSpacesApart)
{
    // The pair is read from the service, which shows that the page displays what the service holds
    // for this device.
    const auto [code, pin] = m_service.linkCodeOf(ownId());
    auto page = opened();
    ASSERT_TRUE(page->hasOwnCode());
    EXPECT_EQ(page->ownCode(), code);
    EXPECT_EQ(page->ownPin(), pin);
    page->copyCode();
    // Code and PIN go to the clipboard together, in this order, so one paste carries both.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), code + QStringLiteral("  ") + pin);
    EXPECT_EQ(m_noticeKeys, QStringList{QStringLiteral("code_copied")});
    EXPECT_EQ(m_noticeTexts, QStringList{QStringLiteral("Code copied")});
}

TEST_F(LinkedDevicesTest, ARenewalShowsTheNewCodeOrNoneAndAFailureKeepsTheOldOne)
{
    // The rows build on each other: the failure in the second must leave NEW12345 from the first
    // in place. A code that comes without a PIN is of no use for a claim, so the third shows no
    // code at all, and without a notice.
    const struct
    {
        const char *name;
        std::optional<QJsonObject> answer; // none: the service fails
        bool hasCode;
        const char *code;
        QStringList notices;
    } cases[] = {
        {"renewed", QJsonObject{{QStringLiteral("code"), QStringLiteral("NEW12345")}, {QStringLiteral("pin"), QStringLiteral("654321")}},
         true, "NEW12345", {}},
        {"no connection", std::nullopt, true, "NEW12345", {QStringLiteral("link_no_connection")}},
        {"without a PIN", QJsonObject{{QStringLiteral("code"), QStringLiteral("ONLY1234")}, {QStringLiteral("pin"), QString()}},
         false, "", {}},
    };
    auto page = opened();
    ASSERT_TRUE(page->hasOwnCode());
    // Opened after the page has loaded and kept over all three rows, so the single line expected
    // below also shows that the two answered renewals log nothing here.
    const CategoryLog log("zv.sync.linked");
    for (const auto &c : cases) {
        m_noticeKeys.clear();
        if (c.answer)
            m_service.queueAnswer(QStringLiteral("device-link"), *c.answer);
        else
            m_service.setFault(QStringLiteral("device-link"), ServiceFault{.status = 503, .times = 1});
        runTask(page->renewNow());
        EXPECT_EQ(page->hasOwnCode(), c.hasCode) << c.name;
        EXPECT_EQ(page->ownCode(), QString::fromUtf8(c.code)) << c.name;
        EXPECT_EQ(m_noticeKeys, c.notices) << c.name;
        EXPECT_FALSE(page->busy()) << c.name;
        // Each row must have asked for a new code, rather than read the present one again.
        EXPECT_EQ(m_service.calls(QStringLiteral("device-link")).last().json().value(QLatin1String("action")).toString(),
                  QStringLiteral("code_new"));
    }
    // The failure's line names its kind and status, never a code.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("LINK new code failed: other (status 503)")});
    // Without a code there is nothing to copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // With no code the clipboard keeps what another program may have put there, and no notice
    // claims a copy.
    page->copyCode();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(m_noticeKeys.isEmpty());
}

TEST_F(LinkedDevicesTest, EachDeviceShowsWhatItWatchesUnlessAdultWhileHidden)
{
    const QString self = ownId();
    m_service.link(self, kKitchen);
    // The title has spaces around it on purpose: it must still match the plain name that the
    // device reports.
    m_history = {RemoteHistoryRow{.contentType = QStringLiteral("channel"), .contentId = QStringLiteral("7"),
                                  .title = QStringLiteral(" NF - Live Desk ")}};
    // Two rules meet here. An adult title gives an empty line until the unlock. The NF prefix is
    // spelled out, except when the title is that of a channel in the history, which stays as it
    // was sent.
    const struct
    {
        const char *watching; // null: the entry has none
        bool adultUnlocked;
        const char *line;
    } cases[] = {
        {"[X] Late Show", false, ""},
        {"[X] Late Show", true, "Watching [X] Late Show"},
        {"NF - Dark Matter", false, "Watching Netflix - Dark Matter"},
        {"NF - Live Desk", false, "Watching NF - Live Desk"}, // a channel of the history, as sent
        {"", false, ""},
        {nullptr, false, ""},
    };
    // The unlock belongs to the profile that is current, so that one is read first.
    ASSERT_TRUE(settledValue(currentProfileProvider, [](const std::optional<Profile> &p) { return p.has_value(); }));
    for (const auto &row : cases) {
        // A null and an empty string are different answers from the service, but both lead to an
        // empty line.
        m_service.setDeviceFields(kKitchen, {{QStringLiteral("now_watching"), row.watching ? QJsonValue(QString::fromUtf8(row.watching))
                                                                                           : QJsonValue(QJsonValue::Null)}});
        if (row.adultUnlocked)
            markAdultUnlocked(c());
        else
            lockAdult(c());
        // Checked before the page opens, so that a lock that did not take effect is not mistaken
        // for a wrong line.
        ASSERT_EQ(c().read(adultVisibilityProvider), row.adultUnlocked ? AdultVisibility::visible : AdultVisibility::hidden);
        // A fresh page for each row, because the line is made from the list loaded at opening.
        auto page = opened();
        EXPECT_EQ(deviceNamed(*page, QStringLiteral("Kitchen")).value(QStringLiteral("watchingLine")).toString(),
                  QString::fromUtf8(row.line))
            << (row.watching ? row.watching : "none") << (row.adultUnlocked ? " unlocked" : "");
    }
}

TEST_F(LinkedDevicesTest, ADeviceLinkedThroughAnotherCannotBeUnlinkedHere)
{
    const QString self = ownId();
    m_service.link(self, kKitchen);
    // Makes a chain from this device to Kitchen to Attic. Attic is listed through Kitchen, and its
    // direct flag is false because no link joins it to this device.
    m_service.link(kKitchen, kAttic);
    m_service.setDeviceFields(kAttic, {{QStringLiteral("name"), QStringLiteral("Attic")}});
    auto page = opened();
    EXPECT_TRUE(deviceNamed(*page, QStringLiteral("Kitchen")).value(QStringLiteral("direct")).toBool());
    EXPECT_FALSE(deviceNamed(*page, QStringLiteral("Attic")).value(QStringLiteral("direct")).toBool());

    const int buildsBefore = m_historyBuilds;
    // Cutting the one direct link also takes Attic off the list, since it was reached through
    // Kitchen.
    runTask(page->unlinkNow(kKitchen));
    EXPECT_TRUE(waitUntil([&] { return m_historyBuilds > buildsBefore; }));
    EXPECT_TRUE(page->devices().isEmpty()) << "the reload lists what the service has now";
    EXPECT_TRUE(m_noticeKeys.isEmpty()) << "an unlink's answer is not shown";
    EXPECT_FALSE(page->busy());
}

TEST_F(LinkedDevicesTest, SyncNowWithoutTheServiceSaysNoConnection)
{
    auto page = opened();
    runTask(page->syncNowPass());
    EXPECT_EQ(m_noticeKeys, QStringList{QStringLiteral("link_no_connection")});
    // Busy has to end on the failing path too, or the page would stay blocked.
    EXPECT_FALSE(page->busy());
}

TEST_F(LinkedDevicesTest, NothingChangesOrShowsOnceThePageHasGone)
{
    const auto [code, pin] = m_service.linkCodeOf(kKitchen);
    const QString self = ownId();
    const struct
    {
        const char *name;
        // Starts the action and hands back its task still running, so the page can be left or
        // destroyed in the middle of it.
        std::function<QCoro::Task<void>(LinkedDevicesController &)> start;
    } cases[] = {
        {"claim", [&](LinkedDevicesController &page) {
             page.setCodeInput(code);
             page.setPinInput(pin);
             return page.claimNow();
         }},
        {"renewal", [](LinkedDevicesController &page) { return page.renewNow(); }},
        {"unlink", [](LinkedDevicesController &page) { return page.unlinkNow(kKitchen); }},
    };
    for (const auto &c : cases) {
        // Linked anew in each round, so every page opens with a device to show, whatever the round
        // before did to the link.
        m_service.link(self, kKitchen);
        auto page = opened();
        // Noted for each page, since a renewal in an earlier round changes the code that the
        // service holds.
        const std::optional<LinkCode> shownCode = page->hasOwnCode() ? std::optional(LinkCode{page->ownCode(), page->ownPin()}) : std::nullopt;
        const QVariantList shownDevices = page->devices();
        m_noticeKeys.clear();
        auto running = c.start(*page);
        // Leaving comes after the start and before the task is run to its end, so the answer
        // arrives at a page that has already gone. The request itself is not taken back; its
        // outcome is just not shown.
        page->leave();
        runTask(std::move(running));
        EXPECT_TRUE(m_noticeKeys.isEmpty()) << c.name;
        EXPECT_EQ(page->devices(), shownDevices) << c.name;
        EXPECT_EQ(page->ownCode(), shownCode ? shownCode->code : QString()) << c.name;

        // Gone for good: the controller itself ends while its work is on its way.
        auto again = opened();
        auto pending = c.start(*again);
        // The task outlives the controller here. It must still run to its end, without touching
        // the members that are gone and without a notice.
        again.reset();
        runTask(std::move(pending));
        EXPECT_TRUE(m_noticeKeys.isEmpty()) << c.name;
    }
}

} // namespace
} // namespace zv::test
