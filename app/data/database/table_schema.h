#pragma once

#include "data/database/column.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zv {

class SqlConnection;

enum class SqlType { Text, Integer, Boolean };

struct ColumnDef
{
    QString name;     // SQL column name
    QString member;   // member name of the row record, used in invalid-data errors
    SqlType type = SqlType::Text;
    bool nullable = false;
    QString defaultLiteral; // empty: no default
    int maxLength = 0;      // >0: a text of 1..maxLength UTF-16 code units

    bool hasDefault() const { return !defaultLiteral.isEmpty(); }
    bool required() const { return !nullable && !hasDefault(); }
    QString definition() const;
};

// One typed table of the schema: its columns in the order of a fresh table and its key.
struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;

    const ColumnDef *column(const QString &name) const;
    QString createStatement() const;
    bool operator==(const TableDef &other) const { return name == other.name; }
};

namespace tables {
const TableDef &profiles();
const TableDef &playlists();
const TableDef &favourites();
const TableDef &mediaGroups();
const TableDef &mediaGroupMembers();
const TableDef &watchHistory();
const TableDef &epgEntries();
const TableDef &epgSources();
const TableDef &reminders();
const TableDef &contentCache();
const TableDef &appSettings();
const TableDef &channelOrder();
// Every typed table in the order a fresh database creates them.
const QList<const TableDef *> &all();
} // namespace tables

enum class InsertMode { Plain, OrIgnore, OrUpdate };

// Typed writes, run on the database worker. They check the values against the table before
// any SQL runs (InvalidDataError) and mark the table as touched so observable queries re-run.
qint64 insertRow(SqlConnection &conn, const TableDef &table, const ColumnValues &values, InsertMode mode = InsertMode::Plain);
// A write with no values runs nothing and answers 0.
int updateRows(SqlConnection &conn, const TableDef &table, const ColumnValues &values,
               const QString &where, const QVariantList &whereParams);
int deleteRows(SqlConnection &conn, const TableDef &table, const QString &where = {}, const QVariantList &params = {});

} // namespace zv
