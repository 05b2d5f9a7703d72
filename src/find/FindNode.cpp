/*
 * Makes, copies and prints the nodes of a query tree. Each maker sets the kind and only the fields
 * that kind reads, leaving the others at their defaults, so a reader must look at the kind first.
 * Copying a node shares its pattern through a pointer to const; ownCopy() exists to break that
 * sharing. describe() and its helpers turn a tree back into text by recursion.
 */
#include "find/FindNode.h"

#include "find/FindRecord.h"

#include <QDateTime>
#include <QStringList>

namespace vt::FindQuery {

Node Node::andOf(QList<Node> nodes)
{
    Node node;
    node.kind = Kind::andAll;
    node.children = std::move(nodes);
    return node;
}

Node Node::orOf(QList<Node> nodes)
{
    Node node;
    node.kind = Kind::orAny;
    node.children = std::move(nodes);
    return node;
}

// The child is stored as a list of one, because the matcher looks only at the first child of a
// NOT.
Node Node::notOf(Node child)
{
    Node node;
    node.kind = Kind::negate;
    node.children = { std::move(child) };
    return node;
}

// Keys left out and an empty list differ: the first falls back to the find bar's choice, the
// second names no key. The pattern becomes const here, so copies of the node can share it.
Node Node::textOf(std::optional<QList<int>> keys, TextPattern pattern)
{
    Node node;
    node.kind = Kind::text;
    node.keys = std::move(keys);
    node.pattern = std::make_shared<const TextPattern>(std::move(pattern));
    return node;
}

Node Node::numberOf(int key, Op op, double value, std::optional<double> upper)
{
    Node node;
    node.kind = Kind::number;
    node.key = key;
    node.op = op;
    node.value = value;
    node.upper = upper;
    return node;
}

// Both ends are needed whatever the operator: gt and le compare with the end, lt and ge with the
// start.
Node Node::dateOf(int key, Op op, qint64 start, qint64 end)
{
    Node node;
    node.kind = Kind::date;
    node.key = key;
    node.op = op;
    node.start = start;
    node.end = end;
    return node;
}

Node Node::enumOf(const QString& key, const QString& value)
{
    Node node;
    node.kind = Kind::enumeration;
    node.enumKey = key;
    node.enumValue = value;
    return node;
}

Node ownCopy(const Node& node)
{
    // This copy still points to the same pattern as the original; the steps below replace it.
    Node copy = node;
    if (node.pattern) {
        TextPattern pattern = *node.pattern;
        if (pattern.regex) {
            // Copying a QRegularExpression would share its compiled data, so a new one is built
            // from the pattern string and options.
            QRegularExpression fresh(pattern.regex->pattern(), pattern.regex->patternOptions());
            // Compiles now instead of at the first match.
            fresh.optimize();
            pattern.regex = std::move(fresh);
        }
        copy.pattern = std::make_shared<const TextPattern>(std::move(pattern));
    }
    // Iterating the non-const list detaches it from the original's, so the assignment changes only
    // the copy.
    for (Node& child : copy.children)
        child = ownCopy(child);
    return copy;
}

namespace {

QString opText(Op op)
{
    switch (op) {
    case Op::eq:
        return QStringLiteral("=");
    case Op::gt:
        return QStringLiteral(">");
    case Op::lt:
        return QStringLiteral("<");
    case Op::ge:
        return QStringLiteral(">=");
    case Op::le:
        return QStringLiteral("<=");
    case Op::range:
        return QStringLiteral(":");
    }
    return {};
}

// Printed in UTC, so the text does not depend on the machine's time zone; milliseconds are
// dropped.
QString instant(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODate);
}

// Calls describe() for each child, which calls back here for nested groups.
QString joined(const QList<Node>& nodes)
{
    QStringList parts;
    for (const Node& child : nodes)
        parts << describe(child);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString describe(const Node& node)
{
    switch (node.kind) {
    case Node::Kind::andAll:
        return QStringLiteral("and(") + joined(node.children) + u')';
    case Node::Kind::orAny:
        return QStringLiteral("or(") + joined(node.children) + u')';
    case Node::Kind::negate:
        return QStringLiteral("not(") + joined(node.children) + u')';
    case Node::Kind::matchAll:
        return QStringLiteral("*");
    case Node::Kind::text: {
        // Quotes mark a pattern that carries a regular expression; a plain needle is printed bare.
        QString text = node.pattern->regex ? u'"' + node.pattern->needle + u'"' : node.pattern->needle;
        if (node.keys) {
            QStringList names;
            for (const int key : *node.keys)
                names << FindRecord::textKeyName(key);
            text = names.join(u'|') + u':' + text;
        }
        return text;
    }
    case Node::Kind::number: {
        const QString name = FindRecord::numberKeyName(node.key);
        // A range prints both bounds, as in width:3..5.
        if (node.op == Op::range)
            return name + u':' + QString::number(node.value) + QStringLiteral("..")
                + QString::number(*node.upper);
        // QString::number() keeps six significant digits by default, so 1234567 prints as
        // 1.23457e+06.
        return name + opText(node.op) + QString::number(node.value);
    }
    case Node::Kind::date:
        // The whole period is shown for every operator, so a term after 2019 reads
        // >[2019-01-01T00:00:00Z, 2020-01-01T00:00:00Z) behind its key name.
        return FindRecord::dateKeyName(node.key) + opText(node.op) + u'[' + instant(node.start)
            + QStringLiteral(", ") + instant(node.end) + u')';
    case Node::Kind::enumeration:
        return node.enumKey + u'=' + node.enumValue;
    }
    return {};
}

} // namespace vt::FindQuery
