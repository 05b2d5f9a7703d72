/*
 * Turns the library's progress values into the status bar's words, the life of its progress slot
 * and the places of its pieces. StatusBarState::of copies the values once, and the phase, progress
 * and layout decisions work from such copies, so one evaluation sees one state. Where several jobs
 * run together, the order of the tests decides which one is named. StatusSlot alone keeps state
 * between evaluations: update must be fed each new snapshot, and it calls back through `changed`
 * when a delayed hide has run.
 */
#include "content/StatusBarModel.h"

#include "library/ImageLibrary.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace vt {

namespace {

// The literals hold characters such as "…" and "▸", so they must be decoded as UTF-8; Latin-1
// would garble them.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QString formatted(qint64 number)
{
    return QLocale().toString(number);
}

QString pair(qint64 done, qint64 total)
{
    return formatted(done) + QLatin1Char('/') + formatted(total);
}

// A transient message takes precedence over the sharpening message, which comes back once the
// transient one is gone if sharpening still runs.
bool sharpeningMessageShown(const StatusBarState& state)
{
    return state.sharpen.has_value() && !state.transientShown;
}

} // namespace

StatusBarState StatusBarState::of(const ImageLibrary& library)
{
    StatusBarState state;
    state.isScanning = library.isScanning.get();
    state.addFound = library.addFound.get();
    const ThumbnailProgress& pictures = *library.thumbnailProgress;
    state.loading = pictures.loading.get();
    state.done = pictures.done.get();
    state.total = pictures.total.get();
    // The kind is optional in the library; without one, the snapshot falls back to the first
    // wording of previewSection's choices only if loading has index 0 there.
    state.kind = pictures.kind.get().value_or(PreviewKind::loading);
    state.addStage = library.addStage.get();
    state.details = library.detailsProgress.get();
    state.sharpen = library.sharpenProgress.get();
    state.stopping = library.stopping.get();
    state.embed = library.embedProgress.get();
    state.rebuild = library.rebuildProgress.get();
    state.finished = library.finishedCount.get();
    state.drop = library.dropProgress.get();
    state.transientShown = library.transientStatus->has_value();
    state.saving = pictures.saving.get();
    return state;
}

// Embed, rebuild, drop and sharpening do not count here, so the centred message and the finished
// count are not held back by them as they are by an add.
bool StatusBarState::busy() const
{
    return isScanning || loading || addStage != AddStage::none || details.has_value();
}

// This is stoppable() plus the finished count: a finished count still needs the slot but leaves
// nothing to stop. A new kind of job must be added here, to the stoppable tests and to `others` in
// StatusSlot::update.
bool StatusBarState::job() const
{
    return isScanning || loading || addStage != AddStage::none || details || embed || rebuild || drop
        || finished || sharpen;
}

bool StatusBarState::addWorkRunning() const
{
    return isScanning || loading || details || sharpen || addStage != AddStage::none;
}

bool StatusBarState::stoppable() const
{
    return embed || rebuild || drop || addWorkRunning();
}

namespace StatusBarWords {

// phase() picks from this list by index, so the order of the names is part of its contract.
const QStringList& phaseNames()
{
    static const QStringList names { s("Finding files…"), s("Making previews…"), s("Reading details…") };
    return names;
}

std::optional<Phase> phase(const StatusBarState& state)
{
    // Finding gives way as soon as pictures are being made, unless the scan itself still runs;
    // then the found count stays in front.
    if (state.isScanning || (state.addStage == AddStage::finding && !state.loading))
        return Phase { phaseNames()[0], formatted(state.addFound) + s(" found") };
    if (state.loading && state.total > 0)
        return Phase { phaseNames()[1], pair(state.done, state.total) };
    if (state.details)
        return Phase { phaseNames()[2], pair(state.details->done, state.details->total) };
    // The stage can be set before any count exists, so the name is shown with an empty count.
    if (state.addStage == AddStage::details)
        return Phase { phaseNames()[2], QString() };
    // Reached when no pictures are counted as loading although the stage is still previews: the
    // total stands on both sides, such as 40/40, so the text does not drop out before the next
    // stage.
    if (state.addStage == AddStage::previews)
        return Phase { phaseNames()[1], pair(state.total, state.total) };
    return std::nullopt;
}

QStringList countTemplates(int digits)
{
    // Eighteen nines still fit in a qint64, nineteen would overflow it. Three digits give 999, and
    // the locale may add group separators to longer counts, which the template then includes.
    const int d = std::clamp(digits, 1, 18);
    qint64 nines = 0;
    for (int i = 0; i < d; ++i)
        nines = nines * 10 + 9;
    const QString f = formatted(nines);
    return { f + QLatin1Char('/') + f, f + s(" found") };
}

QString dropProgress(bool moving, int done, int total)
{
    return (moving ? s("Moving") : s("Copying")) + QLatin1Char(' ') + formatted(done) + s(" of ")
        + formatted(total) + s("…");
}

QString previewSection(const StatusBarState& state)
{
    if (!state.busy() || !state.loading || state.total <= 0)
        return {};
    // The enum's value is the index, so the list in previewSectionTemplates must keep the order of
    // PreviewKind and have an entry for each of its values.
    return previewSectionTemplates()[int(state.kind)];
}

QStringList previewSectionTemplates()
{
    return { s("Loading usable previews"), s("Enlarging small previews"), s("Creating previews") };
}

QString busyMessage()
{
    return s(
        "I am working very hard on a lot of fine details here - this takes some time, but it is going to be "
        "amazing!");
}

QString sharpeningMessage()
{
    return s("Ready. Previews are sharpened in the background as you work.");
}

QString ready()
{
    return s("Ready.");
}

QString saving()
{
    return s("Saving…");
}

QString stop()
{
    return s("Stop");
}

QString stopKey()
{
    return s("Ctrl+.");
}

} // namespace StatusBarWords

namespace StatusBarText {

// These are the states for which progressText has words of its own that come before everything
// else, so the phase and those words are not given together.
std::optional<StatusBarWords::Phase> phaseParts(const StatusBarState& state)
{
    if (state.stopping || state.embed || state.rebuild || state.drop)
        return std::nullopt;
    return StatusBarWords::phase(state);
}

// Stopping hides every count, then the running file jobs come before a finished count, and
// sharpening comes last. A finished count waits while an add is busy. The add's own counts are not
// given here; they come from phaseParts.
QString progressText(const StatusBarState& state)
{
    if (state.stopping)
        return s("Stopping…");
    if (state.embed)
        return pair(state.embed->done, state.embed->total) + s(" embedded");
    if (state.rebuild)
        return pair(state.rebuild->done, state.rebuild->total) + s(" rebuilt");
    if (state.drop)
        return StatusBarWords::dropProgress(state.drop->moving, state.drop->done, state.drop->total);
    if (state.finished && !state.busy())
        return state.finished->text();
    if (state.sharpen)
        return pair(state.sharpen->done, state.sharpen->total);
    return {};
}

// Follows the order of progressText for the jobs, with nines in place of the numbers: two digits
// during an embed give "99/99 embedded". Without a digit count six are assumed, the same default
// as StatusSlot::digitsOrDefault. "Copying" stands for a move as well. An add or sharpening alone
// gives an empty text.
QString otherJobTemplate(const StatusBarState& state, std::optional<int> slotDigits)
{
    qint64 nines = 0;
    for (int i = 0; i < std::clamp(slotDigits.value_or(6), 1, 18); ++i)
        nines = nines * 10 + 9;
    const QString f = formatted(nines);
    if (state.embed)
        return f + QLatin1Char('/') + f + s(" embedded");
    if (state.rebuild)
        return f + QLatin1Char('/') + f + s(" rebuilt");
    if (state.drop)
        return s("Copying ") + f + s(" of ") + f + s("…");
    if (state.finished)
        return f + QLatin1Char('/') + f + QLatin1Char(' ')
            + (state.finished->rebuilt ? s("rebuilt") : s("embedded"));
    return {};
}

QString statusText(const ImageLibrary& library, const StatusBarState& state)
{
    const auto& selected = library.selectedIDs.get();
    // The path of a single selection is shown even while work runs. An ID that the library no
    // longer finds falls through to the tests below.
    if (selected.size() == 1) {
        if (const ImageAsset* item = library.item(*selected.cbegin()))
            return item->path();
    }
    if (selected.size() > 1)
        return {};
    if (state.busy() || sharpeningMessageShown(state))
        return {};
    // "Ready." needs a chosen folder and lasts only until the user's first interaction after the
    // load.
    if (library.hasChosenFolder && !library.userInteractedSinceLoad.get())
        return StatusBarWords::ready();
    return {};
}

// An add outranks all other messages, a transient one included; the words about the selection come
// only when nothing else has something to say.
QString centredMessage(const ImageLibrary& library, const StatusBarState& state)
{
    if (state.busy())
        return StatusBarWords::busyMessage();
    if (sharpeningMessageShown(state))
        return StatusBarWords::sharpeningMessage();
    if (const std::optional<QString>& transient = library.transientStatus.get())
        return *transient;
    return library.selectionStateWords().value_or(QString());
}

QString itemCountText(const ImageLibrary& library)
{
    const ImageLibrary::Items& shown = library.cachedDisplayedAssets();
    // The hidden count is the difference between the catalog's full list and the shown one: 120
    // items with 117 shown give "3 hidden". It is left out when nothing is hidden.
    const qsizetype all = library.assets->size();
    QStringList parts;
    if (shown.size() < all)
        parts << formatted(all - shown.size()) + s(" hidden");
    parts << formatted(shown.size()) + s(" in list");
    const auto& selected = library.selectedIDs.get();
    if (selected.size() == 1) {
        const QUuid only = *selected.cbegin();
        QString words = s("1 selected");
        // A list that hides and moves nothing is the catalog's own: its place is looked up.
        std::optional<qsizetype> place;
        if (shown.isSharedWith(library.assets.get())) {
            place = library.positionOf(only);
        } else {
            // A filtered or sorted list has its own order, so the place is searched for in it. A
            // selected item that is hidden is not found, and its words stay without a place.
            for (qsizetype i = 0; i < shown.size() && !place; ++i) {
                if (shown[i].id() == only)
                    place = i;
            }
        }
        // Places count from 1: the third shown item reads "1 selected [3]".
        if (place)
            words += s(" [") + QString::number(*place + 1) + QLatin1Char(']');
        parts << words;
    } else if (selected.size() > 1) {
        parts << formatted(selected.size()) + s(" selected");
    }
    return parts.join(s(" | "));
}

QString stopHelp(const ImageLibrary& library, const StatusBarState& state)
{
    // The add's help is given only when no embed, rebuild or drop runs beside it; otherwise the
    // help for that job is the one shown.
    if (state.addWorkRunning() && !state.embed && !state.rebuild && !state.drop) {
        if (state.isScanning) {
            // The function may be unset as well as return nothing; in both cases there is no
            // record to finish the add from, and the text asks for the catalog to be saved first.
            if (library.addRecordID && library.addRecordID())
                return s(
                    "Stop adding (Ctrl+.). Items already added stay in the catalog; add the rest later with "
                    "File ▸ Finish Adding. Missing previews and details are made only when you select the "
                    "items and choose Rebuild.");
            return s(
                "Stop adding (Ctrl+.). Items already added stay. To add the rest later, save this catalog "
                "first. Missing previews and details are made only when you select the items and choose "
                "Rebuild.");
        }
        return s("Stop adding (Ctrl+.). Items already added stay in the catalog; their missing previews and "
                 "details "
                 "are made only when you select them and choose Rebuild.");
    }
    if (state.embed)
        return s("Stop embedding (Ctrl+.). The files being written now are finished; the rest stay waiting "
                 "for the "
                 "next Embed.");
    if (state.rebuild)
        return s(
            "Stop rebuilding (Ctrl+.). The item being read now is finished; the rest keep what they have.");
    return s(
        "Stop (Ctrl+.). The files being moved or copied now are finished; the rest stay where they are.");
}

// The minus sign is not counted, and 0 has one digit.
int digitCount(qint64 number)
{
    return QString::number(number < 0 ? -number : number).size();
}

// Each kind of work has its own bit below 1024, so no two combinations share a value.
int slotState(const StatusBarState& state)
{
    int bits = 0;
    if (state.isScanning)
        bits |= 1;
    if (state.transientShown)
        bits |= 2;
    if (state.loading)
        bits |= 4;
    if (state.embed)
        bits |= 8;
    if (state.details)
        bits |= 16;
    if (state.rebuild)
        bits |= 32;
    if (state.drop)
        bits |= 64;
    if (state.finished)
        bits |= 128;
    if (state.sharpen)
        bits |= 256;
    if (state.addStage != AddStage::none)
        bits |= 512;
    // Only the number of digits enters, so the signature changes when the found count goes from 99
    // to 100 but not with each file. Scanning alone with 1234 found gives 1 + 4 * 1024 = 4097.
    if (state.isScanning)
        bits += digitCount(state.addFound) * 1024;
    return bits;
}

} // namespace StatusBarText

StatusSlot::StatusSlot(Schedule schedule)
    : m_schedule(std::move(schedule))
{
    if (!m_schedule) {
        // The default needs a running Qt event loop in the calling thread. The timer has no parent
        // and deletes itself after it fires or is cancelled.
        m_schedule = [](double seconds, std::function<void()> action) -> Cancel {
            auto* timer = new QTimer;
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
                timer->deleteLater();
                action();
            });
            timer->start(int(seconds * 1000));
            // The guard turns null once the timer is deleted, so a cancel that comes after the
            // action has run does nothing.
            QPointer<QTimer> guard(timer);
            return [guard] {
                if (guard) {
                    guard->stop();
                    guard->deleteLater();
                }
            };
        };
    }
}

StatusSlot::~StatusSlot()
{
    cancelHide();
}

void StatusSlot::cancelHide()
{
    // The member is emptied before the call, so a cancel that leads back here finds nothing to
    // cancel twice.
    if (Cancel cancel = std::exchange(m_cancelHide, {}))
        cancel();
}

// Raises the digit count to that of the total and never lowers it: after 1200, a total of 80
// leaves it at 4. With onlyWhenSet an unset count stays unset, and digitsOrDefault goes on
// answering 6.
void StatusSlot::widen(std::optional<qint64> total, bool onlyWhenSet)
{
    if (!total || (onlyWhenSet && !m_digits))
        return;
    const int d = StatusBarText::digitCount(*total);
    m_digits = std::max(m_digits.value_or(0), d);
}

void StatusSlot::update(const StatusBarState& state)
{
    if (!state.job()) {
        // Each update without a job starts the delay anew, so a pending hide must go first or two
        // would run.
        cancelHide();
        if (!m_shown)
            return;
        // This hide happens inside the caller's own update, so `changed` is not called for it.
        if (m_finishedOnly) {
            m_finishedOnly = false;
            m_shown = false;
            m_digits.reset();
            return;
        }
        // A custom schedule may run the action despite the cancel in the destructor; the weak
        // pointer then keeps it from touching a destroyed slot.
        std::weak_ptr<int> alive = m_alive;
        m_cancelHide = m_schedule(state.transientShown ? 2.5 : 1.0, [this, alive] {
            if (!alive.lock())
                return;
            m_cancelHide = {};
            m_shown = false;
            m_digits.reset();
            // Called last, so that a listener sees the slot already hidden and without digits.
            if (changed)
                changed();
        });
        return;
    }
    const bool others = state.isScanning || state.loading || state.addStage != AddStage::none || state.details
        || state.embed || state.rebuild || state.drop || state.sharpen;
    m_finishedOnly = state.finished.has_value() && !others;
    cancelHide();
    // A job that starts while the slot lingers finds it still shown and keeps its digits; only a
    // slot that was hidden starts over.
    if (!m_shown) {
        m_shown = true;
        m_digits.reset();
    }
    std::optional<qint64> first;
    if (state.embed)
        first = state.embed->total;
    else if (state.rebuild)
        first = state.rebuild->total;
    else if (state.details)
        first = state.details->total;
    else if (state.drop)
        first = state.drop->total;
    else if (state.sharpen)
        first = state.sharpen->total;
    widen(first, false);
    if (state.loading && state.total > 0)
        widen(state.total, false);
    // The found count climbs from small numbers, so it may only widen a count set by another job.
    // Otherwise a scan would begin with room for one digit instead of the default six.
    if (state.isScanning)
        widen(state.addFound, true);
}

// The same side width is kept free left and right, so the message stays centred in the bar and
// clears both blocks. Idle with no slot, a bar of 1000, a right part of 200 and a message of 300
// give side 212, message offset 350 and a path limit of 350 - 38 - 0 = 312.
StatusBarLayout StatusBarLayout::of(const In& in)
{
    StatusBarLayout out;
    const double s = in.slotShown ? in.slotWidth : 0;
    const double p = in.busy ? in.section2Width : 0;
    out.leftBlock = (s > 0 ? s + 12 : 0) + (p > 0 ? p + 12 : 0);
    const double gap = in.busy ? 16 : 12;
    out.side = std::max(out.leftBlock, in.rightWidth + gap);
    if (in.busy && !in.middleEmpty)
        out.side = std::max(out.side, in.reserve);
    double pathLimit = 0;
    if (!in.middleEmpty) {
        // In a narrow bar twice the side can exceed the width; the message then shrinks to 0
        // instead of going negative.
        out.middleWidth = std::min(in.middleIdeal, std::max(0.0, in.barWidth - 2 * out.side));
        out.middleOffset = (in.barWidth - out.middleWidth) / 2;
        pathLimit = std::max(0.0, out.middleOffset - 38 - out.leftBlock);
    } else {
        pathLimit = std::max(0.0, in.barWidth - (in.rightWidth + gap) - out.leftBlock);
    }
    // A width of 0 sets no limit, which differs from a limit of 0 that leaves the path no room.
    if (in.barWidth > 0)
        out.pathLimit = pathLimit;
    out.previewOffset = s > 0 ? s + 12 : 0;
    out.rightOffset = in.barWidth - in.rightWidth;
    return out;
}

// Goes by the widths alone and ignores slotShown and busy, so the result does not jump when the
// slot comes or goes. Widths of 100, 150 and 200 for slot, section and right part give max(216,
// 112 + 162) = 274.
double StatusBarLayout::sideNeed(const In& in)
{
    const double l
        = (in.slotWidth > 0 ? in.slotWidth + 12 : 0) + (in.section2Width > 0 ? in.section2Width + 12 : 0);
    return std::max(in.rightWidth + 16, l);
}

double StatusBarLayout::statusNeeds(double rightWidth, double slotWidth, bool slotShown)
{
    return rightWidth + (slotShown ? slotWidth + 12 : 0) + 24;
}

} // namespace vt
