/*
 * Answers whether one record satisfies a query tree, by walking the tree and testing each leaf
 * against the record's fixed values, dates or texts. Two walks share the same leaf tests:
 * matches() expects a fully built record, while decide() takes a partly built one and answers only
 * when the unbuilt parts cannot change the outcome. needs() gathers beforehand which parts a tree
 * reads, from the same partOf() that decide() checks, so the two agree. Nothing is kept here
 * between calls; what a run remembers about a term lives in the reader passed in.
 */
#include "find/FindMatcher.h"

#include "find/FindFields.h"

#include <tuple>
#include <utility>

namespace vt::FindQuery {

namespace {

bool textMatches(const Node& node, const FindRecord& record, const QList<int>& searchIn, const FindStop& stop,
    FindAnswers::Reader* answers)
{
    const TextPattern& pattern = *node.pattern;
    // Text ids mean something only within one text store, so a reader that does not cover this
    // record's store is dropped and the pattern is run on the texts directly.
    if (answers && !answers->covers(record.texts()))
        answers = nullptr;
    FindAnswers::Reader::Term* term = answers ? answers->term(pattern) : nullptr;
    std::uint64_t searched = 0;
    bool gps = false;
    // The key mask is worked out once and kept with the term, so later records skip
    // searchedKeys(). While it is kept, a different searchIn has no effect on this term.
    if (term && term->keysKnown) {
        searched = term->keys;
        gps = term->gps;
    } else {
        std::tie(searched, gps) = searchedKeys(node, searchIn);
        if (term)
            *term = { term->pattern, term->bits, true, searched, gps };
    }
    // Whichever key matches first, the answer is the same: the position, then
    // the texts in the record's order, each once, for any of the keys.
    if (gps && pattern.gps) {
        // Either coordinate is enough. The flag tells the pattern which one it is given: true for
        // latitude, false for longitude.
        const std::optional<double> lat = record.number(FindRecord::lat);
        const std::optional<double> lon = record.number(FindRecord::lon);
        if ((lat && pattern.gps->matches(*lat, true)) || (lon && pattern.gps->matches(*lon, false)))
            return true;
    }
    // No bit is set when only the position is searched, so the texts need no walk.
    if (!searched)
        return false;
    const FindTexts& texts = record.texts();
    const std::span<const FindTexts::Id> ids = record.textIds();
    const std::span<const std::uint8_t> textKeys = record.textKeys();
    QString scratch;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Bit k stands for text key k. With keys 0 and 3 searched the mask is 9: a text under key
        // 3 gives 9 >> 3 & 1 = 1 and is tried, one under key 1 gives 0 and is skipped.
        if (!(searched >> textKeys[i] & 1))
            continue;
        if (answers ? answers->matches(pattern, term, ids[i], stop)
                    : pattern.matchesText(texts.text(ids[i], pattern.matchCase, scratch), stop))
            return true;
    }
    return false;
}

bool numberMatches(const Node& node, const FindRecord& record)
{
    const std::optional<double> value = record.number(node.key);
    // A record without the number fails every comparison, so a NOT around the term lets it
    // through.
    return value && numberHolds(node, *value);
}

bool dateMatches(const Node& node, const FindRecord& record)
{
    const std::optional<qint64> date = record.dateOf(node.key);
    if (!date)
        return false;
    // The term names a period [start, end), not a moment. For the year 2019, gt starts with the
    // first millisecond of 2020, le still takes the last one of 2019, and eq and range both mean
    // inside the year.
    switch (node.op) {
    case Op::eq:
    case Op::range:
        return node.start <= *date && *date < node.end;
    case Op::gt:
        return *date >= node.end;
    case Op::lt:
        return *date < node.start;
    case Op::ge:
        return *date >= node.start;
    case Op::le:
        return *date < node.end;
    }
    return false;
}

// Only these two spellings, in lower case, mean yes; every other value counts as no.
bool isYes(const QString& value)
{
    return value == u"yes" || value == u"true";
}

bool enumMatches(const Node& node, const FindRecord& record)
{
    const QString& key = node.enumKey;
    const QString& value = node.enumValue;
    if (key == u"orientation") {
        // These three words ask for the shape; other values are compared with the orientation
        // text.
        if (value == u"portrait" || value == u"landscape" || value == u"square")
            return record.shape == value;
        if (record.orientationText == value)
            return true;
        // The degree sign is optional on either side: 90 finds 90°. Copies are taken because
        // remove() changes the string in place.
        QString a = record.orientationText;
        QString b = value;
        return a.remove(u'°') == b.remove(u'°');
    }
    if (key == u"gps")
        return record.hasGPS == isYes(value);
    if (key == u"pending")
        return record.pending == isYes(value);
    if (key == u"kind") {
        const auto kind = kindWords().constFind(value);
        // A word missing from the table matches no record at all.
        if (kind == kindWords().constEnd())
            return false;
        // The video flag wins over the stored kind.
        return *kind == (record.isVideo ? QStringLiteral("video") : record.kind);
    }
    if (key == u"label") {
        const QString wanted
            = value == u"unlabelled" || value == u"unlabeled" ? QStringLiteral("none") : value;
        return record.labelName == wanted;
    }
    return false;
}

// The parts of a record a node reads itself: a text term reads the position
// (among the fixed values) only when its text reads as one.
std::uint8_t partOf(const Node& node)
{
    // Groups read nothing themselves; collect() adds what their children read.
    switch (node.kind) {
    case Node::Kind::andAll:
    case Node::Kind::orAny:
    case Node::Kind::negate:
    case Node::Kind::matchAll:
        return 0;
    case Node::Kind::text:
        return FindRecord::textParts | (node.pattern && node.pattern->gps ? FindRecord::facts : 0);
    case Node::Kind::date:
        // The capture date is a part of its own, while other dates come with the fixed values.
        return node.key == FindRecord::date ? FindRecord::captureDate : FindRecord::facts;
    case Node::Kind::number:
    case Node::Kind::enumeration:
        return FindRecord::facts;
    }
    return FindRecord::facts;
}

void collect(const Node& node, Needs& needs)
{
    needs.parts |= partOf(node);
    for (const Node& child : node.children)
        collect(child, needs);
}

} // namespace

// A term's own keys replace searchIn entirely, even when the list is empty, which then searches
// nothing. Keys outside 0 to kTextKeyCount - 1 are ignored, which also keeps the shift within
// range.
std::pair<std::uint64_t, bool> searchedKeys(const Node& node, const QList<int>& searchIn)
{
    std::uint64_t searched = 0;
    bool gps = false;
    for (const int key : node.keys ? *node.keys : searchIn) {
        if (key == FindRecord::kGPSKey)
            gps = true;
        else if (key >= 0 && key < FindRecord::kTextKeyCount)
            searched |= std::uint64_t(1) << key;
    }
    return { searched, gps };
}

bool numberHolds(const Node& node, double value)
{
    switch (node.op) {
    case Op::eq:
        return value == node.value;
    case Op::gt:
        return value > node.value;
    case Op::lt:
        return value < node.value;
    case Op::ge:
        return value >= node.value;
    case Op::le:
        return value <= node.value;
    case Op::range:
        // Both ends belong to the range: 3..5 holds for 3 and for 5. Without an upper bound it
        // shrinks to equality with the value.
        return value >= node.value && value <= node.upper.value_or(node.value);
    }
    return false;
}

Needs needs(const Node& node)
{
    Needs found;
    collect(node, found);
    return found;
}

// Three-valued: none means undecided. A leaf is undecided until all the parts it reads are built,
// and groups pass that on only if no other child settles them.
std::optional<bool> decide(const Node& node, const FindRecord& record, const QList<int>& searchIn,
    const FindStop& stop, FindAnswers::Reader* answers)
{
    switch (node.kind) {
    case Node::Kind::andAll:
    case Node::Kind::orAny: {
        // One false child decides an AND, one true child an OR.
        const bool decisive = node.kind == Node::Kind::orAny;
        // Set by an undecided child. The loop still goes on, since a later child may decide: for
        // an AND, undecided then false gives false, but undecided then true stays undecided.
        bool open = false;
        for (const Node& child : node.children) {
            if (stop.stopped())
                return false;
            const std::optional<bool> answer = decide(child, record, searchIn, stop, answers);
            if (!answer)
                open = true;
            else if (*answer == decisive)
                return decisive;
        }
        // With no children an AND is true and an OR false, as in matches().
        return open ? std::nullopt : std::optional(!decisive);
    }
    case Node::Kind::negate: {
        if (node.children.isEmpty())
            return true;
        const std::optional<bool> answer = decide(node.children.front(), record, searchIn, stop, answers);
        // Undecided stays undecided under a NOT; only a known answer is flipped.
        return answer ? std::optional(!*answer) : std::nullopt;
    }
    default: {
        const std::uint8_t part = partOf(node);
        // Every needed bit must be present, not just one: a term reading texts and position waits
        // for both. matchAll needs none and so is answered at once.
        if ((record.parts & part) != part)
            return std::nullopt;
        return matches(node, record, searchIn, stop, answers);
    }
    }
}

bool matches(const Node& node, const FindRecord& record, const QList<int>& searchIn, const FindStop& stop,
    FindAnswers::Reader* answers)
{
    switch (node.kind) {
    case Node::Kind::andAll:
        for (const Node& child : node.children)
            if (stop.stopped() || !matches(child, record, searchIn, stop, answers))
                return false;
        return true;
    case Node::Kind::orAny:
        for (const Node& child : node.children) {
            if (stop.stopped())
                return false;
            if (matches(child, record, searchIn, stop, answers))
                return true;
        }
        return false;
    case Node::Kind::negate:
        // A NOT without a child is true, the same as in decide().
        return node.children.isEmpty() || !matches(node.children.front(), record, searchIn, stop, answers);
    case Node::Kind::matchAll:
        return true;
    case Node::Kind::text:
        return textMatches(node, record, searchIn, stop, answers);
    case Node::Kind::number:
        return numberMatches(node, record);
    case Node::Kind::date:
        return dateMatches(node, record);
    case Node::Kind::enumeration:
        return enumMatches(node, record);
    }
    return false;
}

} // namespace vt::FindQuery
