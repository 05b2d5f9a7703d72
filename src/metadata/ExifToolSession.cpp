/*
 * Talks to one ExifTool child process through its standard streams. start() launches Perl and
 * installs handlers that fill an output and an error buffer, each under its own lock, from the
 * process's reader thread. execute() clears both, writes one argument per line and waits on a
 * semaphore until the numbered ready marker shows up. Commands share these buffers, so they must
 * come one after another, and a command's error text must be fetched before the next command
 * clears it. An abandoned session accepts no further commands.
 */
#include "metadata/ExifToolSession.h"

#include "platform/QoSWait.h"
#include "metadata/BundledPerl.h"
#include "metadata/ExifToolArguments.h"
#include "metadata/ExifToolWords.h"
#include "platform/AppResources.h"
#include "platform/ChildProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace vt {

namespace {

// The trimmed text, or absent when nothing is left.
std::optional<QString> trimmedText(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

const QString ExifToolSession::stderrDoneMarker = QStringLiteral("{vantorelle-stderr-done}");
const QString ExifToolSession::stderrStartMarker = QStringLiteral("{vantorelle-stderr-start}");

namespace {

// The current command's part of the standard-error text.
QString ownPart(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    // Without a start marker the whole text counts as the current command's.
    const qsizetype start = text.indexOf(ExifToolSession::stderrStartMarker);
    return start < 0 ? text : text.mid(start + ExifToolSession::stderrStartMarker.size());
}

} // namespace

namespace {
std::atomic<std::uint64_t> commandsRun = 0;
std::atomic<std::uint64_t> sessionsStarted = 0;
} // namespace

std::uint64_t ExifToolSession::commandCount()
{
    return commandsRun.load();
}

std::uint64_t ExifToolSession::startCount()
{
    return sessionsStarted.load();
}

ExifToolSession::ExifToolSession()
    : m_process(std::make_unique<ChildProcess>())
    , m_outSignal(std::make_shared<QSemaphore>(0))
{
}

ExifToolSession::~ExifToolSession()
{
    shutdown();
    // Members are destroyed in reverse order of declaration, which would leave the process,
    // declared first, until last. Resetting it here ends its reader thread while the buffers still
    // exist.
    m_process.reset();
}

QString ExifToolSession::installedConfig()
{
    return AppResources::path(QStringLiteral("ExifTool/Vantorelle.config"));
}

QStringList ExifToolSession::processArguments(
    const QString& script, const std::optional<QString>& lib, const QString& fallbackConfig)
{
    QStringList arguments;
    // Ahead of the script, "-I" is an option for Perl; after it, ExifTool would receive it.
    if (lib)
        arguments << QStringLiteral("-I") << *lib;
    arguments << script;
    // ExifTool accepts "-config" only as its first argument, so it directly follows the script.
    const QString config = QFileInfo(script).dir().filePath(QStringLiteral("Vantorelle.config"));
    if (QFileInfo(config).isFile())
        arguments << QStringLiteral("-config") << config;
    else if (!fallbackConfig.isEmpty() && QFileInfo(fallbackConfig).isFile())
        arguments << QStringLiteral("-config") << fallbackConfig;
    arguments << QStringLiteral("-stay_open") << QStringLiteral("True") << QStringLiteral("-@")
              << QStringLiteral("-");
    return arguments;
}

std::shared_ptr<ExifToolSession> ExifToolSession::start(
    const QString& script, const std::optional<QString>& lib)
{
    std::shared_ptr<ExifToolSession> session(new ExifToolSession());
    const std::optional<QString> perl = BundledPerl::url();
    if (!perl)
        throw ExifToolSessionError::sessionFailed(ExifToolWords::perlMissing());

    // The handlers run on the process's reader thread; the process (and with it
    // that thread) ends before the session's buffers do.
    ExifToolSession* self = session.get();
    session->m_process->setHandlers([self](const QByteArray& chunk) { self->onOutput(chunk); },
        [self](const QByteArray& chunk) { self->onError(chunk); });
    QString error;
    if (!session->m_process->start(*perl, processArguments(script, lib, installedConfig()), &error)) {
        // No process was started, so this makes the destructor's shutdown() return at once.
        session->m_shutDown = true;
        throw ExifToolSessionError::sessionFailed(error);
    }
    ++sessionsStarted;
    return session;
}

void ExifToolSession::onError(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return;
    std::lock_guard lock(m_errLock);
    m_errBuffer.append(chunk);
    // execute() clears the buffer but not this total, so error output keeps counting as progress.
    m_errTotal += chunk.size();
}

void ExifToolSession::onOutput(const QByteArray& chunk)
{
    std::uint32_t waiter;
    {
        std::lock_guard lock(m_outLock);
        if (chunk.isEmpty())
            m_outEOF = true;
        else
            m_outBuffer.append(chunk);
        waiter = m_waiterQoS;
    }
    std::shared_ptr<QSemaphore> signal = m_outSignal;
    QoSWait::signal([signal] { signal->release(); }, waiter);
}

QString ExifToolSession::execute(
    const QStringList& arguments, const std::function<std::int64_t()>& progress, double stallLimit)
{
    if (m_abandoned)
        throw ExifToolSessionError::stalled();
    ExifToolArguments::refuseLineBreaks(arguments);
    ++commandsRun;

    {
        std::lock_guard lock(m_errLock);
        m_errBuffer.clear();
    }
    {
        std::lock_guard lock(m_outLock);
        m_outBuffer.clear();
        m_waiterQoS = QoSWait::currentClass();
    }

    // bounded() excludes its limit, so n runs from 1 to 4294967295. With n = 17, "-execute17" is
    // answered by "{ready17}".
    const quint64 n = quint64(QRandomGenerator::global()->bounded(quint32(0xFFFFFFFFu))) + 1;
    QString text;
    for (const QString& argument : arguments)
        text += argument + QLatin1Char('\n');
    text += QStringLiteral("-execute") + QString::number(n) + QLatin1Char('\n');

    QStringEncoder encoder(QStringEncoder::Utf8);
    const QByteArray command = encoder.encode(text);
    // Checked before writing, so a command that cannot be encoded never reaches the process in
    // part.
    if (encoder.hasError())
        throw ExifToolSessionError::sessionFailed(ExifToolWords::commandNotEncodable());

    // A limit of 2.5 s becomes 2500 ms; the cap keeps the product within the range of int.
    const int writeLimitMs = stallLimit > 0 ? int(std::min(stallLimit * 1000.0, 2.0e9)) : 0;
    const int written = m_process->write(command, writeLimitMs);
    if (written == ETIMEDOUT) {
        // The process took none of the command for the whole stall limit.
        abandon();
        throw ExifToolSessionError::stalled();
    }
    if (written != 0)
        throw ExifToolSessionError::sessionFailed(
            ExifToolWords::writeFailed(QString::fromLocal8Bit(std::strerror(written))));

    const QByteArray marker = QByteArrayLiteral("{ready") + QByteArray::number(n) + '}';
    auto start = m_now();
    // No sum of zero or more equals -1, so the first round sets the clock.
    std::int64_t lastProgress = -1;
    for (;;) {
        qsizetype buffered;
        bool ended;
        {
            std::lock_guard lock(m_outLock);
            // The marker is looked for before the end of output is acted on, so a reply that
            // arrived just before the process ended is still returned.
            const qsizetype at = m_outBuffer.indexOf(marker);
            if (at >= 0) {
                const QByteArray reply = m_outBuffer.left(at) + QByteArrayLiteral("{ready}")
                    + m_outBuffer.mid(at + marker.size());
                m_outBuffer.clear();
                return QString::fromUtf8(reply);
            }
            buffered = m_outBuffer.size();
            ended = m_outEOF;
        }
        if (ended) {
            const std::optional<QString> errorText = drainErrorText();
            throw ExifToolSessionError::sessionFailed(
                errorText.value_or(ExifToolWords::exitedUnexpectedly()));
        }

        // The 250 ms timeout lets the loop check the caller's progress and the stall limit even
        // when no output arrives. Permits left over from earlier chunks only cost an extra round.
        m_outSignal->tryAcquire(1, 250);

        std::int64_t measure = buffered;
        {
            std::lock_guard lock(m_errLock);
            measure += m_errTotal;
        }
        if (progress)
            measure += progress();
        const auto now = m_now();
        // A change in the sum of buffered output, error total and the caller's count restarts the
        // clock. With a limit of 30, the session is abandoned once the sum has stood still for 30
        // s.
        if (measure != lastProgress) {
            lastProgress = measure;
            start = now;
        } else if (std::chrono::duration<double>(now - start).count() >= stallLimit) {
            abandon();
            throw ExifToolSessionError::stalled();
        }
    }
}

std::optional<QString> ExifToolSession::drainErrorText()
{
    // Ten rounds of 20 ms, because error text can arrive after the output stream has ended.
    for (int attempt = 0; attempt < 10; ++attempt) {
        {
            std::lock_guard lock(m_errLock);
            if (std::optional<QString> text = trimmedText(ownPart(m_errBuffer).toUtf8()))
                return text;
        }
        sleepMs(20);
    }
    return std::nullopt;
}

std::optional<QString> ExifToolSession::warningText()
{
    QString text;
    for (int attempt = 0; attempt < 100; ++attempt) {
        {
            std::lock_guard lock(m_errLock);
            text = ownPart(m_errBuffer);
        }
        if (text.contains(stderrDoneMarker))
            break;
        sleepMs(20);
    }
    // When the marker did not come in time, the text gathered so far is returned all the same.
    text.remove(stderrDoneMarker);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void ExifToolSession::shutdown()
{
    // exchange() lets only the first caller through; an abandoned session was already ended by
    // abandon().
    if (m_abandoned || m_shutDown.exchange(true))
        return;
    m_process->removeHandlers();
    if (!m_process->isRunning())
        return;
    // Leaving stay-open mode lets ExifTool exit by itself; it gets 50 rounds of 20 ms, about one
    // second, before the termination signal.
    m_process->write(QByteArrayLiteral("-stay_open\nFalse\n"), 200);
    m_process->closeInput();
    for (int attempt = 0; attempt < 50 && m_process->isRunning(); ++attempt)
        sleepMs(20);
    if (!m_process->isRunning())
        return;
    m_process->signal(SIGTERM);
    // A process that ignores the termination request is killed after the same wait.
    if (!m_process->waitForExit(1000))
        m_process->signal(SIGKILL);
}

void ExifToolSession::abandon()
{
    // Set first, so isAlive() is false and execute() refuses new commands even while the process
    // is still ending.
    m_abandoned = true;
    m_process->removeHandlers();
    if (m_process->isRunning())
        m_process->signal(SIGKILL);
    m_process->closeInput();
}

bool ExifToolSession::isAlive() const
{
    return !m_abandoned && m_process->isRunning();
}

} // namespace vt
