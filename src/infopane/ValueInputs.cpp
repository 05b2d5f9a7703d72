/*
 * Keeps the inputs a row is worked out from as bit masks, and narrows such a set down to those in
 * which two items differ. Sets are built field by field, joined with |=, and then put to
 * differing(), which compares the item facts first and the extended fields after them, each
 * through the same() overload for its type. Where two items cannot be compared, they count as
 * different: a needless difference costs one more formatting, while a false match would pass off
 * the first item's value as another's.
 */
#include "infopane/ValueInputs.h"

#include "library/ImageAsset.h"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace vt {
namespace {

// Exact equality: a text compared by its characters (not under canonical
// equivalence, which may show other characters), a real by its bits (0 and -0
// show differently).
bool same(const QString& a, const QString& b)
{
    return a == b;
}
bool same(qint64 a, qint64 b)
{
    return a == b;
}
bool same(bool a, bool b)
{
    return a == b;
}
bool same(double a, double b)
{
    // Comparing bits also makes a NaN match another with the same bits, where == would call them
    // different.
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}
bool same(const PlistDate& a, const PlistDate& b)
{
    return same(a.secondsSince2001, b.secondsSince2001);
}
bool same(const QStringList& a, const QStringList& b)
{
    return a == b;
}
bool same(const QMap<QString, QString>& a, const QMap<QString, QString>& b)
{
    return a == b;
}
bool same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    // Two absent texts match; an absent text and an empty one do not.
    return a ? b && same(*a, *b) : !b;
}
bool same(const ShownPlace& a, const ShownPlace& b)
{
    for (const ShownPlace::Part& part : ShownPlace::parts()) {
        if (!same(a.*part.key, b.*part.key))
            return false;
    }
    return a.origin == b.origin;
}
bool same(const QList<ShownPlace>& a, const QList<ShownPlace>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i]))
            return false;
    }
    return true;
}

bool sameField(const ExtendedMetadata& a, const ExtendedMetadata& b, ExtendedField field)
{
    bool equal = true;
    // Turns the run-time field into a compile-time constant, which find<F>() needs to return the
    // field's own type and so to choose the same() overload.
    ExtendedMetadata::withField(field, [&](auto constant) {
        constexpr ExtendedField F = decltype(constant)::value;
        const auto* x = a.find<F>();
        const auto* y = b.find<F>();
        equal = x ? y && same(*x, *y) : !y;
    });
    return equal;
}

quint32 differingFacts(const ImageAsset& a, const ImageAsset& b, quint32 asked)
{
    using F = ValueInputs::Fact;
    quint32 differ = 0;
    const std::optional<AssetMetadata>& x = a.metadata();
    const std::optional<AssetMetadata>& y = b.metadata();
    if (asked & F::kind && a.mediaKind() != b.mediaKind())
        differ |= F::kind;
    if (asked & F::extension && !same(a.fileExtension(), b.fileExtension()))
        differ |= F::extension;
    if (asked & F::label && a.label() != b.label())
        differ |= F::label;
    const quint32 ofRecord = F::type | F::contentType | F::pixelSize | F::sizeBytes | F::annotationsSize;
    if (!(asked & ofRecord))
        return differ;
    // Holds even when both items lack a record: asked for kind and sizeBytes (1 | 32), two such
    // items of equal kind give 32.
    if (!x || !y) {
        // Without a record some values come from elsewhere (the file facts).
        return differ | (asked & ofRecord);
    }
    if (asked & F::type && !same(x->typeDescription, y->typeDescription))
        differ |= F::type;
    if (asked & F::contentType && !same(x->contentTypeID, y->contentTypeID))
        differ |= F::contentType;
    if (asked & F::pixelSize && (x->pixelWidth != y->pixelWidth || x->pixelHeight != y->pixelHeight))
        differ |= F::pixelSize;
    if (asked & F::sizeBytes && x->sizeBytes != y->sizeBytes)
        differ |= F::sizeBytes;
    if (asked & F::annotationsSize && x->xmpPacketBytes != y->xmpPacketBytes)
        differ |= F::annotationsSize;
    return differ;
}

} // namespace

ValueInputs ValueInputs::of(std::initializer_list<ExtendedField> fields, quint32 facts, Edits edits)
{
    ValueInputs inputs;
    for (const ExtendedField field : fields)
        inputs.add(field);
    inputs.facts = facts;
    inputs.edits = edits;
    return inputs;
}

ValueInputs& ValueInputs::add(ExtendedField field)
{
    // The upper bits choose the word and the lower six the bit, so field number 70 lands in word
    // 1, bit 6. Two words have room for numbers 0 to 127 only.
    fields[int(field) >> 6] |= quint64(1) << (int(field) & 63);
    return *this;
}

ValueInputs& ValueInputs::whetherPresent(std::initializer_list<ExtendedField> list)
{
    for (const ExtendedField field : list)
        presence[int(field) >> 6] |= quint64(1) << (int(field) & 63);
    return *this;
}

ValueInputs& ValueInputs::readWhilePresent(ExtendedField field, ExtendedField guard)
{
    add(field);
    guards.push_back({ field, guard });
    return *this;
}

bool ValueInputs::reads(ExtendedField field, const ExtendedMetadata& record) const
{
    if (!has(field))
        return false;
    for (const Guard& guard : guards) {
        if (guard.field == field)
            return record.has(guard.whilePresent);
    }
    return true;
}

ValueInputs& ValueInputs::operator|=(const ValueInputs& other)
{
    // Guards are settled before the masks are merged, because has() must still answer for each set
    // alone. A field guarded here but read freely by the other set loses its guard, as its value
    // now matters even while the guard field is empty.
    std::vector<Guard> kept;
    for (const Guard& guard : guards) {
        const bool alike = std::find(other.guards.begin(), other.guards.end(), guard) != other.guards.end();
        if (alike || !other.has(guard.field))
            kept.push_back(guard);
    }
    for (const Guard& guard : other.guards) {
        if (!has(guard.field))
            kept.push_back(guard);
    }
    guards = std::move(kept);
    for (int word = 0; word < 2; ++word) {
        fields[word] |= other.fields[word];
        presence[word] |= other.presence[word];
    }
    facts |= other.facts;
    return *this;
}

ValueInputs ValueInputs::differing(const ImageAsset& a, const ImageAsset& b) const
{
    ValueInputs differ;
    differ.facts = facts ? differingFacts(a, b, facts) : 0;
    if (!fields[0] && !fields[1] && !presence[0] && !presence[1])
        return differ;
    const ExtendedMetadata* x = a.extendedMetadata();
    const ExtendedMetadata* y = b.extendedMetadata();
    // Also covers two items that both have no extended metadata.
    if (x == y)
        return differ;
    if (!x || !y) {
        differ.fields = fields;
        differ.presence = presence;
        return differ;
    }
    // Works on a copy, so the set itself stays as asked. A guarded field is dropped only when
    // neither item holds the guard; with one holding it, that item's value is still read.
    std::array<quint64, 2> asked = fields;
    for (const Guard& guard : guards) {
        if (!x->has(guard.whilePresent) && !y->has(guard.whilePresent))
            asked[int(guard.field) >> 6] &= ~(quint64(1) << (int(guard.field) & 63));
    }
    for (int word = 0; word < 2; ++word) {
        // Visits the set bits only: countr_zero finds the lowest and bits & (bits - 1) clears it.
        // In word 1, bits 0b1010 give fields 65 and 67.
        for (quint64 bits = asked[word]; bits; bits &= bits - 1) {
            const ExtendedField field = ExtendedField(word * 64 + std::countr_zero(bits));
            // Absent from both: the same.
            if ((x->has(field) || y->has(field)) && !sameField(*x, *y, field))
                differ.add(field);
        }
        for (quint64 bits = presence[word]; bits; bits &= bits - 1) {
            const int i = word * 64 + std::countr_zero(bits);
            if (x->has(ExtendedField(i)) != y->has(ExtendedField(i)))
                differ.presence[word] |= quint64(1) << (i & 63);
        }
    }
    return differ;
}

} // namespace vt
