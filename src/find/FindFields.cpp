/*
 * Turns one parsed term of the query language, a field name with an operator and a value, into a
 * search node, or into nothing when the value cannot be read. fieldNode is the way in: it trims
 * the value, splits off an operator written after the colon, and picks the text, number, date or
 * enum reading by looking the field up in the prefix tables. The number and date readings rest on
 * numberValue and period, which also work on each half of a range written with "..". Lookups in
 * the tables are exact, so field names must arrive in lower case.
 */
#include "find/FindFields.h"

#include "find/FindFold.h"
#include "find/FindRecord.h"
#include "find/GPSQuery.h"
#include "platform/FiniteNumber.h"
#include "platform/TextTrim.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace vt::FindQuery {

namespace {

QList<int> keysOf(std::initializer_list<const char*> names)
{
    // The keys keep the order of the names given.
    QList<int> keys;
    for (const char* name : names)
        keys << FindRecord::textKey(QString::fromLatin1(name));
    return keys;
}

bool isYesNo(const QString& folded)
{
    return folded == u"yes" || folded == u"no" || folded == u"true" || folded == u"false";
}

// ASCII digits only, so signs, spaces and other scripts' digits give none. The limit of nine
// digits keeps the result within an int: 999999999 fits, while ten digits could overflow.
std::optional<int> wholeDigits(const QString& text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
    return text.toInt();
}

// The two-character operators must come before their first characters. Were ">" tried first, ">=5"
// would be cut to "=5", which no longer reads as a number.
const QStringList& operatorPrefixes()
{
    static const QStringList prefixes { QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(">"),
        QStringLiteral("<"), QStringLiteral("=") };
    return prefixes;
}

std::optional<Node> numberNode(const QString& field, const QString& operatorText, const QString& value)
{
    // "size" is only another spelling of "filesize". It is replaced before both the record key and
    // the value are worked out, because numberValue accepts units for "filesize" alone.
    const QString key = field == u"size" ? QStringLiteral("filesize") : field;
    const int recordKey = FindRecord::numberKey(key);
    const bool comma = localeDecimalComma();
    const bool equal = operatorText == u":" || operatorText == u"=";
    // A range is read only after ":" or "=". With any other operator the whole value has to read
    // as a single number.
    if (value.contains(QStringLiteral("..")) && equal) {
        const qsizetype at = value.indexOf(QStringLiteral(".."));
        const std::optional<double> a = numberValue(value.left(at), key, comma);
        const std::optional<double> b = numberValue(value.mid(at + 2), key, comma);
        if (!a || !b)
            return std::nullopt;
        // The ends may come in either order: width:2000..1000 gives the range 1000 to 2000.
        return Node::numberOf(recordKey, Op::range, std::min(*a, *b), std::max(*a, *b));
    }
    const std::optional<double> number = numberValue(value, key, comma);
    if (!number)
        return std::nullopt;
    return Node::numberOf(recordKey, op(operatorText), *number);
}

std::optional<Node> dateNode(const QString& field, const QString& operatorText, const QString& value)
{
    // "date" is read on the capture clock, which period takes as UTC, and "modified" in the
    // computer's local time. Both ends of a range use the same clock.
    const PeriodClock clock = field == u"date" ? PeriodClock::capture : PeriodClock::local;
    const int recordKey = FindRecord::dateKey(field);
    const bool equal = operatorText == u":" || operatorText == u"=";
    if (value.contains(QStringLiteral("..")) && equal) {
        const qsizetype at = value.indexOf(QStringLiteral(".."));
        const std::optional<Period> a = period(value.left(at), clock);
        const std::optional<Period> b = period(value.mid(at + 2), clock);
        if (!a || !b)
            return std::nullopt;
        // Each end is itself a whole period, so the range runs from the earlier start to the later
        // end. date:2019-06..2019-08 covers 1 June up to, but not including, 1 September, and so
        // does 2019-08..2019-06.
        return Node::dateOf(recordKey, Op::range, std::min(a->start, b->start), std::max(a->end, b->end));
    }
    const std::optional<Period> whole = period(value, clock);
    if (!whole)
        return std::nullopt;
    // Both ends of the period go into the node whatever the operator, since a date such as 2019-06
    // stands for a whole month and not for one moment.
    return Node::dateOf(recordKey, op(operatorText), whole->start, whole->end);
}

std::optional<Node> enumNode(const QString& field, const QString& value, bool quoted)
{
    // Folding without keeping case makes these values blind to case, accents and full-width
    // letters. That is why matchCase is not passed to this method.
    const QString folded = FindFold::fold(value, false);
    if (field == u"gps") {
        // Yes and no words ask about the field as such and become an enum node. Any other value
        // must be understood by the pattern as a GPS query, or the term gives no node; it then
        // searches the record's GPS text key.
        if (isYesNo(folded))
            return Node::enumOf(field, folded);
        TextPattern pattern(value, false, quoted, true);
        if (!pattern.gps)
            return std::nullopt;
        return Node::textOf(QList<int> { FindRecord::kGPSKey }, std::move(pattern));
    }
    if (field == u"pending")
        return isYesNo(folded) ? std::optional(Node::enumOf(field, folded)) : std::nullopt;
    // The table only decides whether the word is known. The node carries the folded word as typed,
    // not the kind it maps to.
    if (field == u"kind")
        return kindWords().contains(folded) ? std::optional(Node::enumOf(field, folded)) : std::nullopt;
    if (field == u"label") {
        // Labels can be given by number. 0 means "none", and 1 to 9 index the names from zero, so
        // label:3 takes labelNames()[2], "blue". The check against 9 keeps the index inside the
        // list.
        if (const std::optional<int> number = wholeDigits(folded)) {
            if (*number > 9)
                return std::nullopt;
            return Node::enumOf(field, *number == 0 ? QStringLiteral("none") : labelNames()[*number - 1]);
        }
        // Aliases are replaced by the listed name, so "gray" goes into the node as "grey".
        if (const auto alias = labelAliases().constFind(folded); alias != labelAliases().constEnd())
            return Node::enumOf(field, *alias);
        if (folded == u"none" || folded == u"unlabelled" || folded == u"unlabeled"
            || labelNames().contains(folded))
            return Node::enumOf(field, folded);
        return std::nullopt;
    }
    // Orientation words are not checked here: any value that is not empty makes a node.
    if (field == u"orientation")
        return Node::enumOf(field, folded);
    return std::nullopt;
}

} // namespace

const QHash<QString, QList<int>>& textPrefixes()
{
    static const QHash<QString, QList<int>> table = [] {
        QHash<QString, QList<int>> t;
        // Gives every spelling in the first list the same keys. A name put twice would keep only
        // the keys of the later call.
        const auto put = [&t](std::initializer_list<const char*> names, const QList<int>& keys) {
            for (const char* name : names)
                t.insert(QString::fromLatin1(name), keys);
        };
        put({ "name", "filename", "file" }, keysOf({ "name" }));
        put({ "folder", "path" }, keysOf({ "folder" }));
        put({ "title" }, keysOf({ "title" }));
        put({ "description", "caption" }, keysOf({ "description" }));
        put({ "keyword", "keywords" }, keysOf({ "keywords" }));
        put({ "people", "person" }, keysOf({ "people" }));
        // Place fields also search the Location Shown text, so city:Paris can match through either
        // key. The sublocation and countrycode fields further down search their own key alone.
        put({ "city" }, keysOf({ "city", "locationshown" }));
        put({ "state", "province" }, keysOf({ "state", "locationshown" }));
        put({ "country" }, keysOf({ "country", "locationshown" }));
        put({ "location", "place" },
            keysOf({ "city", "state", "country", "sublocation", "countrycode", "locationshown" }));
        put({ "sublocation" }, keysOf({ "sublocation" }));
        put({ "creator" }, keysOf({ "creator" }));
        put({ "credit" }, keysOf({ "credit" }));
        put({ "source" }, keysOf({ "source" }));
        put({ "camera", "make", "model" }, keysOf({ "camera" }));
        put({ "lens" }, keysOf({ "lens" }));
        put({ "headline" }, keysOf({ "headline" }));
        put({ "event" }, keysOf({ "event" }));
        put({ "copyright" }, keysOf({ "copyright" }));
        put({ "artist" }, keysOf({ "artist" }));
        put({ "album" }, keysOf({ "album" }));
        put({ "genre" }, keysOf({ "genre" }));
        put({ "codec" }, keysOf({ "codec" }));
        put({ "comment" }, keysOf({ "comment" }));
        put({ "scene", "scenes" }, keysOf({ "scenes" }));
        put({ "category", "categories" }, keysOf({ "category" }));
        put({ "subject", "subjectcode", "subjectcodes" }, keysOf({ "subjectcode" }));
        put({ "intellectualgenre" }, keysOf({ "intellectualgenre" }));
        put({ "jobtitle" }, keysOf({ "jobtitle" }));
        put({ "contact", "address", "email", "phone", "website", "postalcode" }, keysOf({ "contact" }));
        put({ "rights" }, keysOf({ "rights" }));
        put({ "copyrighturl", "url" }, keysOf({ "copyrighturl" }));
        put({ "jobid", "jobidentifier" }, keysOf({ "jobid" }));
        put({ "instructions" }, keysOf({ "instructions" }));
        put({ "status" }, keysOf({ "status" }));
        put({ "writer", "descriptionwriter" }, keysOf({ "writer" }));
        put({ "countrycode", "isocode" }, keysOf({ "countrycode" }));
        return t;
    }();
    return table;
}

// Every name here is passed to FindRecord::numberKey as it stands, except "size", which numberNode
// renames first.
const QSet<QString>& numberPrefixes()
{
    static const QSet<QString> names { QStringLiteral("width"), QStringLiteral("height"),
        QStringLiteral("pixels"), QStringLiteral("rating"), QStringLiteral("filesize"),
        QStringLiteral("size"), QStringLiteral("duration"), QStringLiteral("lat"), QStringLiteral("lon"),
        QStringLiteral("fps"), QStringLiteral("frames") };
    return names;
}

const QSet<QString>& datePrefixes()
{
    static const QSet<QString> names { QStringLiteral("date"), QStringLiteral("modified") };
    return names;
}

// Each name needs its own branch in enumNode; one without a branch would be a known field whose
// terms never give a node.
const QSet<QString>& enumPrefixes()
{
    static const QSet<QString> names { QStringLiteral("orientation"), QStringLiteral("gps"),
        QStringLiteral("kind"), QStringLiteral("label"), QStringLiteral("pending") };
    return names;
}

// The words to look up must already be folded, as enumNode does, because the keys are in lower
// case.
const QHash<QString, QString>& kindWords()
{
    static const QHash<QString, QString> words = [] {
        QHash<QString, QString> w;
        for (const char* word : { "photo", "photos", "image", "images" })
            w.insert(QString::fromLatin1(word), QStringLiteral("image"));
        for (const char* word : { "video", "videos", "movie", "movies" })
            w.insert(QString::fromLatin1(word), QStringLiteral("video"));
        for (const char* word : { "audio", "music", "sound" })
            w.insert(QString::fromLatin1(word), QStringLiteral("audio"));
        for (const char* word : { "document", "documents", "doc" })
            w.insert(QString::fromLatin1(word), QStringLiteral("document"));
        for (const char* word : { "3d", "model", "models" })
            w.insert(QString::fromLatin1(word), QStringLiteral("model3D"));
        return w;
    }();
    return words;
}

// The order carries meaning: a label's number is its position plus one. Moving a name changes what
// label:1 to label:9 find, and the list must keep nine names for enumNode's index to hold.
const QStringList& labelNames()
{
    static const QStringList names { QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"),
        QStringLiteral("brown"), QStringLiteral("pink"), QStringLiteral("orange"), QStringLiteral("yellow"),
        QStringLiteral("cyan"), QStringLiteral("grey") };
    return names;
}

const QHash<QString, QString>& labelAliases()
{
    static const QHash<QString, QString> aliases { { QStringLiteral("magenta"), QStringLiteral("pink") },
        { QStringLiteral("gray"), QStringLiteral("grey") } };
    return aliases;
}

bool isField(const QString& name)
{
    return textPrefixes().contains(name) || numberPrefixes().contains(name) || datePrefixes().contains(name)
        || enumPrefixes().contains(name);
}

Op op(const QString& text)
{
    if (text == u">")
        return Op::gt;
    if (text == u"<")
        return Op::lt;
    if (text == u">=")
        return Op::ge;
    if (text == u"<=")
        return Op::le;
    // ":" and "=" both end here, as does any text that is not one of the four comparisons.
    return Op::eq;
}

std::optional<Node> fieldNode(
    const QString& field, const QString& operatorText, const QString& rawValue, bool matchCase, bool quoted)
{
    const QString value = TextTrim::spacesAndTabs(rawValue);
    // Tested after trimming, so a value of blanks alone gives no node. The recursive call below
    // comes through here too, which drops "width:>" with nothing after the operator.
    if (value.isEmpty())
        return std::nullopt;
    const bool numeric = numberPrefixes().contains(field);
    const bool dated = datePrefixes().contains(field);
    // Lets an operator follow the colon: rating:>=3 is read again as rating, ">=" and "3". The
    // operator is then no longer ":", so this happens once at most. Text and enum fields skip it,
    // and title:>5 searches for ">5" itself.
    if (operatorText == u":" && (numeric || dated)) {
        for (const QString& prefix : operatorPrefixes())
            if (value.startsWith(prefix))
                return fieldNode(field, prefix, value.mid(prefix.size()), matchCase, quoted);
    }
    if (const auto text = textPrefixes().constFind(field); text != textPrefixes().constEnd()) {
        // Text has no order, so title>cat gives no node; ":" and "=" mean the same here.
        if (operatorText != u":" && operatorText != u"=")
            return std::nullopt;
        return Node::textOf(*text, TextPattern(value, matchCase, quoted, false));
    }
    if (numeric)
        return numberNode(field, operatorText, value);
    if (dated)
        return dateNode(field, operatorText, value);
    if (enumPrefixes().contains(field)) {
        if (operatorText != u":" && operatorText != u"=")
            return std::nullopt;
        return enumNode(field, value, quoted);
    }
    return std::nullopt;
}

std::optional<double> numberValue(const QString& input, const QString& key, bool decimalComma)
{
    QString text = input.trimmed();
    // With a decimal comma, a single comma without a point is the decimal sign: "1,5" becomes 1.5.
    // Otherwise commas count as grouping and are dropped, so "1,000" is 1000.
    if (decimalComma) {
        if (text.count(u',') == 1 && !text.contains(u'.'))
            text.replace(u',', u'.');
    } else {
        text.remove(u',');
    }
    // A number without a unit is returned as it is, so for "filesize" it already counts as
    // megabytes.
    if (const std::optional<double> plain = FiniteNumber::of(text))
        return plain;
    if (key != u"filesize")
        return std::nullopt;
    // Factors turn each unit into megabytes: 1.5GB gives 1500 and 500KB gives 0.5. "B" has to stay
    // behind the two-letter units, since "2MB" also ends in "B" and would leave "2M", which is no
    // number.
    static const QList<QPair<QString, double>> units { { QStringLiteral("TB"), 1000000 },
        { QStringLiteral("GB"), 1000 }, { QStringLiteral("MB"), 1 }, { QStringLiteral("KB"), 0.001 },
        { QStringLiteral("T"), 1000000 }, { QStringLiteral("G"), 1000 }, { QStringLiteral("M"), 1 },
        { QStringLiteral("K"), 0.001 }, { QStringLiteral("B"), 0.000001 } };
    const QString upper = text.toUpper();
    for (const auto& [suffix, factor] : units) {
        if (!upper.endsWith(suffix))
            continue;
        const std::optional<double> number
            = FiniteNumber::of(upper.left(upper.size() - suffix.size()).trimmed());
        // The first suffix that fits decides; when the rest is not a number or is negative, no
        // other unit is tried.
        if (!number || *number < 0)
            return std::nullopt;
        return *number * factor;
    }
    return std::nullopt;
}

std::optional<Period> period(const QString& text, PeriodClock clock)
{
    // Empty pieces are skipped, so a stray or doubled hyphen does no harm: "2019-" reads as the
    // year 2019.
    const QStringList pieces = text.split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.size() > 3)
        return std::nullopt;
    for (const QString& piece : pieces)
        for (const QChar c : piece)
            if (c.unicode() < '0' || c.unicode() > '9')
                return std::nullopt;
    // Exactly four digits are asked for, so toInt below cannot fail or overflow. Months and days
    // may have one digit: "2019-6" is June 2019.
    if (pieces[0].size() != 4)
        return std::nullopt;
    const int year = pieces[0].toInt();
    int month = 1;
    int day = 1;
    if (pieces.size() >= 2) {
        const std::optional<int> m = wholeDigits(pieces[1]);
        if (!m || *m < 1 || *m > 12)
            return std::nullopt;
        month = *m;
    }
    if (pieces.size() == 3) {
        const std::optional<int> d = wholeDigits(pieces[2]);
        // Only days outside 1 to 31 are refused, whatever the month. "2019-02-31" passes and
        // becomes 3 March 2019.
        if (!d || *d < 1 || *d > 31)
            return std::nullopt;
        day = *d;
    }
    // A day past the month's end rolls into the next month, as a calendar's
    // date from its components does.
    const QDate first = QDate(year, month, 1).addDays(day - 1);
    // The first day after the period, which serves as its exclusive end: "2019-12" runs up to 1
    // January 2020.
    QDate next;
    if (pieces.size() == 1)
        next = first.addYears(1);
    else if (pieces.size() == 2)
        next = first.addMonths(1);
    else
        next = first.addDays(1);
    // Catches years the calendar lacks: "0000" passes the digit checks, but QDate has no year 0.
    if (!first.isValid() || !next.isValid())
        return std::nullopt;
    // Each end is turned into a time from its own date rather than by adding 24 hours, so a local
    // day on which the clocks change gets its true length of 23 or 25 hours.
    const auto at = [clock](const QDate& date) {
        return clock == PeriodClock::capture ? QDateTime(date, QTime(0, 0), QTimeZone::utc())
                                             : QDateTime(date, QTime(0, 0), Qt::LocalTime);
    };
    const QDateTime start = at(first);
    const QDateTime end = at(next);
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    return Period { start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch() };
}

} // namespace vt::FindQuery
