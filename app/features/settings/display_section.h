#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// The display sizes offered, smallest first.
const QList<double> &displayScaleChoices();
// "80%", "90%" … and the untranslated "Default" for 1.0.
QString displayScaleChoiceLabel(double scale);
// The scale as a rounded percentage: "85%".
QString displayScalePercent(double scale);
// The index of the first choice within 0.001 of `scale`; -1 when none is that
// close.
int selectedDisplayScaleChoice(double scale);
// Where focus goes when it moves among the chips: the selected chip's index
// when the group has just gained focus from outside and another chip (or none
// of them) holds it; else -1, focus stays where the move put it.
int displayChipEntryTarget(bool hadFocus, bool hasFocus, int selected, int focused);

// The Display page: channel logos, the Live preview's auto-play and the
// interface size. Every choice goes straight to its holder. UI thread only.
class DisplaySectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showChannelLogos READ showChannelLogos NOTIFY changed FINAL)
    Q_PROPERTY(bool liveAutoPreview READ liveAutoPreview NOTIFY changed FINAL)
    Q_PROPERTY(double scale READ scale NOTIFY changed FINAL)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY changed FINAL)
    Q_PROPERTY(int selectedChoice READ selectedChoice NOTIFY changed FINAL)
    // Maps of value and label, in choice order.
    Q_PROPERTY(QVariantList choices READ choices CONSTANT FINAL)

public:
    explicit DisplaySectionState(QObject *parent = nullptr);
    ~DisplaySectionState() override;

    bool showChannelLogos() const { return m_logos; }
    bool liveAutoPreview() const { return m_autoPreview; }
    double scale() const { return m_scale; }
    QString scaleText() const { return displayScalePercent(m_scale); }
    int selectedChoice() const { return selectedDisplayScaleChoice(m_scale); }
    QVariantList choices() const;

    Q_INVOKABLE void setShowChannelLogos(bool on);
    Q_INVOKABLE void setLiveAutoPreview(bool on);
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE int chipEntryTarget(bool hadFocus, bool hasFocus, int focused) const
    {
        return displayChipEntryTarget(hadFocus, hasFocus, selectedChoice(), focused);
    }

Q_SIGNALS:
    void changed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    std::unique_ptr<ViewRef> m_ref;
    bool m_logos = true;
    bool m_autoPreview = true;
    double m_scale = 0.9;
};

} // namespace zv
