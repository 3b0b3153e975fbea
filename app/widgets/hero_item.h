#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlComponent>
#include <QQmlListProperty>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zv {

// One button of a live-channel hero. Its action is the `pressed` signal: a handler (onPressed)
// makes the button work; without one the button is drawn but takes neither focus nor clicks.
//
//     HeroAction { icon: "fiber_manual_record"; label: "Record"; onPressed: recorder.start() }
//
// A QObject rather than a value type: Qt 6.4's value types cannot be written in QML nor carry a
// handler, and an absent action has to stay visible as such.
class HeroAction : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed FINAL)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed FINAL)
    // Drawn as the primary button.
    Q_PROPERTY(bool emphasised READ emphasised WRITE setEmphasised NOTIFY changed FINAL)
    // Something handles `pressed`.
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY hasActionChanged FINAL)

public:
    using QObject::QObject;

    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    bool emphasised() const { return m_emphasised; }
    void setEmphasised(bool emphasised);
    bool hasAction() const { return m_hasAction; }

Q_SIGNALS:
    void pressed();
    void changed();
    void hasActionChanged();

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    void updateHasAction();

    QString m_icon;
    QString m_label;
    bool m_emphasised = false;
    bool m_hasAction = false;
};

// One slide of the home billboard, filled by the home screen. Its actions are signals (watch,
// moreInfo, myList, written onWatch, onMoreInfo, onMyList in QML); the has… flags tell whether
// anything handles them, which decides the buttons a slide shows. `progress` below 0 is "no
// progress"; `tagColor` left unset is "the accent colour". Everything but `previewing` is set
// once when the item is built.
class HeroItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Custom buttons of a live hero; when there are any they replace the standard ones.
    Q_PROPERTY(QQmlListProperty<zv::HeroAction> actions READ actions NOTIFY actionsChanged FINAL)
    // A ready-made background (a live preview, a channel backdrop) drawn over the whole slide.
    Q_PROPERTY(QQmlComponent *background READ background WRITE setBackground NOTIFY changed FINAL)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY changed FINAL)
    Q_PROPERTY(QString backdropUrl READ backdropUrl WRITE setBackdropUrl NOTIFY changed FINAL)
    Q_PROPERTY(QString posterUrl READ posterUrl WRITE setPosterUrl NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString tag READ tag WRITE setTag NOTIFY changed FINAL)
    Q_PROPERTY(QColor tagColor READ tagColor WRITE setTagColor NOTIFY changed FINAL)
    Q_PROPERTY(QString secondTag READ secondTag WRITE setSecondTag NOTIFY changed FINAL)
    Q_PROPERTY(QString meta READ meta WRITE setMeta NOTIFY changed FINAL)
    // A live channel: its meta line keeps its case.
    Q_PROPERTY(bool isLive READ isLive WRITE setIsLive NOTIFY changed FINAL)
    // Its live preview plays: autoplay waits on this slide.
    Q_PROPERTY(bool previewing READ previewing WRITE setPreviewing NOTIFY previewingChanged FINAL)
    Q_PROPERTY(QString programmeTitle READ programmeTitle WRITE setProgrammeTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed FINAL)
    Q_PROPERTY(QString facts READ facts WRITE setFacts NOTIFY changed FINAL)
    Q_PROPERTY(QString rating READ rating WRITE setRating NOTIFY changed FINAL)
    // Path of a picture among the program's assets.
    Q_PROPERTY(QString assetImage READ assetImage WRITE setAssetImage NOTIFY changed FINAL)
    // Colours of the generated feature art (colours or colour names).
    Q_PROPERTY(QVariantList gradient READ gradientList WRITE setGradientList NOTIFY changed FINAL)
    // A Material icon name: the feature art's large motif.
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed FINAL)
    Q_PROPERTY(QString watchLabel READ watchLabel WRITE setWatchLabel NOTIFY changed FINAL)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed FINAL)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY changed FINAL)
    Q_PROPERTY(QString progressLabel READ progressLabel WRITE setProgressLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool hasWatch READ hasWatch NOTIFY handlersChanged FINAL)
    Q_PROPERTY(bool hasMoreInfo READ hasMoreInfo NOTIFY handlersChanged FINAL)
    Q_PROPERTY(bool hasMyList READ hasMyList NOTIFY handlersChanged FINAL)

public:
    using QObject::QObject;

    QQmlListProperty<HeroAction> actions();
    const QList<HeroAction *> &actionList() const { return m_actions; }
    void appendAction(HeroAction *action);

    QQmlComponent *background() const { return m_background; }
    void setBackground(QQmlComponent *background);
    QString key() const { return m_key; }
    void setKey(const QString &key);
    QString backdropUrl() const { return m_backdropUrl; }
    void setBackdropUrl(const QString &url);
    QString posterUrl() const { return m_posterUrl; }
    void setPosterUrl(const QString &url);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString tag() const { return m_tag; }
    void setTag(const QString &tag);
    QColor tagColor() const { return m_tagColor; }
    void setTagColor(const QColor &color);
    QString secondTag() const { return m_secondTag; }
    void setSecondTag(const QString &tag);
    QString meta() const { return m_meta; }
    void setMeta(const QString &meta);
    bool isLive() const { return m_isLive; }
    void setIsLive(bool live);
    bool previewing() const { return m_previewing; }
    void setPreviewing(bool previewing);
    QString programmeTitle() const { return m_programmeTitle; }
    void setProgrammeTitle(const QString &title);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    QString facts() const { return m_facts; }
    void setFacts(const QString &facts);
    QString rating() const { return m_rating; }
    void setRating(const QString &rating);
    QString assetImage() const { return m_assetImage; }
    void setAssetImage(const QString &path);
    QList<QColor> gradient() const { return m_gradient; }
    void setGradient(const QList<QColor> &colors);
    QVariantList gradientList() const;
    void setGradientList(const QVariantList &colors);
    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);
    QString watchLabel() const { return m_watchLabel; }
    void setWatchLabel(const QString &label);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    bool hasProgress() const { return m_progress >= 0; }
    QString progressLabel() const { return m_progressLabel; }
    void setProgressLabel(const QString &label);

    bool hasWatch() const { return m_hasWatch; }
    bool hasMoreInfo() const { return m_hasMoreInfo; }
    bool hasMyList() const { return m_hasMyList; }

    // The first gradient colour, else the palette's accent.
    Q_INVOKABLE QColor accentColor(const QColor &paletteAccent) const;
    // The first badge's colour: the tag colour, else the accent.
    Q_INVOKABLE QColor tagColorOr(const QColor &accent) const { return m_tagColor.isValid() ? m_tagColor : accent; }
    // The shown meta line: as given for live items, upper-cased for the others.
    Q_INVOKABLE QString shownMeta() const;

Q_SIGNALS:
    void watch();
    void moreInfo();
    void myList();
    void changed();
    void actionsChanged();
    void previewingChanged();
    void handlersChanged();

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    void updateHandlers();

    QList<HeroAction *> m_actions;
    QQmlComponent *m_background = nullptr;
    QString m_key;
    QString m_backdropUrl;
    QString m_posterUrl;
    QString m_title;
    QString m_tag;
    QColor m_tagColor;
    QString m_secondTag;
    QString m_meta;
    bool m_isLive = false;
    bool m_previewing = false;
    QString m_programmeTitle;
    QString m_description;
    QString m_facts;
    QString m_rating;
    QString m_assetImage;
    QList<QColor> m_gradient;
    QString m_icon;
    QString m_watchLabel;
    double m_progress = -1;
    QString m_progressLabel;
    bool m_hasWatch = false;
    bool m_hasMoreInfo = false;
    bool m_hasMyList = false;
};

} // namespace zv
