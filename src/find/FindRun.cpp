#include "find/FindRun.h"

#include "find/FindMatcher.h"
#include "find/FindPlan.h"
#include "find/FindRecords.h"
#include "find/FindSearchIns.h"
#include "library/ImageLibrary.h"
#include "library/ItemOrder.h"
#include "platform/Log.h"
#include "platform/MainDelivery.h"
#include "platform/WorkPool.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace vt {

namespace {

constexpr qsizetype kItemsPerSlice = 5000;
constexpr int kMaxSlices = 8;

// A debounce in milliseconds, saturated.
std::chrono::milliseconds millis(double seconds)
{
    if (!(seconds > 0))
        return std::chrono::milliseconds(0);
    const double ms = std::ceil(seconds * 1000.0);
    return std::chrono::milliseconds(ms >= 8.64e10 ? qint64(8.64e10) : qint64(ms));
}

// Spaces, tabs and line breaks: the parser trims the same set, so a text of
// line breaks alone ends the find rather than matching every item.
bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

FindRun::FindRun(ImageLibrary& library)
    : m_library(&library)
    , m_kept(std::make_shared<Kept>(library.services))
{
    wait = [this](double seconds, std::function<void()> work) {
        QTimer::singleShot(millis(seconds), this, std::move(work));
    };
    background = [](std::function<void()> work) { WorkPool::start(std::move(work)); };
    read = &FindQuery::parse;
    m_connections << connect(&library, &ImageLibrary::findTextWanted, this, &FindRun::setFindText);
    m_connections << connect(&library, &ImageLibrary::findRunWanted, this, &FindRun::runFind);
    m_connections << connect(&library, &ImageLibrary::findDisplayWanted, this, &FindRun::applyFindDisplay);
    m_connections << connect(&library, &ImageLibrary::findOrSortNoted, this, [](const QString& source) {
        Log::diagnostic(QStringLiteral("VT-FIND ") + source + QStringLiteral(" noted"));
    });
}

FindRun::~FindRun()
{
    // The catalog closes: no run of it is wanted any more.
    m_latest->store(++m_generation);
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
}

void FindRun::prepare()
{
    ImageLibrary* library = m_library;
    if (!library || m_items.isActive())
        return;
    m_items = library->assets.subscribe([this](const ImageLibrary::Items&) { itemsChanged(); },
        Published<ImageLibrary::Items>::Start::skipCurrentValue);
    makeAhead();
}

void FindRun::itemsChanged()
{
    // Not pushed back by later changes: items that keep changing are still
    // made at this pace.
    if (m_aheadMaking) {
        m_aheadAgain = true;
    } else if (!m_aheadWaiting) {
        m_aheadWaiting = true;
        wait(kAheadPaceSeconds, [this] {
            m_aheadWaiting = false;
            makeAhead();
        });
    }
}

void FindRun::makeAhead()
{
    ImageLibrary* library = m_library;
    if (!library)
        return;
    m_aheadMaking = true;
    QPointer<FindRun> self(this);
    background([self, kept = m_kept, items = library->assets.get(), edits = library->editSnapshot(),
                   ratings = library->editedRatings.get()] {
        {
            std::lock_guard lock(kept->lock);
            kept->index.update(items, edits, ratings);
        }
        MainDelivery::post(self, [self] {
            if (!self)
                return;
            self->m_aheadMaking = false;
            if (std::exchange(self->m_aheadAgain, false))
                self->itemsChanged();
        });
    });
}

void FindRun::setFindText(const QString& text)
{
    ImageLibrary* library = m_library;
    if (!library)
        return;
    if (text == library->findText.get() && !text.isEmpty())
        return;
    if (text.isEmpty() && library->findText->isEmpty() && !library->findMatches)
        return;
    library->findText.set(text);
    runFind(false, text.isEmpty() ? 0 : 0.12);
}

void FindRun::runFind(bool stickyFromEdit, double debounceSeconds)
{
    ImageLibrary* library = m_library;
    if (!library)
        return;
    const std::uint64_t generation = ++m_generation;
    m_latest->store(generation);
    if (blank(library->findText.get())) {
        endFind();
        return;
    }
    auto inputs = std::make_shared<Inputs>();
    // Read on the worker: a long query takes a while to read.
    inputs->text = library->findText.get();
    inputs->matchCase = library->findMatchCase.get();
    inputs->keys = FindSearchIns::keys(library->findSearchIn.get());
    inputs->items = library->assets.get();
    inputs->edits = library->editSnapshot();
    inputs->services = library->services;
    inputs->ratings = library->editedRatings.get();
    for (auto it = library->pendingEmbedFields->cbegin(); it != library->pendingEmbedFields->cend(); ++it)
        if (!it.value().isEmpty())
            inputs->pending.insert(it.key());
    if (stickyFromEdit) {
        for (const ImageAsset& item : library->cachedDisplayedAssets())
            if (library->selectedIDs->contains(item.id()))
                inputs->keep.insert(item.id());
    }
    inputs->stickyFromEdit = stickyFromEdit;
    wait(debounceSeconds,
        [this, generation, inputs = std::shared_ptr<const Inputs>(inputs)] { start(generation, inputs); });
}

void FindRun::start(std::uint64_t generation, std::shared_ptr<const Inputs> inputs)
{
    // A newer run replaced this one while it waited.
    if (!m_library || generation != m_generation)
        return;
    QPointer<FindRun> self(this);
    background([self, generation, inputs, read = read, stop = FindStop::of(m_latest, generation),
                   stopped = m_stopped, kept = m_kept] {
        FindQuery::Parsed parsed = read(inputs->text, inputs->matchCase);
        std::optional<QSet<QUuid>> found;
        if (!stop.stopped()) {
            std::lock_guard lock(kept->lock);
            // Brought up to date even by a run no longer wanted: the next one
            // finds it so.
            kept->index.wantHolders();
            kept->index.update(inputs->items, inputs->edits, inputs->ratings);
            found = match(parsed.node, *inputs, kept->index, stop);
        }
        if (!found) {
            ++*stopped;
            return;
        }
        MainDelivery::post(self,
            [self, generation, inputs, hint = std::move(parsed.hint), found = std::move(*found)]() mutable {
                if (self)
                    self->publish(generation, *inputs, std::move(hint), std::move(found));
            });
    });
}

std::optional<QSet<QUuid>> FindRun::match(
    const FindQuery::Node& query, const Inputs& inputs, const FindStop& stop)
{
    FindIndex index(inputs.services);
    index.wantHolders();
    index.update(inputs.items, inputs.edits, inputs.ratings);
    return match(query, inputs, index, stop);
}

std::optional<QSet<QUuid>> FindRun::match(
    const FindQuery::Node& query, const Inputs& inputs, const FindIndex& index, const FindStop& stop)
{
    return matchWith(query, inputs, index, stop, true);
}

std::optional<QSet<QUuid>> FindRun::scan(
    const FindQuery::Node& query, const Inputs& inputs, const FindIndex& index, const FindStop& stop)
{
    return matchWith(query, inputs, index, stop, false);
}

std::optional<QSet<QUuid>> FindRun::matchWith(const FindQuery::Node& query, const Inputs& inputs,
    const FindIndex& index, const FindStop& stop, bool planned)
{
    Q_ASSERT(index.size() == inputs.items.size());
    // Records are made and matched in slices on threads of their own; each
    // slice reads its own copy of the tree, expressions included.
    const qsizetype count = inputs.items.size();
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    const int slices = int(std::clamp<qsizetype>(count / kItemsPerSlice, 1, std::min(hardware, kMaxSlices)));
    std::vector<FindQuery::Node> copies;
    for (int other = 1; other < slices; ++other)
        copies.push_back(FindQuery::ownCopy(query));
    std::vector<const FindQuery::Node*> trees { &query };
    for (const FindQuery::Node& copy : copies)
        trees.push_back(&copy);
    FindQuery::FindAnswers answers(query, index.texts());
    std::vector<std::unique_ptr<FindQuery::FindAnswers::Reader>> readers;
    std::vector<FindQuery::FindAnswers::Reader*> readerOf;
    for (const FindQuery::Node* tree : trees) {
        readers.push_back(std::make_unique<FindQuery::FindAnswers::Reader>(answers, *tree));
        readerOf.push_back(readers.back().get());
    }
    // The entries the index says may match; the others are not walked, and
    // when they are exactly the matches, none is.
    std::optional<FindQuery::FindPlan::Kept> kept;
    if (planned) {
        kept = FindQuery::FindPlan::entries(trees, readerOf, inputs.keys, index, stop);
        if (stop.stopped())
            return std::nullopt;
    }
    std::vector<QSet<QUuid>> found(static_cast<std::size_t>(slices));
    // A record is given its parts one by one, the cheap ones first, and only
    // as far as the query needs to decide: most items fail on one part alone.
    // The capture date and the texts come from the index; the fixed values
    // and numbers, read from the item itself, come last.
    const FindQuery::Needs needs = FindQuery::needs(query);
    const auto slice = [&](int sliceIndex) {
        const FindQuery::Node& node = *trees[std::size_t(sliceIndex)];
        FindQuery::FindAnswers::Reader& reader = *readerOf[std::size_t(sliceIndex)];
        const qsizetype from = count * sliceIndex / slices;
        const qsizetype to = count * (sliceIndex + 1) / slices;
        std::uint64_t walked = 0;
        for (qsizetype i = from; i < to; ++i) {
            if (kept && !(kept->entries[std::size_t(i) / 64] >> (i % 64) & 1)) {
                // Whole words of entries left out are passed over at once.
                if (!kept->entries[std::size_t(i) / 64])
                    i |= 63;
                continue;
            }
            if (stop.stopped())
                break;
            const ImageAsset& item = inputs.items[i];
            if (kept && kept->exact) {
                found[std::size_t(sliceIndex)].insert(item.id());
                continue;
            }
            ++walked;
            FindRecord record;
            record.parts = 0;
            std::optional<bool> answer;
            if (!needs.parts)
                answer = FindQuery::decide(node, record, inputs.keys, stop, &reader);
            for (const FindRecord::Part part :
                { FindRecord::captureDate, FindRecord::textParts, FindRecord::facts }) {
                if (answer || !(needs.parts & part))
                    continue;
                if (part == FindRecord::facts)
                    FindRecords::addPart(record, part,
                        { item, inputs.edits, inputs.ratings, inputs.pending.contains(item.id()) });
                else
                    index.fill(record, i, part);
                answer = FindQuery::decide(node, record, inputs.keys, stop, &reader);
            }
            if (answer.value_or(false))
                found[std::size_t(sliceIndex)].insert(item.id());
        }
        index.noteWalked(walked);
    };
    std::vector<std::thread> threads;
    for (int other = 1; other < slices; ++other)
        threads.emplace_back(slice, other);
    slice(0);
    for (std::thread& thread : threads)
        thread.join();
    if (stop.stopped())
        return std::nullopt;
    qsizetype total = 0;
    for (const QSet<QUuid>& some : found)
        total += some.size();
    QSet<QUuid> all = std::move(found.front());
    all.reserve(total);
    for (std::size_t i = 1; i < found.size(); ++i)
        all.unite(found[i]);
    return all;
}

void FindRun::publish(
    std::uint64_t generation, const Inputs& inputs, std::optional<QString> hint, QSet<QUuid> matches)
{
    ImageLibrary* library = m_library;
    if (!library || generation != m_generation)
        return;
    ++m_published;
    library->findHint.set(hint);
    library->findMatches = matches;
    if (inputs.stickyFromEdit)
        library->findKeep = (inputs.keep - matches) | (library->selectedIDs.get() & library->findKeep);
    else
        library->findKeep.clear();
    applyFindDisplay();
}

void FindRun::applyFindDisplay()
{
    ImageLibrary* library = m_library;
    if (!library)
        return;
    const QList<QUuid> before = ItemOrder::idsOf(library->cachedDisplayedAssets());
    library->recomputeDisplayed();
    if (ItemOrder::idsOf(library->cachedDisplayedAssets()) == before)
        return;
    library->filterRevision.set(library->filterRevision + 1);
    library->pruneSelectionToVisible();
}

void FindRun::endFind()
{
    ImageLibrary* library = m_library;
    library->findHint.set(std::nullopt);
    const bool wasActive = library->findMatches.has_value();
    library->findMatches.reset();
    library->findKeep.clear();
    if (!wasActive)
        return;
    library->recomputeDisplayed();
    library->filterRevision.set(library->filterRevision + 1);
    library->pruneSelectionToVisible();
    library->keepSelectionInView();
}

} // namespace vt
