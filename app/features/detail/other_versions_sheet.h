#pragma once

#include "features/detail/detail_routes.h"
#include "state/catalog/other_versions.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {


// The words a language or label tag stands for ("fr" is "French", "4k" "4K Ultra HD"), any
// case; none for a blank or unknown tag.
std::optional<QString> versionTagMeaning(const std::optional<QString> &tag);

// Whether the row at `index` needs "Copy <n>": another version shows the same title.
bool versionNeedsOrdinal(const QList<TitleVersion> &versions, qsizetype index);

// A row's second line: the tag's meaning (or "4K Ultra HD"), the year, "Cam copy", "No
// artwork" and "Copy <n>", those that apply, joined with " · ".
QString versionSubLine(const TitleVersion &version, std::optional<int> ordinal);

// What the versions sheet shows, row by row, and the row picked. The sheet lays the rows out;
// every text is made here.
class OtherVersionsSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // One map per version, in order: {title, badge, accentBadge (a 4K version), sub, artUrl}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged FINAL)
    // The versions as maps of their shown fields ({id, name, label, year, is4k, isCam, hasArt,
    // artUrl}); how QML hands a model its versions.
    Q_PROPERTY(QVariantList versions READ versionMaps WRITE setVersionMaps NOTIFY rowsChanged FINAL)
    // The first row takes the focus when the sheet opens (TV boxes only).
    Q_PROPERTY(bool focusFirstRow READ focusFirstRow CONSTANT FINAL)
    // The row picked, -1 before any.
    Q_PROPERTY(int picked READ picked NOTIFY pickedChanged FINAL)

public:
    explicit OtherVersionsSheetModel(QObject *parent = nullptr);

    void setVersions(QList<TitleVersion> versions);
    const QList<TitleVersion> &versions() const { return m_versions; }

    QVariantList rows() const { return m_rows; }
    QVariantList versionMaps() const;
    void setVersionMaps(const QVariantList &maps);
    bool focusFirstRow() const;
    int picked() const { return m_picked; }

    // Marks the row as the answer; false for a row that does not exist.
    Q_INVOKABLE bool pick(int row);
    std::optional<TitleVersion> choice() const;

Q_SIGNALS:
    void rowsChanged();
    void pickedChanged();

private:
    QList<TitleVersion> m_versions;
    QVariantList m_rows;
    int m_picked = -1;
};

} // namespace zv
