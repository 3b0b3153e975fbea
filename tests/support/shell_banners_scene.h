#pragma once

namespace zv::test {

// Registers the QML singleton ShellBannersScene (module ZelvoViewTest): each setUp gives the
// engine a container of its own with no playlist, whose device identity is either a given pair
// or, through the service stand-in, the one a real registration gives.
void registerShellBannersScene();

} // namespace zv::test
