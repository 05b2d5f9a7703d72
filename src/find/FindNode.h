#pragma once

#include "find/TextPattern.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vt::FindQuery {

enum class Op { eq, gt, lt, ge, le, range };

// The query tree the parser makes and the matcher walks.
struct Node {
    enum class Kind { andAll, orAny, negate, text, number, date, enumeration, matchAll };

    Kind kind = Kind::matchAll;
    QList<Node> children; // andAll, orAny; negate holds one
    // text: record text keys; none means the keys of the find bar's Search in.
    std::optional<QList<int>> keys;
    std::shared_ptr<const TextPattern> pattern;
    // number and date: the record key; enumeration: key and value.
    int key = -1;
    Op op = Op::eq;
    double value = 0;
    std::optional<double> upper;
    qint64 start = 0; // period [start, end) in milliseconds since 1970
    qint64 end = 0;
    QString enumKey;
    QString enumValue;

    static Node all() { return {}; }
    static Node andOf(QList<Node> nodes);
    static Node orOf(QList<Node> nodes);
    static Node notOf(Node node);
    static Node textOf(std::optional<QList<int>> keys, TextPattern pattern);
    static Node numberOf(int key, Op op, double value, std::optional<double> upper = std::nullopt);
    static Node dateOf(int key, Op op, qint64 start, qint64 end);
    static Node enumOf(const QString& key, const QString& value);
};

// A copy of the tree that shares nothing with it, compiled expressions
// included, for another thread to read.
Node ownCopy(const Node& node);

// A short text of the tree, for tests and logs: and(a, b), or(..), not(..),
// "phrase", title|name:needle, width>5, date:[start, end), kind=video, *.
QString describe(const Node& node);

} // namespace vt::FindQuery
