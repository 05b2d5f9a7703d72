/*
 * Writes a JSON report when a fatal signal arrives and a text report when the main thread stops
 * answering. The constructor fills global buffers and opens a pending file in advance; the signal
 * handler completes that file and renames it to its final name. For hangs, a main-thread timer
 * stamps lastBeat, and a watchdog thread checks its age, asks the main thread for its frames by
 * signal and keeps a .hang file until the beats return. The globals serve one reporter at a time,
 * and the destructor undoes the installation.
 */
#include "help/CrashReporter.h"

#include "help/AppInfo.h"
#include "help/CrashReport.h"
#include "platform/AppFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <thread>
#include <ucontext.h>
#include <unistd.h>

namespace vt {
namespace {

// --- What the signal handler reaches: fixed buffers filled before any crash.

constexpr int kFatalSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP };
constexpr int kMaxFrames = 64;
constexpr int kMaxMappings = 4096;
constexpr int kMaxImages = 128;
// Room for the text of /proc/self/maps and its terminator; mappings beyond it are not listed.
constexpr size_t kMapsBytes = 1 << 20;

// The pending report, opened at installation. A value of -1 means there is nothing to write to,
// and the fatal handler then skips the report.
int g_fd = -1;
char g_pendingPath[4096];
char g_folder[4096];
char g_header[8192]; // the header line up to the timestamp's value
char g_model[1024]; // the JSON-escaped model
pid_t g_mainTid = 0;
std::atomic<bool> g_installed { false };
// Counts entries into the fatal handler; the thread that finds 0 writes the report. It is not
// reset, since the process is meant to end there.
std::atomic<int> g_entered { 0 };
char g_maps[kMapsBytes];
// Parallel to kFatalSignals: entry i holds the action that signal i had before installation, for
// the destructor to put back.
struct sigaction g_previous[sizeof kFatalSignals / sizeof kFatalSignals[0]];
alignas(16) char g_altStack[64 * 1024];

// The main thread's frames, asked for by the watchdog.
int g_hangSignal = 0;
void* g_hangFrames[kMaxFrames];
// Set to -1 before a probe and to the number of frames by the probe, so a negative value means
// that the main thread has not answered yet.
std::atomic<int> g_hangFrameCount { -1 };

// One executable file mapping. Its name points into g_maps and is not null-terminated, so it must
// be used with nameLength and is good only until the next readMappings().
struct Mapping {
    uintptr_t start;
    uintptr_t end;
    uintptr_t fileOffset;
    const char* name; // the file's last component inside g_maps
    size_t nameLength;
};
Mapping g_mappings[kMaxMappings];

// A small writer over a fixed buffer, flushed to a descriptor.
struct Out {
    int fd;
    char buffer[4096];
    size_t used = 0;

    // Retries interrupted and partial writes. On another failure the rest of the buffer is dropped
    // and used still returns to 0, so that put() can go on without overrunning the buffer.
    void flush()
    {
        size_t done = 0;
        while (done < used) {
            const ssize_t n = ::write(fd, buffer + done, used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        used = 0;
    }
    // Flushes only when the buffer is full, so whoever writes to a descriptor must call flush()
    // once more at the end.
    void put(const char* s, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            if (used == sizeof buffer)
                flush();
            buffer[used++] = s[i];
        }
    }
    void put(const char* s) { put(s, strlen(s)); }
    void number(unsigned long long v, unsigned base = 10, int width = 0)
    {
        char digits[32];
        int n = 0;
        // Digits are collected from the lowest up and printed in reverse. The body runs at least
        // once, so 0 prints as "0"; with width 2, 7 becomes "07".
        do {
            digits[n++] = "0123456789abcdef"[v % base];
            v /= base;
        } while (v && n < 32);
        while (n < width && n < 32)
            digits[n++] = '0';
        while (n)
            put(&digits[--n], 1);
    }
    void hex(unsigned long long v)
    {
        put("0x");
        number(v, 16);
    }
    // A JSON string's inside: quotes, backslashes and control bytes escaped.
    void escaped(const char* s, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == '"' || c == '\\') {
                put("\\", 1);
                put(s + i, 1);
            } else if (c < 0x20) {
                put("\\u00");
                number(c, 16, 2);
            } else {
                put(s + i, 1);
            }
        }
    }
};

// Civil date of a Unix time, in UTC, by arithmetic alone.
struct Civil {
    int year, month, day, hour, minute, second;
};
// Avoids the C library's time functions because it runs inside the signal handler, where their
// locks or allocations could block.
Civil civil(time_t t)
{
    long long days = t / 86400;
    long long rest = t % 86400;
    // Division truncates toward zero, so times before 1970 need a borrow: t = -1 gives rest 86399
    // on day -1, which is 23:59:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Moves the origin to 1 March of year 0. With years starting in March the leap day comes last
    // and does not shift the months; 146097 is the number of days in a 400-year era.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Counts months from March = 0. For 1 January 1970, doy is 306, so mp is 10, the day is 306 -
    // 306 + 1 = 1, the month is 1, and the year gains one because January belongs to the March
    // year before: 369 + 1600 + 1 = 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = (long long)yoe + era * 400 + (m <= 2);
    return { int(y), int(m), int(d), int(rest / 3600), int(rest / 60 % 60), int(rest % 60) };
}

// "YYYY-MM-DD HH:MM:SS" (spaced) or "YYYY-MM-DD-HHMMSS" (for a file name).
void putDate(Out& out, const Civil& c, bool forName)
{
    out.number(c.year, 10, 4);
    out.put("-");
    out.number(c.month, 10, 2);
    out.put("-");
    out.number(c.day, 10, 2);
    out.put(forName ? "-" : " ");
    out.number(c.hour, 10, 2);
    if (!forName)
        out.put(":");
    out.number(c.minute, 10, 2);
    if (!forName)
        out.put(":");
    out.number(c.second, 10, 2);
}

// Moves p past the digits it reads and stops at the first other character: "1f-" gives 31 and
// leaves p on the dash. Without digits the result is 0 and p stays. Only lowercase is accepted, as
// the kernel prints it.
unsigned long long parseHex(const char*& p, const char* end)
{
    unsigned long long v = 0;
    while (p < end) {
        const char c = *p;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break;
        v = v * 16 + unsigned(d);
        ++p;
    }
    return v;
}

// Reads /proc/self/maps into g_maps and lists its executable file mappings.
int readMappings()
{
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t size = 0;
    // The kernel may hand the text over in pieces, so reading goes on until the end of the file.
    // One byte stays free for the terminator.
    while (size < kMapsBytes - 1) {
        const ssize_t n = ::read(fd, g_maps + size, kMapsBytes - 1 - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += size_t(n);
    }
    ::close(fd);
    g_maps[size] = 0;
    int count = 0;
    const char* p = g_maps;
    const char* end = g_maps + size;
    while (p < end && count < kMaxMappings) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        // start-end perms offset dev inode path
        const char* q = p;
        // Taking "1000-3000 r-xp 00002000 08:01 42 /usr/lib/libx.so" as an example, start becomes
        // 0x1000, stop 0x3000, offset 0x2000 and name "libx.so".
        const uintptr_t start = parseHex(q, lineEnd);
        if (q < lineEnd && *q == '-')
            ++q;
        const uintptr_t stop = parseHex(q, lineEnd);
        while (q < lineEnd && *q == ' ')
            ++q;
        // The permissions read like "r-xp", so the third character tells whether code can run from
        // the mapping.
        const bool executable = lineEnd - q > 3 && q[2] == 'x';
        while (q < lineEnd && *q != ' ')
            ++q;
        while (q < lineEnd && *q == ' ')
            ++q;
        const uintptr_t offset = parseHex(q, lineEnd);
        // Passes over the device and inode fields, which the reports don't use.
        for (int field = 0; field < 2; ++field) {
            while (q < lineEnd && *q == ' ')
                ++q;
            while (q < lineEnd && *q != ' ')
                ++q;
        }
        while (q < lineEnd && *q == ' ')
            ++q;
        // Requiring a leading slash leaves out anonymous memory and entries such as [vdso], which
        // have no file to name.
        if (executable && q < lineEnd && *q == '/') {
            const char* name = q;
            for (const char* r = q; r < lineEnd; ++r) {
                if (*r == '/')
                    name = r + 1;
            }
            g_mappings[count++] = { start, stop, offset, name, size_t(lineEnd - name) };
        }
        p = lineEnd + 1;
    }
    return count;
}

// The end address is exclusive. The result is null for an address outside the listed mappings, and
// otherwise points into g_mappings, which the next readMappings() overwrites.
const Mapping* mappingOf(uintptr_t address, int count)
{
    for (int i = 0; i < count; ++i) {
        if (address >= g_mappings[i].start && address < g_mappings[i].end)
            return &g_mappings[i];
    }
    return nullptr;
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "SIGNAL";
    }
}

// The instruction the signal interrupted. Without a context, or on other processors, it is 0, and
// writeCrash() then skips just one frame.
uintptr_t faultPC(void* context)
{
#if defined(__x86_64__)
    return context ? uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__aarch64__)
    return context ? uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.pc) : 0;
#else
    (void)context;
    return 0;
#endif
}

// Runs inside the signal handler, perhaps with the heap damaged or locked, so it works on stack
// and global buffers and avoids Qt and allocation. Keep it that way when adding fields. Each piece
// of JSON is put in sequence, so commas and brackets must match across the branches.
void writeCrash(int sig, siginfo_t* info, void* context)
{
    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    // Start at the interrupted instruction: the handler's own frames say nothing.
    int first = n > 1 ? 1 : 0;
    const uintptr_t pc = faultPC(context);
    // If the interrupted instruction is frames[3], for instance, the three frames before it belong
    // to the handling of the signal and are left out.
    for (int i = 0; i < n; ++i) {
        if (pc && uintptr_t(frames[i]) == pc) {
            first = i;
            break;
        }
    }
    const int mappings = readMappings();
    const Mapping* images[kMaxImages];
    int imageCount = 0;

    Out out { g_fd, {} };
    out.put(g_header);
    struct timespec now { };
    clock_gettime(CLOCK_REALTIME, &now);
    const Civil when = civil(now.tv_sec);
    putDate(out, when, false);
    out.put(".");
    // Nanoseconds cut down to hundredths: 987654321 gives "98".
    out.number(unsigned(now.tv_nsec / 10000000), 10, 2);
    // Ends the header line that g_header began and opens the JSON body on the next line.
    out.put(" +0000\"}\n{\"modelCode\":\"");
    out.put(g_model);
    out.put("\",\"exception\":{\"type\":\"");
    out.put(signalName(sig));
    out.put("\",\"signal\":\"signal ");
    out.number(unsigned(sig));
    out.put("\"");
    // The address means something only for a fault the kernel raised (not a kill).
    if (info && info->si_code > 0 && (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE)) {
        out.put(",\"subtype\":\"at ");
        out.hex(uintptr_t(info->si_addr));
        out.put("\"");
    }
    if (info) {
        out.put(",\"codes\":\"code ");
        // Negative codes mark signals sent by a process or thread; raise() gives -6 on Linux. The
        // sign is written apart because number() takes unsigned values.
        if (info->si_code < 0) {
            out.put("-");
            out.number(unsigned(-info->si_code));
        } else {
            out.number(unsigned(info->si_code));
        }
        out.put("\"");
    }
    out.put("},\"faultingThread\":0,\"threads\":[{\"triggered\":true");
    if (pid_t(syscall(SYS_gettid)) == g_mainTid)
        out.put(",\"queue\":\"main-thread\"");
    out.put(",\"frames\":[");
    for (int i = first; i < n; ++i) {
        const uintptr_t address = uintptr_t(frames[i]);
        if (i > first)
            out.put(",");
        const Mapping* m = mappingOf(address, mappings);
        // Without a mapping there is no image to refer to, so the plain address takes the place of
        // the offset and imageIndex is left out.
        if (!m) {
            out.put("{\"imageOffset\":\"");
            out.hex(address);
            out.put("\"}");
            continue;
        }
        int index = -1;
        // Images are matched by name, not by mapping, so a library with several executable
        // mappings appears once in usedImages.
        for (int k = 0; k < imageCount; ++k) {
            if (images[k]->nameLength == m->nameLength
                && memcmp(images[k]->name, m->name, m->nameLength) == 0)
                index = k;
        }
        // At most kMaxFrames (64) frames are walked and each adds at most one image, so the limit
        // of 128 is not reached.
        if (index < 0 && imageCount < kMaxImages) {
            images[imageCount] = m;
            index = imageCount++;
        }
        out.put("{");
        if (index >= 0) {
            out.put("\"imageIndex\":");
            out.number(unsigned(index));
            out.put(",");
        }
        out.put("\"imageOffset\":\"");
        // Turns a load address into a position in the file, which does not change with the load
        // address of the run: 0x7f0000001234 in a mapping that starts at 0x7f0000001000 with file
        // offset 0x2000 gives 0x2234.
        out.hex(address - m->start + m->fileOffset);
        out.put("\"}");
    }
    out.put("]}],\"usedImages\":[");
    for (int k = 0; k < imageCount; ++k) {
        if (k)
            out.put(",");
        out.put("{\"name\":\"");
        out.escaped(images[k]->name, images[k]->nameLength);
        out.put("\"}");
    }
    out.put("]}\n");
    out.flush();
    // The data goes to disk before the rename, so that the final name appears only after the body
    // has been written out.
    fsync(g_fd);
    ::close(g_fd);
    g_fd = -1;

    char finalPath[sizeof g_folder + 64];
    Out name { -1, {} };
    name.put(g_folder);
    name.put("/Vantorelle-");
    putDate(name, when, true);
    name.put("-");
    name.number(unsigned(getpid()));
    name.put(".ips");
    memcpy(finalPath, name.buffer, name.used);
    finalPath[name.used] = 0;
    ::rename(g_pendingPath, finalPath);
}

void onFatalSignal(int sig, siginfo_t* info, void* context)
{
    if (g_entered.fetch_add(1) != 0) {
        // Another thread is writing the report; its signal ends the process.
        for (;;)
            pause();
    }
    if (g_fd >= 0)
        writeCrash(sig, info, context);
    // The default action ends the process as the signal would have.
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    // The signal is blocked while its own handler runs, so raise() only leaves it pending. It is
    // delivered when the handler returns, now with the default action, and the exit status shows
    // the real signal.
    sigaction(sig, &fallback, nullptr);
    raise(sig);
}

// Runs on the main thread at whatever point it was interrupted, hence the saved errno. The count
// is stored after the frames are filled, so a reader that sees it can read them.
void onHangProbe(int)
{
    const int saved = errno;
    g_hangFrameCount.store(backtrace(g_hangFrames, kMaxFrames));
    errno = saved;
}

// Cuts text that is too long and always terminates it; size must be at least 1.
void copyInto(char* target, size_t size, const QByteArray& bytes)
{
    const size_t n = std::min(size - 1, size_t(bytes.size()));
    memcpy(target, bytes.constData(), n);
    target[n] = 0;
}

// Lets Qt do the escaping by wrapping the text in a small object, then cuts off the 6 bytes before
// and the 2 after it: for "a" the 9 bytes {"v":"a"} leave 1.
QByteArray jsonInside(const QString& text)
{
    QByteArray json
        = QJsonDocument(QJsonObject { { QStringLiteral("v"), text } }).toJson(QJsonDocument::Compact);
    // {"v":"…"} → …
    return json.mid(6, json.size() - 8);
}

// Removes the pending files of earlier runs that ended without a crash.
void removeStalePending(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(
        { QStringLiteral(".Vantorelle-*.pending") }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        bool ok = false;
        // The process number lies between the dash and the next dot: ".Vantorelle-1234.pending"
        // gives 1234.
        const pid_t pid
            = pid_t(name.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toLongLong(&ok));
        // Signal 0 sends nothing and only tests whether the process exists. ESRCH alone proves
        // that it is gone; a permission error means it still runs, and its file must stay.
        if (ok && pid > 0 && pid != getpid() && kill(pid, 0) == -1 && errno == ESRCH)
            QFile::remove(folder + QLatin1Char('/') + name);
    }
}

QString hangHeader(const QDateTime& began, qint64 seconds)
{
    return QStringLiteral("Version: ") + AppInfo::version() + QStringLiteral(" (") + AppInfo::build()
        + QStringLiteral(")\nOS Version: ") + CrashReport::systemVersion()
        + QStringLiteral("\nHardware model: ") + CrashReport::machineModel() + QStringLiteral("\nDate/Time: ")
        + began.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000\nDuration: ")
        + QString::number(seconds) + QStringLiteral(" seconds\n");
}

} // namespace

// Shared by the main thread and the watchdog. The lock guards stopping, and lastBeat is atomic.
// The hang fields belong to the watchdog alone and are used without the lock; a hangPath that is
// not empty means the current stall already has a report.
struct CrashReporter::State {
    Options options;
    QTimer* beat = nullptr;
    std::atomic<qint64> lastBeat { 0 };
    pthread_t mainThread {};
    std::thread watchdog;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    QString hangPath;
    QString hangFrames;
    QDateTime hangBegan;

    // Milliseconds on the steady clock, so setting the system time neither fakes a stall nor hides
    // one.
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The main thread's frames as report lines, image and offset each.
    QString mainFrames()
    {
        // Must come before the signal, or the count of an earlier probe would pass for the new
        // answer.
        g_hangFrameCount.store(-1);
        if (pthread_kill(mainThread, g_hangSignal) != 0)
            return {};
        // The probe runs in a signal handler, which cannot signal a condition.
        std::unique_lock guard(lock);
        // Waits about a second at most, 100 turns of 10 ms. The destructor's notification ends the
        // wait early.
        for (int tries = 0; tries < 100 && g_hangFrameCount.load() < 0 && !stopping; ++tries)
            wake.wait_for(guard, std::chrono::milliseconds(10));
        guard.unlock();
        const int n = g_hangFrameCount.load();
        if (n <= 0)
            return {};
        const int mappings = readMappings();
        QString lines = QStringLiteral("Thread 0 (main-thread):\n");
        // Past the probe's own frames (the handler and the signal return).
        for (int i = std::min(2, n - 1), k = 0; i < n; ++i, ++k) {
            const uintptr_t address = uintptr_t(g_hangFrames[i]);
            const Mapping* m = mappingOf(address, mappings);
            const QString image
                = m ? QString::fromUtf8(m->name, qsizetype(m->nameLength)) : QStringLiteral("???");
            const uintptr_t offset = m ? address - m->start + m->fileOffset : address;
            lines += QString::asprintf("  %2d  ", k) + image + QStringLiteral(" + 0x")
                + QString::number(qulonglong(offset), 16) + QStringLiteral(" [0x")
                + QString::number(qulonglong(address), 16) + QStringLiteral("]\n");
        }
        return lines;
    }

    // Replaces the whole file at commit, so a reader doesn't meet half a report. Later calls in
    // the same stall repeat the first frames with a longer duration, in whole seconds: 12900 ms
    // gives 12.
    void writeHang(qint64 stalledMs)
    {
        QSaveFile file(hangPath);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write((hangHeader(hangBegan, stalledMs / 1000) + hangFrames).toUtf8());
        file.commit();
    }

    void watch()
    {
        const qint64 limit = options.hangAfter.count();
        qint64 lastWrite = 0;
        std::unique_lock guard(lock);
        while (!stopping) {
            wake.wait_for(guard, options.heartbeat);
            if (stopping)
                break;
            const qint64 stalled = now() - lastBeat.load();
            // Released for the file work and because mainFrames() takes the same lock, which is
            // not recursive and would deadlock here.
            guard.unlock();
            if (stalled < limit) {
                if (!hangPath.isEmpty()) {
                    // It answers again: no one had to end it.
                    QFile::remove(hangPath);
                    hangPath.clear();
                }
            } else if (hangPath.isEmpty()) {
                // Dates the hang from the last beat, not from its discovery: a stall of 8000 ms
                // found at 10:00:08 began at 10:00:00.
                hangBegan = QDateTime::currentDateTimeUtc().addMSecs(-stalled);
                hangPath = options.folder + QStringLiteral("/Vantorelle-")
                    + hangBegan.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QLatin1Char('-')
                    + QString::number(getpid()) + QStringLiteral(".hang");
                hangFrames = mainFrames();
                writeHang(stalled);
                lastWrite = now();
            } else if (now() - lastWrite >= 5000) {
                writeHang(stalled);
                lastWrite = now();
            }
            guard.lock();
        }
    }
};

// Returns null while another reporter is installed, because both would share the global buffers
// and handlers. Destroying the first one allows a new installation.
std::unique_ptr<CrashReporter> CrashReporter::install(const Options& options)
{
    if (g_installed.exchange(true))
        return nullptr;
    return std::unique_ptr<CrashReporter>(new CrashReporter(options));
}

// Must run on the main thread: the thread calling it is recorded as the main one, and the
// heartbeat timer lives there. Buffers and the descriptor are ready before the handlers are set,
// since a signal can arrive right after.
CrashReporter::CrashReporter(const Options& options)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.options = options;
    AppFolders::ensureFolder(options.folder);
    removeStalePending(options.folder);
    g_mainTid = pid_t(syscall(SYS_gettid));
    s.mainThread = pthread_self();
    // backtrace() loads its unwinder on first use: never inside a handler.
    void* warm[4];
    backtrace(warm, 4);

    copyInto(g_folder, sizeof g_folder, QFile::encodeName(options.folder));
    const QByteArray pending = QFile::encodeName(options.folder + QStringLiteral("/.Vantorelle-")
        + QString::number(getpid()) + QStringLiteral(".pending"));
    copyInto(g_pendingPath, sizeof g_pendingPath, pending);
    // If this fails, g_fd is -1 and the handlers are still installed, but a crash leaves no
    // report.
    g_fd = ::open(g_pendingPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Stops inside the timestamp's string on purpose; writeCrash() adds the time and closes the
    // line.
    const QByteArray header = "{\"app_name\":\"Vantorelle\",\"app_version\":\""
        + jsonInside(AppInfo::version()) + "\",\"build_version\":\"" + jsonInside(AppInfo::build())
        + "\",\"bug_type\":\"309\",\"os_version\":\"" + jsonInside(CrashReport::systemVersion())
        + "\",\"timestamp\":\"";
    copyInto(g_header, sizeof g_header, header);
    copyInto(g_model, sizeof g_model, jsonInside(CrashReport::machineModel()));

    // After a stack overflow the ordinary stack has no room for a handler. The alternate stack
    // belongs to the calling thread only; other threads run the handler on their own stacks.
    stack_t stack {};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        struct sigaction action { };
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kFatalSignals[i], &action, &g_previous[i]);
    }

    if (!options.watchHangs)
        return;
    g_hangSignal = SIGRTMIN + 4;
    struct sigaction probe { };
    probe.sa_handler = onHangProbe;
    // Lets restartable system calls on the main thread resume after the probe instead of failing
    // with EINTR.
    probe.sa_flags = SA_RESTART;
    sigemptyset(&probe.sa_mask);
    sigaction(g_hangSignal, &probe, nullptr);
    // The first beat is set before the watchdog starts, as an initial 0 would look like a very
    // long stall.
    s.lastBeat.store(State::now());
    s.beat = new QTimer(this);
    State* state = &s;
    connect(s.beat, &QTimer::timeout, this, [state] { state->lastBeat.store(State::now()); });
    // Beats come from the event loop, so a main thread that stops returning to it stops the
    // stamps, which is what watch() measures.
    s.beat->start(int(options.heartbeat.count()));
    s.watchdog = std::thread([state] { state->watch(); });
}

// The watchdog is stopped first because it uses the state and may signal the main thread. The old
// signal actions return before the pending file is closed and removed, and the installed flag is
// cleared last.
CrashReporter::~CrashReporter()
{
    State& s = *m_state;
    if (s.watchdog.joinable()) {
        {
            std::lock_guard guard(s.lock);
            // Set under the lock so that the change can't fall between the watchdog's check and
            // its wait, where the notification would be lost.
            s.stopping = true;
        }
        s.wake.notify_all();
        s.watchdog.join();
    }
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    if (g_fd >= 0) {
        ::close(g_fd);
        g_fd = -1;
        ::unlink(g_pendingPath);
    }
    g_installed.store(false);
}

} // namespace vt
