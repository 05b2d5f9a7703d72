/*
 * Runs work on a detached thread while the calling thread watches a progress count. Both hold the
 * shared block, which carries the token, the end signal and any error, so it outlives whichever
 * leaves first. The watcher returns when the work signals its end, or marks the token abandoned
 * and throws Stalled; copy() is work that reports its bytes and heeds that mark.
 */
#include "adding/StallWatch.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vt::StallWatch {

namespace {

constexpr size_t kStackSize = 1024 * 1024;

// Only the token has a lock. The error is written before the semaphore is released and read after
// it is acquired, which is what orders the two threads.
struct Shared {
    Token token;
    std::binary_semaphore ended { 0 };
    std::exception_ptr error;
    std::function<void(Token&)> work;
};

void* body(void* argument)
{
    // The thread's own reference: the work may outlive its watcher.
    auto* held = static_cast<std::shared_ptr<Shared>*>(argument);
    std::shared_ptr<Shared> shared = std::move(*held);
    delete held;
    try {
        shared->work(shared->token);
    } catch (...) {
        shared->error = std::current_exception();
    }
    // Destroys the work and its captures on this thread before the end is signalled, so they are
    // gone by the time the watcher returns normally.
    shared->work = nullptr;
    shared->ended.release();
    return nullptr;
}

void startThread(const std::shared_ptr<Shared>& shared)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackSize);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // A new thread takes its creator's scheduling and nice value on Linux.
    pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
    // pthread_create passes one plain pointer, so a heap copy of the shared pointer carries the
    // thread's reference. The new thread deletes it, or this function does when no thread was
    // started.
    auto* held = new std::shared_ptr<Shared>(shared);
    pthread_t thread;
    const int failed = pthread_create(&thread, &attributes, body, held);
    pthread_attr_destroy(&attributes);
    if (failed) {
        delete held;
        throw std::system_error(failed, std::generic_category(), "cannot start the watched work");
    }
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

Clock Clock::system()
{
    return Clock {
        [] { return std::chrono::steady_clock::now(); },
        [](std::binary_semaphore& ended, std::chrono::milliseconds tick) {
            return ended.try_acquire_for(tick);
        },
    };
}

// After Stalled the work may still be running, so it must not refer to anything on the caller's
// stack.
void watch(double limitSeconds, std::function<void(Token&)> work, const Clock& clock)
{
    auto shared = std::make_shared<Shared>();
    shared->work = std::move(work);
    startThread(shared);

    const auto limit = std::chrono::duration<double>(limitSeconds);
    qint64 lastCount = shared->token.count();
    auto seen = clock.now();
    for (;;) {
        if (clock.wait(shared->ended, kTick))
            break;
        const qint64 count = shared->token.count();
        const auto now = clock.now();
        // The time counts from the tick that noticed a change. With a limit of 1 s, a count that
        // moved at 0.30 s is noticed at about 0.50 s, and Stalled comes at about 1.50 s if nothing
        // more is added.
        if (count != lastCount) {
            lastCount = count;
            seen = now;
            continue;
        }
        if (now - seen >= limit) {
            shared->token.abandon();
            throw Stalled {};
        }
    }
    if (shared->error)
        std::rethrow_exception(shared->error);
}

void copy(const QString& source, const QString& destination, Token& token)
{
    const FileDescriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        fail("cannot open the copy's source");
    const FileDescriptor out(
        // A new file only: an original is never truncated or written over,
        // not even when both paths name the same file.
        ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.get() < 0)
        fail("cannot open the copy's destination");
    std::vector<char> buffer(kCopyChunk);
    // Opening the files may itself have hung past the limit, so the mark is tested before any byte
    // is copied.
    if (token.abandoned())
        throw Stalled {};
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("cannot read the copy's source");
        if (got == 0)
            return;
        ssize_t written = 0;
        // A write may take less than it was given: of 65536 bytes it may take 40000, and the next
        // round then offers the remaining 25536 from that offset.
        while (written < got) {
            const ssize_t put = ::write(out.get(), buffer.data() + written, size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                // A write that returns 0 sets no errno, so one is supplied for fail() to report.
                if (put == 0)
                    errno = EIO;
                fail("cannot write the copy");
            }
            written += put;
            token.add(put);
        }
        if (token.abandoned())
            throw Stalled {};
    }
}

} // namespace vt::StallWatch
