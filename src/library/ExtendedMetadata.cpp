/*
 * Stores many optional fields sparsely: a 128-bit mask says which are held, and one
 * reference-counted malloc block packs their values in field order. The mask also defines the
 * block's layout, so the two must change together. A setter reaches put, which uses detach to
 * overwrite a present field or open to insert an absent one; an absent value or empty list goes to
 * remove. None of these three alters a block that has other owners. Copying, destruction, equality
 * and hashing walk the mask and take type-specific functions from one table.
 */
#include "library/ExtendedMetadata.h"

#include "platform/RecordCompare.h"

#include <QHash>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vt {

// The mask has two 64-bit words, so the list may not pass 128 fields. A change in its length stops
// the build here until this number follows.
static_assert(ExtendedMetadata::fieldCount == 116);

std::optional<ExtendedField> ExtendedMetadata::fieldNamed(QStringView key)
{
    // Built on the first call, which the language makes thread-safe, and then reused. Lookup is by
    // exact, case-sensitive name.
    static const QHash<QString, ExtendedField> fields = [] {
        QHash<QString, ExtendedField> table;
#define VT_NAME_FIELD(type, name) table.insert(QStringLiteral(#name), ExtendedField::name);
        VT_EXTENDED_METADATA_FIELDS(VT_NAME_FIELD)
#undef VT_NAME_FIELD
        return table;
    }();
    const auto found = fields.constFind(key.toString());
    if (found == fields.cend())
        return std::nullopt;
    return *found;
}

const char* ExtendedMetadata::keyOf(ExtendedField field)
{
    const char* key = "";
    // The lambda receives the field as a type, so the right ExtendedFieldInfo is picked at compile
    // time although field is known only at run time.
    withField(field, [&](auto f) { key = ExtendedFieldInfo<decltype(f)::value>::key; });
    return key;
}

// The setter list names every field once, in field order.
static_assert([] {
    int i = 0;
    bool inOrder = true;
// A swapped, repeated or skipped name no longer matches its running index. Names missing at the
// very end would still pass that, so the count is compared too.
#define VT_SETTER_ORDER(name, setter) inOrder = inOrder && int(ExtendedField::name) == i++;
    VT_EXTENDED_METADATA_SETTERS(VT_SETTER_ORDER)
#undef VT_SETTER_ORDER
    return inOrder && i == ExtendedMetadata::fieldCount;
}());

using namespace ExtendedFieldTypes;

namespace {

// What the block does with a held value of each field, without knowing its type.
struct ValueOps {
    // Constructs into raw storage, so the target must not already hold a live value.
    void (*copy)(void* to, const void* from);
    void (*destroy)(void* value);
    bool (*equal)(const void* a, const void* b);
    std::size_t (*hash)(std::size_t seed, const void* value);
};

template <class T> const T& held(const void* value)
{
    return *std::launder(static_cast<const T*>(value));
}

template <class T> constexpr ValueOps opsFor()
{
    // The block moves its values with memmove and realloc, as Qt's own containers do.
    static_assert(QTypeInfo<T>::isRelocatable);
    return ValueOps {
        [](void* to, const void* from) { new (to) T(held<T>(from)); },
        [](void* value) { std::launder(static_cast<T*>(value))->~T(); },
        [](const void* a, const void* b) { return RecordCompare::equal(held<T>(a), held<T>(b)); },
        [](std::size_t seed, const void* value) { return RecordCompare::hash(seed, held<T>(value)); },
    };
}

// Indexed by int(ExtendedField); table and enum expand the same list, so their positions agree.
constexpr ValueOps valueOps[] = {
#define VT_FIELD_OPS(type, name) opsFor<Held<type>::Type>(),
    VT_EXTENDED_METADATA_FIELDS(VT_FIELD_OPS)
#undef VT_FIELD_OPS
};

// Calls f(field, firstSlot) for every present field, in field order.
template <class Visit> void eachPresent(const std::array<quint64, 2>& present, Visit&& f)
{
    // The mask must describe the very block being walked, since slots are derived from it alone.
    // With just make and iso held, f gets (0, 0) and then (3, 3), because the text before iso
    // takes three slots.
    int slot = 0;
    for (int word = 0; word < 2; ++word) {
        for (quint64 bits = present[word]; bits; bits &= bits - 1) {
            const int field = word * 64 + std::countr_zero(bits);
            f(field, slot);
            slot += (wideFields[word] >> (field & 63)) & 1 ? 3 : 1;
        }
    }
}

} // namespace

ExtendedMetadata::ExtendedMetadata(const ExtendedMetadata& other) noexcept
    : m_present(other.m_present)
    , m_block(other.m_block)
{
    // Relaxed order is enough, as other already owns a reference and keeps the block alive
    // meanwhile.
    if (m_block)
        m_block->references.fetch_add(1, std::memory_order_relaxed);
}

// Mask and block are emptied together; a bit left set without a block would make find compute an
// address from null.
ExtendedMetadata::ExtendedMetadata(ExtendedMetadata&& other) noexcept
    : m_present(std::exchange(other.m_present, {}))
    , m_block(std::exchange(other.m_block, nullptr))
{
}

ExtendedMetadata& ExtendedMetadata::operator=(const ExtendedMetadata& other) noexcept
{
    // Taking the new reference first makes self-assignment harmless; the old values leave with the
    // temporary.
    ExtendedMetadata copy(other);
    return *this = std::move(copy);
}

ExtendedMetadata& ExtendedMetadata::operator=(ExtendedMetadata&& other) noexcept
{
    std::swap(m_present, other.m_present);
    std::swap(m_block, other.m_block);
    return *this;
}

ExtendedMetadata::~ExtendedMetadata()
{
    // fetch_sub returns the count before the decrement, so 1 means the last owner. Acquire and
    // release make the other owners' use of the values finish before they are destroyed.
    if (!m_block || m_block->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    quint64* values = slots();
    eachPresent(m_present, [&](int field, int slot) { valueOps[field].destroy(values + slot); });
    std::free(m_block);
}

ExtendedMetadata::Block* ExtendedMetadata::allocateBlock(quint32 slotCount)
{
    // The 8-byte header takes the room of one slot, hence the extra 1. The slots stay
    // unconstructed, and the caller owns the single reference.
    void* memory = std::malloc(sizeof(quint64) * (1 + slotCount));
    if (!memory)
        throw std::bad_alloc();
    return new (memory) Block { { 1 }, slotCount };
}

void ExtendedMetadata::detach()
{
    // The block must not be null here; put calls this only for a present field.
    if (m_block->references.load(std::memory_order_acquire) == 1)
        return;
    Block* own = allocateBlock(m_block->slotCount);
    quint64* to = reinterpret_cast<quint64*>(own + 1);
    const quint64* from = slots();
    eachPresent(m_present, [&](int field, int slot) { valueOps[field].copy(to + slot, from + slot); });
    // The temporary takes over the old block with its mask. Its destructor drops this record's
    // reference, and destroys the values if the other owners have let go in the meantime.
    ExtendedMetadata shared;
    shared.m_present = m_present;
    shared.m_block = std::exchange(m_block, own);
}

// Field i must be absent. On return its bit is set but its slot is still raw, so the caller must
// construct there without failing; put asserts a non-throwing move for this.
void* ExtendedMetadata::open(int i)
{
    const int at = slotOffset(i);
    const int width = slotWidth(i);
    const quint32 count = m_block ? m_block->slotCount : 0;
    if (m_block && m_block->references.load(std::memory_order_acquire) == 1) {
        // A failed realloc leaves the old block valid, so throwing here leaves the record as it
        // was.
        void* grown = std::realloc(m_block, sizeof(quint64) * (1 + count + width));
        if (!grown)
            throw std::bad_alloc();
        m_block = new (grown) Block { { 1 }, count + width };
        quint64* values = slots();
        // With make and iso held (4 slots), opening model gives at 3 and width 3: the one slot of
        // iso moves from 3 to 6.
        std::memmove(values + at + width, values + at, sizeof(quint64) * (count - at));
    } else {
        Block* own = allocateBlock(count + width);
        if (m_block) {
            quint64* to = reinterpret_cast<quint64*>(own + 1);
            const quint64* from = slots();
            eachPresent(m_present, [&](int field, int slot) {
                valueOps[field].copy(to + slot + (field > i ? width : 0), from + slot);
            });
            // Bit i is not set yet, so the mask still fits the old block that is released here.
            ExtendedMetadata shared;
            shared.m_present = m_present;
            shared.m_block = m_block;
        }
        m_block = own;
    }
    m_present[i >> 6] |= quint64(1) << (i & 63);
    return slots() + at;
}

void ExtendedMetadata::remove(int i)
{
    if (!has(ExtendedField(i)))
        return;
    const int at = slotOffset(i);
    const int width = slotWidth(i);
    const quint32 count = m_block->slotCount - width;
    // The old block is still laid out by the old mask, which is needed to walk, copy or destroy
    // its values.
    const std::array<quint64, 2> wasPresent = m_present;
    m_present[i >> 6] &= ~(quint64(1) << (i & 63));
    // An empty record has no block, so the whole block is handed to a temporary that releases it.
    if (count == 0) {
        ExtendedMetadata last;
        last.m_present = wasPresent;
        last.m_block = std::exchange(m_block, nullptr);
        return;
    }
    if (m_block->references.load(std::memory_order_acquire) == 1) {
        quint64* values = slots();
        valueOps[i].destroy(values + at);
        // The value must be destroyed before the slots after it slide over its bytes.
        std::memmove(values + at, values + at + width, sizeof(quint64) * (count - at));
        // Shrinking in place is allowed to fail; the larger block then stays.
        void* shrunk = std::realloc(m_block, sizeof(quint64) * (1 + count));
        m_block = new (shrunk ? shrunk : m_block) Block { { 1 }, count };
    } else {
        Block* own = allocateBlock(count);
        quint64* to = reinterpret_cast<quint64*>(own + 1);
        const quint64* from = slots();
        eachPresent(wasPresent, [&](int field, int slot) {
            if (field != i)
                valueOps[field].copy(to + slot - (field > i ? width : 0), from + slot);
        });
        ExtendedMetadata shared;
        shared.m_present = wasPresent;
        shared.m_block = std::exchange(m_block, own);
    }
}

std::size_t ExtendedMetadata::heapBytes() const
{
    // A shared block is counted in full by each record holding it. With make and iso held this
    // gives 8 + 8 * 4 = 40 bytes.
    return m_block ? sizeof(Block) + sizeof(quint64) * m_block->slotCount : 0;
}

bool ExtendedMetadata::operator==(const ExtendedMetadata& other) const
{
    if (m_present != other.m_present)
        return false;
    // Past this point equal masks mean equal layouts, so one slot number serves both blocks.
    if (m_block == other.m_block)
        return true;
    const quint64* mine = slots();
    const quint64* theirs = other.slots();
    bool same = true;
    eachPresent(m_present,
        [&](int field, int slot) { same = same && valueOps[field].equal(mine + slot, theirs + slot); });
    return same;
}

std::size_t qHash(const ExtendedMetadata& record, std::size_t seed)
{
    // The mask is hashed too, so the same text held in two different fields feeds different input.
    seed = RecordCompare::combine(seed, std::size_t(record.m_present[0]));
    seed = RecordCompare::combine(seed, std::size_t(record.m_present[1]));
    const quint64* values = record.slots();
    eachPresent(
        record.m_present, [&](int field, int slot) { seed = valueOps[field].hash(seed, values + slot); });
    return seed;
}

PlistValue ExtendedMetadata::toPlist() const
{
    Coding::RecordWriter writer;
// An absent list has no held value to write, so an empty one is made for it; an absent optional
// writes nothing.
#define VT_WRITE_FIELD(type, name)                                                                           \
    if (const auto* value = find<ExtendedField::name>())                                                     \
        writer.field(QStringLiteral(#name), *value);                                                         \
    else if constexpr (!Held<type>::optional)                                                                \
        writer.field(QStringLiteral(#name), Held<type>::Type());
    VT_EXTENDED_METADATA_FIELDS(VT_WRITE_FIELD)
#undef VT_WRITE_FIELD
    return writer.result();
}

Decoded<ExtendedMetadata> ExtendedMetadata::fromPlist(const PlistValue& stored)
{
    Coding::RecordReader reader(stored, "ExtendedMetadata");
    ExtendedMetadata record;
// Fields are set in ascending order on a record with no other owner, so each new value is appended
// and no slots have to move.
#define VT_READ_FIELD(type, name)                                                                            \
    {                                                                                                        \
        type value {};                                                                                       \
        reader.field(QStringLiteral(#name), value);                                                          \
        record.set<ExtendedField::name>(std::move(value));                                                   \
    }
    VT_EXTENDED_METADATA_FIELDS(VT_READ_FIELD)
#undef VT_READ_FIELD
    return reader.finish(std::move(record));
}

} // namespace vt
