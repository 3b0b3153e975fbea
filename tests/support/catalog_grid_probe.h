#pragma once

namespace zv::test {

// Registers the QML singleton CatalogGridProbe (module ZelvoViewTest): it makes catalogue grid
// models and view-all lists for Qt Quick tests, as the screens' controllers would, and records
// what the grids report to their owner.
void registerCatalogGridProbe();

} // namespace zv::test
