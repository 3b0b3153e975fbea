#pragma once

namespace zv::test {

// Registers the QML singleton LinkedDevicesScene (module ZelvoViewTest): each setUp() gives the
// engine a container of its own over the service stand-in (its own HOME-like folder, database
// folder, in-memory keychain and preferences); the linked devices pages made after it use it.
void registerLinkedDevicesScene();

} // namespace zv::test
