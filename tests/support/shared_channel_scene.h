#pragma once

namespace zv::test {

// Registers the QML singleton SharedChannelScene (module ZelvoViewTest): each setUp() gives the
// engine a container of its own (database, keychain and preferences in a folder of its own,
// playlists "p", active, and "b") read against a fake clock; launch() makes what the shared
// channel page is pushed with.
void registerSharedChannelScene();

} // namespace zv::test
