#pragma once

#include "core/reactive/async_value.h"
#include "core/reactive/container_bound_controller.h"
#include "state/catalog/catalogue_stats.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;


// One section's line under its title: "≈ " while the count is not complete, the total and the
// unit, " · ", then the number of categories and the word for them. `unit` and `categoriesWord`
// come translated.
QString catalogueSummaryText(const CatalogueStats &stats, const QString &unit, const QString &categoriesWord);

// The rows of one section's list: {name, count} per category, largest count first.
QVariantList catalogueCategoryRows(const CatalogueStats &stats);

// One section of the My Catalogue page: live channels of the active playlist, or the films or
// series of the VOD playlist without its hidden categories. It reads the statistics only;
// watching them makes them count while nobody else does. UI thread only.
class CatalogueSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::CatalogueSectionState::Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString icon READ icon NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged FINAL)
    Q_PROPERTY(zv::CatalogueSectionState::Status status READ status NOTIFY statsChanged FINAL)
    // The summary line; empty while loading (the view then shows "counting" by its ring).
    Q_PROPERTY(QString summary READ summary NOTIFY statsChanged FINAL)
    Q_PROPERTY(QString countingText READ countingText NOTIFY textsChanged FINAL)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY statsChanged FINAL)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged FINAL)

public:
    enum class Kind { Live, Movies, Series };
    Q_ENUM(Kind)
    enum class Status { Loading, Data, Error };
    Q_ENUM(Status)

    explicit CatalogueSectionState(QObject *parent = nullptr);
    ~CatalogueSectionState() override;

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString icon() const;
    QString title() const;
    Status status() const { return m_status; }
    QString summary() const;
    QString countingText() const;
    QVariantList rows() const { return m_rows; }
    bool expanded() const { return m_expanded; }

    // The header row's action: opens or closes the list.
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void kindChanged();
    void textsChanged();
    void statsChanged();
    void expandedChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void bindStats();
    void rebuild();

    std::unique_ptr<ViewRef> m_ref;
    Kind m_kind = Kind::Live;
    Status m_status = Status::Loading;
    CatalogueStats m_stats;
    QVariantList m_rows;
    bool m_expanded = false;
};

} // namespace zv
