#pragma once

#include "library/ProgressRecords.h"
#include "previews/PreviewSource.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vt {

class ImageLibrary;

// A snapshot of what the status bar reads, taken on every evaluation.
struct StatusBarState {
    bool isScanning = false;
    qint64 addFound = 0;
    bool loading = false; // pictures are being made
    int done = 0;
    int total = 0;
    AddStage addStage = AddStage::none;
    std::optional<WorkCount> details;
    std::optional<WorkCount> sharpen;
    PreviewKind kind = PreviewKind::loading;

    bool stopping = false;
    std::optional<EmbedProgress> embed;
    std::optional<EmbedProgress> rebuild;
    std::optional<FinishedCount> finished;
    std::optional<DropProgress> drop;
    bool transientShown = false;
    bool saving = false;

    static StatusBarState of(const ImageLibrary& library);

    // An add (or the details reading after it) is at work.
    bool busy() const;
    // Anything the progress slot shows.
    bool job() const;
    // A stoppable job: the Stop button shows.
    bool stoppable() const;
    bool addWorkRunning() const;
};

namespace StatusBarWords {

const QStringList& phaseNames();
struct Phase {
    QString name;
    QString count;
    bool operator==(const Phase&) const = default;
};
std::optional<Phase> phase(const StatusBarState& state);
// F/F and "F found" for a count of `digits` nines (at least 1, at most 18).
QStringList countTemplates(int digits);
QString dropProgress(bool moving, int done, int total);
QString previewSection(const StatusBarState& state);
QStringList previewSectionTemplates();
QString busyMessage();
QString sharpeningMessage();
QString ready();
QString saving();
QString stop();
QString stopKey();

} // namespace StatusBarWords

// The texts of the bar, worked out from the library.
namespace StatusBarText {

// The phase of an add; none while stopping or while an embed, rebuild or drop runs.
std::optional<StatusBarWords::Phase> phaseParts(const StatusBarState& state);
QString progressText(const StatusBarState& state);
QString otherJobTemplate(const StatusBarState& state, std::optional<int> slotDigits);
// The path of the one selected item, or "Ready." on an untouched catalog.
QString statusText(const ImageLibrary& library, const StatusBarState& state);
QString centredMessage(const ImageLibrary& library, const StatusBarState& state);
// "3 hidden | 117 in list | 2 selected".
QString itemCountText(const ImageLibrary& library);
QString stopHelp(const ImageLibrary& library, const StatusBarState& state);
// The signature of the running work: a change of it updates the slot.
int slotState(const StatusBarState& state);
int digitCount(qint64 number);

} // namespace StatusBarText

// The life of the progress slot: shown while a job runs, lingering 1 s after
// the last one ends (2.5 s while a transient message shows), hidden at once
// when it showed only a finished count. Its digit count only grows while shown.
class StatusSlot {
public:
    // Runs the action after the delay unless the returned cancel is called first.
    using Cancel = std::function<void()>;
    using Schedule = std::function<Cancel(double seconds, std::function<void()> action)>;

    explicit StatusSlot(Schedule schedule = {});
    ~StatusSlot();

    void update(const StatusBarState& state);

    bool shown() const { return m_shown; }
    std::optional<int> digits() const { return m_digits; }
    int digitsOrDefault() const { return m_digits.value_or(6); }
    bool finishedOnly() const { return m_finishedOnly; }
    bool hidePending() const { return bool(m_cancelHide); }
    // Told after a scheduled hide changed the slot.
    std::function<void()> changed;

private:
    void cancelHide();
    void widen(std::optional<qint64> total, bool onlyWhenSet);

    Schedule m_schedule;
    bool m_shown = false;
    std::optional<int> m_digits;
    bool m_finishedOnly = false;
    Cancel m_cancelHide;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Where the pieces of the bar sit, from their measured widths.
struct StatusBarLayout {
    struct In {
        double barWidth = 0;
        double slotWidth = 0;
        double section2Width = 0;
        double pathIdeal = 0;
        double rightWidth = 0;
        double middleIdeal = 0;
        double reserve = 0;
        bool slotShown = false;
        bool busy = false;
        bool middleEmpty = true;
    };
    double leftBlock = 0; // L
    double side = 0;
    double middleWidth = 0; // M
    double middleOffset = 0;
    std::optional<double> pathLimit; // none: not limited yet
    double previewOffset = 0;
    double rightOffset = 0;

    static StatusBarLayout of(const In& in);
    // What the side of the centred message needs while busy.
    static double sideNeed(const In& in);
    // The width the window must give the bar.
    static double statusNeeds(double rightWidth, double slotWidth, bool slotShown);
};

} // namespace vt
