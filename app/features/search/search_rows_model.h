#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zv {

// One line of the search list: a section header (title and count) or a hit (kind, its index in
// its section, title, subtitle, picture, and whether it is the first hit of the list).
struct SearchRow
{
    bool header = false;
    QString title;
    QString count;
    QString kind;
    int hitIndex = -1;
    QString subtitle;
    QString image;
    bool first = false;

    bool operator==(const SearchRow &) const = default;
};

// The search list's lines for QML. A new set of lines is applied in place: lines at the same
// place that differ are changed, the tail is inserted or removed, so the list keeps its
// delegates and only rebinds them rather than making every visible one again.
class SearchRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The search screen's controller owns its rows.")

public:
    enum Role {
        HeaderRole = Qt::UserRole + 1,
        TitleRole,
        CountRole,
        KindRole,
        HitIndexRole,
        SubtitleRole,
        ImageRole,
        FirstRole,
    };

    explicit SearchRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<SearchRow> &lines() const { return m_rows; }
    int size() const { return static_cast<int>(m_rows.size()); }
    const SearchRow &at(int row) const { return m_rows.at(row); }
    // The line as a map keyed like the roles, with the hit's index under "index".
    Q_INVOKABLE QVariantMap get(int row) const;

    // Returns whether anything changed.
    bool apply(QList<SearchRow> rows);

private:
    QList<SearchRow> m_rows;
};

} // namespace zv
