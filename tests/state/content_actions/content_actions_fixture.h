#pragma once

#include "state/app_scope_fixture.h"

#include "core/text/stream_url_builder.h"
#include "data/playlist_secret_key.h"
#include "state/content_actions/content_action_hooks.h"
#include "support/xtream_panel.h"

namespace zv::test {

// The app scope with the stand-in panel as the active playlist "p".
class ContentActionsTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        resetContentActionHooks();
    }
    void TearDown() override
    {
        // Hooks set by a test can capture its local variables, so they are dropped before the
        // scope is taken down.
        resetContentActionHooks();
        AppScopeTest::TearDown();
    }

    // A playlist on `panel`, the fixture's own by default.
    void addPanel(const QString &id = QStringLiteral("p"), bool active = true, qint64 position = 0,
                  const XtreamPanel *panel = nullptr)
    {
        const XtreamPanel &served = panel ? *panel : m_panel;
        const auto account = served.account();
        addRow(id, active, position, served.baseUrl());
        runTask(m_secure->write(playlistSecretKey(id), XtreamCreds{account.username, account.password, {}, {}}.toJson()));
    }
    // A plain M3U playlist: no panel login.
    void addM3u(const QString &id, bool active, qint64 position)
    {
        addRow(id, active, position, QStringLiteral("lists.example"), QStringLiteral("m3u"));
        runTask(m_secure->write(playlistSecretKey(id), XtreamCreds{{}, {}, QStringLiteral("http://lists.example/all.m3u"), {}}.toJson()));
    }
    void waitForPlaylists(int count)
    {
        ASSERT_TRUE(waitUntil([&] {
            // A count read while the provider is still loading could be an earlier one, so only a
            // settled value is compared.
            const auto v = c().read(playlistsProvider);
            return v.hasValue() && !v.isLoading() && v.valueOrNull()->size() == count;
        }));
    }
    QString login() const
    {
        const auto account = m_panel.account();
        return StreamUrlBuilder::encodeComponent(account.username) + u'/' + StreamUrlBuilder::encodeComponent(account.password);
    }

    XtreamPanel m_panel;
};

} // namespace zv::test
