/*
 * Works out, for each row of a selection, whether it shows and which value its items share. The
 * constructor makes a Walk for each field and fills in what RememberedValues still holds. Open
 * rows go into m_openByInputs, which after the first item get just the items whose inputs differ
 * from the first's, or into m_open, which get every item until they settle. advance() hands the
 * items over and can stop and resume; at the end conclude() builds the rows, stores new values and
 * drops the edits. Before that, row() gives null.
 */
#include "infopane/SelectionValues.h"

#include "capture/GPSFacts.h"
#include "capture/GPSTrust.h"
#include "filestate/FileFacts.h"
#include "infopane/DateBlockMerge.h"
#include "infopane/InfoPaneListTexts.h"
#include "library/ImageAsset.h"
#include "library/ImageLibrary.h"
#include "platform/InParts.h"

namespace vt {
namespace {

// Items taken in between two asks whether to go on.
constexpr qsizetype kItemsPerAsk = 32;
// A large selection's items are compared with the first on several threads, a
// block at a time, once the first items have settled the rows that differ.
constexpr qsizetype kWalkedBeforeComparing = 1024;
// Flags for up to 65536 items are worked out at once. With 100000 items the blocks start at item
// 1024 and, if rows are still open, at item 66560, where 33440 remain.
constexpr qsizetype kComparedAhead = 65536;
constexpr qsizetype kComparedPerThread = 4096;

const QString kNone = QStringLiteral("-");

// An empty text counts as no value, so that an item with an empty field and one without the field
// compare equal and both show the dash.
std::optional<QString> valueOf(const InfoField& field, const ImageAsset& item, const ImageLibrary& library,
    const InfoPaneColumns::Source& columns)
{
    std::optional<QString> v = field.valueWith(columns, item, library);
    if (v && v->isEmpty())
        return std::nullopt;
    return v;
}

// Sizes of zero and below count as unknown. Without metadata the size comes from FileFacts, and
// none there counts as unknown too.
std::optional<qint64> sizeOf(const ImageAsset& item)
{
    const qint64 size = item.metadata() ? item.metadata()->sizeBytes
                                        : FileFacts::shared().facts(item.path()).size.value_or(0);
    if (size <= 0)
        return std::nullopt;
    return size;
}

// The order counts: the same places listed in another order differ. The origin is compared beside
// the names, so equal names of different origin differ as well.
bool samePlaces(const QList<ShownPlace>& a, const QList<ShownPlace>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const ShownPlace& x = a[i];
        const ShownPlace& y = b[i];
        if (x.city != y.city || x.provinceState != y.provinceState || x.countryName != y.countryName
            || x.countryCode != y.countryCode || x.sublocation != y.sublocation || x.origin != y.origin)
            return false;
    }
    return true;
}

// Decides in a fixed order: the stored choice unless it is follow, then the mark in the file, then
// coordinates changed later or set by hand, and last whether the item's key is among the
// untrusted. An item without extended metadata is trusted.
bool trusted(const ImageAsset& item, const QSet<QString>& untrusted)
{
    const ExtendedMetadata* ext = item.extendedMetadata();
    if (!ext)
        return true;
    std::optional<QString> choice;
    if (ext->gpsTrustChoice() && *ext->gpsTrustChoice() != QLatin1String("follow")) {
        choice = *ext->gpsTrustChoice();
    } else if (ext->gpsTrustInFile()) {
        const QString inFile = ext->gpsTrustInFile()->toLower();
        if (inFile == QLatin1String("trust"))
            choice = QStringLiteral("trust");
        else if (inFile == QLatin1String("donttrust"))
            choice = QStringLiteral("dontTrust");
    }
    if (choice)
        return *choice == QLatin1String("trust");
    if (ext->gpsChangedLater().value_or(false) || ext->gpsManual().value_or(false))
        return true;
    // The separator character keeps make and model apart: without it AB with C and A with BC would
    // share a key. Keys in untrusted have to be built the same way, with both parts trimmed.
    QString key;
    if (GPSFacts::gpsAddedLater(*ext))
        key = QStringLiteral("VT.gps-added-later");
    else
        key = ext->make().value_or(QString()).trimmed() + QChar(0x1F)
            + ext->model().value_or(QString()).trimmed();
    return !untrusted.contains(key);
}

// Whether a row shows for the items taken in (SelectionValues::shows).
class Visibility {
public:
    explicit Visibility(const InfoField& field)
        : m_field(field)
    {
    }

    void add(const ImageAsset& item)
    {
        ++m_count;
        // hideIf hides a row when it holds for all items; one item for which it fails keeps the
        // row.
        if (m_field.hideIf && m_allHidden && !m_field.hideIf(item))
            m_allHidden = false;
        if (!limited())
            return;
        // onlyIf is asked just for items outside onlyKinds, so a limited row needs each item to be
        // of a listed kind or to pass onlyIf. Two items of a listed kind and one outside it that
        // passes show the row; if that one fails, the row hides.
        const bool kindOK = m_field.onlyKinds && m_field.onlyKinds->contains(item.mediaKind());
        if (!kindOK) {
            m_allInKinds = false;
            if (m_field.onlyIf && m_allPass && !m_field.onlyIf(item))
                m_allPass = false;
        }
    }

    // Without items a limited row hides and an unlimited one shows. hideIf is looked at first, and
    // so beats the kinds.
    bool result() const
    {
        if (m_field.hideIf && m_count > 0 && m_allHidden)
            return false;
        if (!limited())
            return true;
        if (m_count == 0)
            return false;
        if (m_field.onlyKinds && m_allInKinds)
            return true;
        return m_field.onlyIf && m_allPass;
    }

    // No later item can change the result.
    bool settled() const
    {
        // Before the first item nothing is settled, so a row with a remembered value still meets
        // one item to learn whether it shows.
        if (m_count == 0)
            return false;
        // A limited row can settle as hidden alone: while the items pass, a later one may still
        // break it. A row without limits settles as shown, with the first item that hideIf does
        // not hold for.
        if (limited())
            return !m_allInKinds && (!m_field.onlyIf || !m_allPass);
        return !m_field.hideIf || !m_allHidden;
    }

private:
    bool limited() const { return m_field.onlyKinds || m_field.onlyIf; }

    const InfoField& m_field;
    qsizetype m_count = 0;
    bool m_allHidden = true;
    bool m_allInKinds = true;
    bool m_allPass = true;
};

} // namespace

// One row's part of the walk: whether it shows, and the value its items share.
class SelectionValues::Walk {
public:
    // How a row compares its items, fixed in the constructor by modeOf(). none and noValue need no
    // items for their value, byRawKey and bySize are shorter ways to a text, and the modes from
    // caption to rating share m_common.
    enum class Mode {
        none,
        noValue,
        text,
        byRawKey,
        bySize,
        multi,
        swatch,
        caption,
        textEdit,
        listEdit,
        places,
        rating,
        date
    };

    Walk(const InfoField& field, const EditSnapshot& edits, const ImageLibrary& library,
        const InfoPaneColumns::Source& columns, const QDateTime& now, const QTimeZone& thisComputer)
        : field(field)
        , inputs(usableInputs(field, edits, library))
        , m_columns(columns)
        , m_visibility(field)
        , m_mode(modeOf(field, columns))
    {
        if (m_mode == Mode::byRawKey)
            m_rawKey = *InfoPaneColumns::rawKey(columns, *field.columnID);
        if (m_mode == Mode::date)
            m_date.emplace(field.dateKind, now, thisComputer);
        m_valueSettled = m_mode == Mode::none || m_mode == Mode::noValue;
    }

    // Visibility goes first, so that a row this item hides for good is not asked for its value.
    // m_count goes up last because addValue() tells the first item by a count of zero.
    void add(const ImageAsset& item, const SelectionValues& walk)
    {
        if (!m_visibility.settled())
            m_visibility.add(item);
        if (!m_valueSettled && !hidden())
            addValue(item, walk);
        ++m_count;
    }

    bool settled() const { return m_visibility.settled() && (m_valueSettled || hidden()); }

    // Rows of a list column or of details have texts that may be remembered.
    bool remembers() const
    {
        return field.columnID && (m_mode == Mode::text || m_mode == Mode::byRawKey || m_mode == Mode::bySize);
    }
    // The text stands already: only whether the row shows is worked out.
    void preset(const QString& text)
    {
        m_remembered = text;
        m_valueSettled = true;
    }
    bool isPreset() const { return bool(m_remembered) || m_commonPreset; }

    // Editor rows keep their common value with the revision of the edits they read.
    std::optional<quint64> commonRevision(const RememberedValues::EditRevisions& edits) const
    {
        const bool editor = m_mode == Mode::caption || m_mode == Mode::textEdit || m_mode == Mode::listEdit
            || m_mode == Mode::places || m_mode == Mode::rating;
        // Rows without named inputs, and rows whose edits have no revision, give none and are
        // worked out anew each time.
        return editor && field.inputs ? edits.of(field.inputs->edits) : std::nullopt;
    }
    void presetCommon(const InfoPaneModel::CommonValue& value)
    {
        m_common = value;
        m_mixed = value.mixed;
        m_valueSettled = true;
        m_commonPreset = true;
    }

    Row result(const SelectionValues& walk) const
    {
        Row row;
        row.shown = m_visibility.result();
        // For a hidden row the value may be half worked out, so nothing but shown is filled in.
        if (hidden())
            return row;
        const QList<ImageAsset>& items = walk.m_selected.items;
        switch (m_mode) {
        case Mode::none:
            break;
        case Mode::noValue:
            row.text = QStringLiteral("----------");
            break;
        case Mode::text:
        case Mode::byRawKey:
            row.text = m_remembered ? *m_remembered : m_mixed ? kNone : m_first.value_or(kNone);
            break;
        case Mode::bySize:
            row.text = m_remembered ? *m_remembered : sizeText(items, walk.m_library);
            break;
        case Mode::multi:
            if (!m_mixed)
                row.list = m_list;
            break;
        case Mode::swatch:
            if (!m_mixed)
                row.swatch = m_swatch;
            break;
        case Mode::caption:
        case Mode::textEdit:
        case Mode::listEdit:
        case Mode::places:
        case Mode::rating:
            row.common = m_common;
            break;
        case Mode::date:
            row.date = m_date->result();
            break;
        }
        return row;
    }

    const InfoField& field;
    // What tells the items apart for this row, when that is known for this walk.
    const ValueInputs* const inputs;

private:
    // Gives null when unsaved edits of the row's kind exist: items with equal inputs may then
    // still show different values, so the row has to take every item. For texts and lists, just
    // the edits of the row's own field count.
    static const ValueInputs* usableInputs(
        const InfoField& field, const EditSnapshot& edits, const ImageLibrary& library)
    {
        if (!field.inputs)
            return nullptr;
        using Edits = ValueInputs::Edits;
        auto none = [&](const auto& byField) {
            const auto found = field.editField ? byField.constFind(*field.editField) : byField.constEnd();
            return found == byField.constEnd() || found->isEmpty();
        };
        bool edited = false;
        switch (field.inputs->edits) {
        case Edits::none:
            break;
        case Edits::caption:
            edited = !edits.captions.isEmpty();
            break;
        case Edits::text:
            edited = !none(edits.texts);
            break;
        case Edits::list:
            edited = !none(edits.lists);
            break;
        case Edits::places:
            edited = !edits.places.isEmpty();
            break;
        case Edits::rating:
            edited = !edits.ratings.isEmpty();
            break;
        case Edits::turns:
            // The rows of turns read the library's own.
            edited = !library.editedOrientations->isEmpty();
            break;
        }
        return edited ? nullptr : &*field.inputs;
    }

    static Mode modeOf(const InfoField& field, const InfoPaneColumns::Source& columns)
    {
        switch (field.style) {
        case FieldStyle::scalar:
        case FieldStyle::paragraph:
            if (!field.value)
                return Mode::noValue;
            // Tested before rawKey(), so that the size row compares sizes even when its column has
            // a raw key.
            if (field.columnID == QLatin1String("size"))
                return Mode::bySize;
            if (field.columnID && InfoPaneColumns::rawKey(columns, *field.columnID))
                return Mode::byRawKey;
            return Mode::text;
        case FieldStyle::multi:
            return field.multiValue ? Mode::multi : Mode::none;
        case FieldStyle::swatch:
            return field.swatch ? Mode::swatch : Mode::none;
        case FieldStyle::captionEdit:
            return Mode::caption;
        case FieldStyle::textEdit:
            return field.editField ? Mode::textEdit : Mode::none;
        case FieldStyle::listEdit:
            return field.editField ? Mode::listEdit : Mode::none;
        case FieldStyle::placesEdit:
            return Mode::places;
        case FieldStyle::ratingEdit:
            return Mode::rating;
        case FieldStyle::dateBlock:
            return Mode::date;
        case FieldStyle::note:
            // Shown for a single item only, read from it directly.
            return Mode::none;
        }
        return Mode::none;
    }

    // A row that cannot show any more needs no value.
    bool hidden() const { return m_visibility.settled() && !m_visibility.result(); }

    // One differing item is enough: the row is mixed and takes no further values. m_first stays as
    // it was, and result() passes it over.
    void differ() { m_mixed = m_valueSettled = true; }

    void addValue(const ImageAsset& item, const SelectionValues& walk)
    {
        const ImageLibrary& library = walk.m_library;
        const EditSnapshot& edits = walk.m_edits;
        const bool first = m_count == 0;
        switch (m_mode) {
        case Mode::none:
        case Mode::noValue:
            break;
        case Mode::text:
            if (first)
                m_first = valueOf(field, item, library, m_columns);
            else if (valueOf(field, item, library, m_columns) != m_first)
                differ();
            break;
        case Mode::byRawKey:
            // Items with the first item's raw value show its text without asking.
            if (first) {
                m_key = m_rawKey(item);
                m_first = valueOf(field, item, library, m_columns);
            } else if (m_rawKey(item) != m_key && valueOf(field, item, library, m_columns) != m_first) {
                // Reached when both the raw value and the text differ from the first item's. A
                // different raw value alone is not enough, as two of them can format to the same
                // text.
                differ();
            }
            break;
        case Mode::bySize:
            addSize(item);
            break;
        case Mode::multi: {
            QStringList list = field.multiValue(item, library);
            if (first)
                m_list = std::move(list);
            else if (list != m_list)
                differ();
            break;
        }
        case Mode::swatch: {
            // Two swatches are the same when both are absent or their texts match; nothing else in
            // them is compared.
            const std::optional<InfoSwatch> swatch = field.swatch(item, library);
            if (first)
                m_swatch = swatch;
            else if (bool(swatch) != bool(m_swatch) || (swatch && swatch->text != m_swatch->text))
                differ();
            break;
        }
        case Mode::caption:
            mergeText(edits.caption(item).value_or(QString()), first);
            break;
        case Mode::textEdit:
            mergeText(edits.text(*field.editField, item).value_or(QString()), first);
            break;
        case Mode::listEdit: {
            QStringList list = edits.list(*field.editField, item);
            if (first)
                m_common.list = std::move(list);
            else if (list != m_common.list)
                differCommon();
            break;
        }
        case Mode::places: {
            QList<ShownPlace> places = edits.shown(item);
            if (first)
                m_common.places = std::move(places);
            else if (!samePlaces(places, m_common.places))
                differCommon();
            break;
        }
        case Mode::rating: {
            const std::optional<qint64> rating = edits.rating(item);
            if (first)
                m_common.rating = rating;
            else if (rating != m_common.rating)
                differCommon();
            break;
        }
        case Mode::date:
            if (!m_date->add(item))
                m_valueSettled = true;
            break;
        }
    }

    void mergeText(const QString& text, bool first)
    {
        if (first)
            m_common.text = text;
        else if (text != m_common.text)
            differCommon();
    }

    void differCommon()
    {
        differ();
        // Emptied so that a mixed row carries nothing of the first item's value.
        m_common = InfoPaneModel::CommonValue();
        m_common.mixed = true;
    }

    // The smallest and largest file stand for all: the row shows their text
    // when both give the same one.
    void addSize(const ImageAsset& item)
    {
        const std::optional<qint64> size = sizeOf(item);
        if (!size) {
            m_sizeMissing = true;
        } else {
            if (m_smallest < 0 || *size < m_low) {
                m_smallest = m_count;
                m_low = *size;
            }
            if (m_largest < 0 || *size > m_high) {
                m_largest = m_count;
                m_high = *size;
            }
        }
        // One item without a size beside one with a size already means the dash, so the rest need
        // not be read.
        if (m_sizeMissing && m_smallest >= 0)
            m_valueSettled = true;
    }

    QString sizeText(const QList<ImageAsset>& items, const ImageLibrary& library) const
    {
        if (items.isEmpty())
            return kNone;
        if (m_smallest < 0)
            return valueOf(field, items[0], library, m_columns).value_or(kNone);
        if (m_sizeMissing)
            return kNone;
        const std::optional<QString> a = valueOf(field, items[m_smallest], library, m_columns);
        const std::optional<QString> b = valueOf(field, items[m_largest], library, m_columns);
        if (!a || !b || *a != *b)
            return kNone;
        return *a;
    }

    const InfoPaneColumns::Source& m_columns;
    Visibility m_visibility;
    const Mode m_mode;
    std::optional<QString> m_remembered;
    bool m_commonPreset = false;
    qsizetype m_count = 0;
    bool m_valueSettled = false;
    bool m_mixed = false;
    std::optional<QString> m_first;
    std::function<InfoPaneColumns::RawKey(const ImageAsset&)> m_rawKey;
    InfoPaneColumns::RawKey m_key;
    QStringList m_list;
    std::optional<InfoSwatch> m_swatch;
    InfoPaneModel::CommonValue m_common;
    std::optional<DateBlockMerge> m_date;
    qsizetype m_smallest = -1;
    qsizetype m_largest = -1;
    qint64 m_low = 0;
    qint64 m_high = 0;
    bool m_sizeMissing = false;
};

SelectionValues::SelectionValues(const QList<const InfoField*>& fields, SelectedItems selected,
    EditSnapshot edits, const ImageLibrary& library, const QDateTime& now, const QTimeZone& thisComputer)
    : SelectionValues(fields, std::move(selected), std::move(edits), library, std::nullopt,
        InfoPaneColumns::listTexts(), now, thisComputer)
{
}

SelectionValues::SelectionValues(const QList<const InfoField*>& fields, SelectedItems selected,
    EditSnapshot edits, const ImageLibrary& library, std::optional<Remembering> remembering,
    InfoPaneColumns::Source columns, const QDateTime& now, const QTimeZone& thisComputer)
    : m_selected(std::move(selected))
    , m_edits(std::move(edits))
    , m_library(library)
    , m_remembering(std::move(remembering))
    , m_columns(std::move(columns))
{
    // Has to come before find() and findCommon(): it drops what was kept for another key, which
    // would otherwise be shown for this selection.
    if (m_remembering)
        m_remembering->values.use(m_remembering->key);
    m_walks.reserve(fields.size());
    for (const InfoField* field : fields) {
        // The size before push_back is the walk's own position. conclude() appends the rows in the
        // same order, so the index also finds the row.
        m_index.insert(field->id, qsizetype(m_walks.size()));
        // m_walks owns the walks; m_open and m_openByInputs hold bare pointers, which stay good
        // because each walk has its own allocation.
        m_walks.push_back(std::make_unique<Walk>(*field, m_edits, library, m_columns, now, thisComputer));
        if (m_remembering) {
            Walk& walk = *m_walks.back();
            if (walk.remembers()) {
                if (const QString* text = m_remembering->values.find(field->id))
                    walk.preset(*text);
            } else if (const auto edits = walk.commonRevision(m_remembering->edits)) {
                if (const auto* common = m_remembering->values.findCommon(field->id, *edits))
                    walk.presetCommon(*common);
            }
        }
        m_untrusted.wanted |= field->gpsRow;
        m_flagged.wanted |= field->flagsOnInvalidFix;
    }
    for (const auto& walk : m_walks) {
        if (!walk->settled())
            (walk->inputs ? m_openByInputs : m_open).push_back(walk.get());
    }
    askInputs();
    const bool any = !m_selected.isEmpty();
    // all holds while every item taken so far is untrusted, or has a flagged fix in the case of
    // m_flagged; open tells that a later item could still change that. With no items both are
    // false.
    m_untrusted.all = m_untrusted.open = m_untrusted.wanted && any;
    m_flagged.all = m_flagged.open = m_flagged.wanted && any;
    if (m_untrusted.open)
        m_untrustedModels = GPSTrust::shared().untrusted();
}

SelectionValues::~SelectionValues() = default;

// m_asked joins the inputs of the rows still open, so it can shrink as they settle and later
// comparisons have less to look at. It has to be renewed whenever m_openByInputs changes.
void SelectionValues::askInputs()
{
    m_asked = ValueInputs();
    for (const Walk* walk : m_openByInputs)
        m_asked |= *walk->inputs;
}

void SelectionValues::take(const ImageAsset& item)
{
    // An item whose inputs are the first item's changes neither a row's showing
    // nor its value: the rows that name their inputs are handed only the others.
    auto add = [&](Walk* walk) {
        // As the test given to erase_if, this does the work as well as the choice: it hands the
        // item to the row and has the row dropped once it is settled.
        walk->add(item, *this);
        return walk->settled();
    };
    std::erase_if(m_open, add);
    if (!m_openByInputs.empty()) {
        const qsizetype before = qsizetype(m_openByInputs.size());
        if (m_next == 0) {
            std::erase_if(m_openByInputs, add);
        } else if (sameAsFirst()) {
            // Nothing a row reads differs.
        } else if (const ValueInputs differ = m_asked.differing(m_selected.items.constFirst(), item);
                   !differ.isEmpty()) {
            // meets() is asked first: a row whose inputs do not differ is not given the item and
            // stays open.
            std::erase_if(
                m_openByInputs, [&](Walk* walk) { return differ.meets(*walk->inputs) && add(walk); });
        }
        if (qsizetype(m_openByInputs.size()) != before)
            askInputs();
    }
    // One trusted item is enough to end the question for the whole selection; the same goes for
    // one unflagged fix below.
    if (m_untrusted.open && trusted(item, m_untrustedModels))
        m_untrusted.all = m_untrusted.open = false;
    if (m_flagged.open && !GPSFacts::fixFlagged(item, m_library.gpsFlagIgnoredModels()))
        m_flagged.all = m_flagged.open = false;
}

bool SelectionValues::sameAsFirst()
{
    const QList<ImageAsset>& items = m_selected.items;
    // Used for long lists alone: the selection needs at least 1024 + 2 * 4096 = 9216 items, and
    // its first 1024 are compared one by one in take().
    if (m_next < kWalkedBeforeComparing || items.size() < kWalkedBeforeComparing + 2 * kComparedPerThread)
        return false;
    if (m_next >= m_comparedFrom + qsizetype(m_sameAsFirst.size())) {
        // Compared under what the open rows read now: an item the same in all of
        // it stays the same in what fewer rows read later.
        m_comparedFrom = m_next;
        m_sameAsFirst.assign(std::size_t(std::min(kComparedAhead, items.size() - m_next)), 0);
        const ValueInputs asked = m_asked;
        const ImageAsset& first = items.constFirst();
        inParts(qsizetype(m_sameAsFirst.size()), kComparedPerThread, [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i)
                m_sameAsFirst[std::size_t(i)] = asked.differing(first, items[m_comparedFrom + i]).isEmpty();
        });
    }
    return m_sameAsFirst[std::size_t(m_next - m_comparedFrom)];
}

// True means the rows are ready; false means goOn() asked to stop, and the next call goes on at
// m_next. goOn() is asked after every 32 items but not after the last one: 100 items ask after 32,
// 64 and 96.
bool SelectionValues::advance(const std::function<bool()>& goOn)
{
    if (m_done)
        return true;
    const QList<ImageAsset>& items = m_selected.items;
    while (m_next < items.size()
        && (!m_open.empty() || !m_openByInputs.empty() || m_untrusted.open || m_flagged.open)) {
        // The items lie apart in memory: the next ones are fetched while this one is taken.
        if (m_next + 16 < items.size())
            __builtin_prefetch(items[m_next + 16].valueIdentity());
        // Reading extendedMetadata() touches the item itself, which was prefetched eight steps
        // before; its details are then fetched eight steps ahead.
        if (m_next + 8 < items.size()) {
            if (const ExtendedMetadata* ext = items[m_next + 8].extendedMetadata())
                __builtin_prefetch(ext);
        }
        take(items[m_next]);
        ++m_next;
        if (m_next % kItemsPerAsk == 0 && m_next < items.size() && !goOn())
            return false;
    }
    conclude();
    return true;
}

void SelectionValues::finish()
{
    advance([] { return true; });
}

void SelectionValues::conclude()
{
    m_rows.reserve(qsizetype(m_walks.size()));
    for (const auto& walk : m_walks) {
        m_rows.append(walk->result(*this));
        // The value of a row that cannot show was not worked out.
        if (!m_remembering || walk->isPreset() || !m_rows.last().shown)
            continue;
        // The key goes along so that values worked out for an older key are refused if use() has
        // moved on meanwhile.
        if (walk->remembers())
            m_remembering->values.remember(m_remembering->key, walk->field.id, m_rows.last().text);
        else if (const auto edits = walk->commonRevision(m_remembering->edits))
            m_remembering->values.rememberCommon(
                m_remembering->key, walk->field.id, *edits, m_rows.last().common);
    }
    m_done = true;
    // Not read again; held, it would make the library's next edit copy its whole table.
    m_edits = EditSnapshot();
}

// The field is found by its id. Null for a field not in this walk and before conclude(); the
// pointer leads into m_rows, so it must not outlive this object.
const SelectionValues::Row* SelectionValues::row(const InfoField& field) const
{
    const auto found = m_index.constFind(field.id);
    if (!m_done || found == m_index.constEnd())
        return nullptr;
    return &m_rows[*found];
}

// Built once, on the first call. The pointers lead into what InfoPaneModel::sections() returns, so
// that has to stay in place for the whole run.
const QList<const InfoField*>& SelectionValues::paneFields()
{
    static const QList<const InfoField*> fields = [] {
        QList<const InfoField*> all;
        for (const InfoSection& section : InfoPaneModel::sections())
            for (const InfoBand& band : section.bands)
                for (const InfoField& field : band.fields)
                    all.append(&field);
        return all;
    }();
    return fields;
}

// Applies the same rule as a walk but works out no value, and stops once the items taken in settle
// it.
bool SelectionValues::shows(const InfoField& field, const QList<ImageAsset>& items)
{
    Visibility visibility(field);
    for (const ImageAsset& item : items) {
        if (visibility.settled())
            break;
        visibility.add(item);
    }
    return visibility.result();
}

// Walks one field to the end, without remembered values. finish() makes the rows ready and the
// field is in the index, so row() cannot give null here.
SelectionValues::Row SelectionValues::merged(const InfoField& field, const SelectedItems& selected,
    const EditSnapshot& edits, const ImageLibrary& library)
{
    SelectionValues values({ &field }, selected, edits, library);
    values.finish();
    return *values.row(field);
}

} // namespace vt
