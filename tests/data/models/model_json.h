#pragma once

#include "data/models/parse_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// Any JSON text, scalars included, as a value; an unreadable text fails the test.
inline QJsonValue jsonValue(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.constData();
    return doc.array().at(0);
}

inline QJsonObject jsonObject(const QByteArray &text)
{
    const QJsonValue value = jsonValue(text);
    EXPECT_TRUE(value.isObject()) << text.constData();
    return value.toObject();
}

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
