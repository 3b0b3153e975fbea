#pragma once

#include "core/reactive/container_bound_controller.h"
#include "core/theme/zelvo_palette.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// One line of the theme page: a group heading or a palette's row.
struct ThemeLine
{
    QString headingKey; // set for a heading
    ZelvoPalette palette;
    bool selected = false;
    bool autofocus = false;
};

// The default palette's row, then the picture themes, then the colour themes, each group
// under its heading.
QList<ThemeLine> themeLines(const QList<ZelvoPalette> &palettes, const QString &chosenId);
// How far the list opens scrolled, so the chosen row sits about 128 px below its top.
double themeScrollOffset(const QList<ZelvoPalette> &palettes, const QString &chosenId);

// The theme page: its lines for the chosen palette and the opening offset; choosing a row
// makes its palette the app's.
class ThemeSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged FINAL)
    Q_PROPERTY(double initialOffset READ initialOffset NOTIFY initialOffsetChanged FINAL)

public:
    explicit ThemeSectionState(QObject *parent = nullptr);
    ~ThemeSectionState() override;

    QVariantList lines() const { return m_lines; }
    double initialOffset() const { return m_initialOffset; }

    Q_INVOKABLE void choose(const QString &paletteId);

Q_SIGNALS:
    void linesChanged();
    void initialOffsetChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    std::unique_ptr<ViewRef> m_ref;
    QVariantList m_lines;
    double m_initialOffset = 0;
    bool m_offsetTaken = false;
};

} // namespace zv
