// Reads an application's desktop entry and builds the commands that open two
// files with it: every launch must hand the program a file whole, or quoted
// for the shell inside a script. A script that takes a file inside its text is
// then run for real by bash, dash and mksh, once with a hostile name filled in
// as the launch fills it and once with the name as "$VT_FILLED_NAME", the one
// form every shell reads as exactly one word: the two runs must hand the same
// arguments to the programs and leave the same files, or the name was split
// or ran.
#include "help/OpenIn.h"
#include "platform/DesktopExec.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kNameVariable = "VT_FILLED_NAME";
constexpr auto kRunLimit = std::chrono::seconds(2);

// Names that break out of any quoting the shell does not read as one word.
const std::vector<QString>& hostileNames()
{
    static const std::vector<QString> names {
        QStringLiteral("$(cd ..;touch PWNED).jpg"),
        QStringLiteral("a  b\t'c\"d`touch PWNED`;touch PWNED;$'\\''*\n%f $HOME.jpg"),
    };
    return names;
}

// Where the scripts run: a folder of its own whose only programs are a
// recorder of its arguments and touch. Run as nobody when the fuzzer is root,
// so that a script of the fuzzer's making can harm little beyond it.
struct Sandbox {
    std::string base;
    std::vector<std::string> shells;
    bool asNobody = false;

    Sandbox()
    {
        for (const char* shell : { "/bin/bash", "/bin/dash", "/bin/mksh" })
            if (::access(shell, X_OK) == 0)
                shells.emplace_back(shell);
        asNobody = ::geteuid() == 0;
        // Under /tmp when nobody must reach it: a private temporary folder is closed to it.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(asNobody || !tmp ? "/tmp" : tmp) + "/vt-fuzz-shell-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data()))
            return;
        base = buffer.data();
        ::chmod(base.c_str(), 0755);
        const std::string bin = base + "/bin";
        ::mkdir(bin.c_str(), 0755);
        std::ofstream recorder(bin + "/argvlog");
        recorder
            << "#!/bin/sh\nprintf '%s\\0' \"$@\" >> \"$VT_ARGV_LOG\"\nprintf '\\n' >> \"$VT_ARGV_LOG\"\n";
        recorder.close();
        ::chmod((bin + "/argvlog").c_str(), 0755);
        ::symlink("/usr/bin/touch", (bin + "/touch").c_str());
    }
    ~Sandbox()
    {
        std::error_code ignored;
        if (!base.empty())
            fs::remove_all(base, ignored);
    }
    bool usable() const { return !base.empty() && !shells.empty(); }
};

const Sandbox& sandbox()
{
    static const Sandbox box;
    return box;
}

// What a run did that a file's name could change.
struct Outcome {
    std::string arguments; // every recorded launch, NUL-separated
    std::vector<std::string> files; // what stands in the run's folder afterwards
    int status = 0;
    bool finished = true;
    bool operator==(const Outcome&) const = default;
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Outcome run(const std::string& shell, const std::vector<std::string>& arguments, const std::string& name)
{
    const Sandbox& box = sandbox();
    // A folder of its own each time: what a run leaves may not be removable.
    static int runs = 0;
    const std::string folder = box.base + "/run" + std::to_string(++runs);
    const std::string work = folder + "/a/work";
    const std::string log = folder + "/argv.log";
    std::error_code ignored;
    fs::create_directories(work, ignored);
    if (box.asNobody) {
        for (const std::string& path : { folder, folder + "/a", work })
            if (::chown(path.c_str(), 65534, 65534) != 0)
                return Outcome { {}, {}, -1, false };
    }

    std::vector<std::string> argv { shell };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env { "PATH=" + box.base + "/bin", "HOME=" + work, "LC_ALL=C",
        "VT_ARGV_LOG=" + log, std::string(kNameVariable) + "=" + name };
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Open in every process the run starts: its end is the end of them all.
    int alive[2];
    if (::pipe2(alive, O_CLOEXEC) != 0)
        return Outcome { {}, {}, -1, false };
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::dup2(alive[1], 9);
        ::fcntl(9, F_SETFD, 0);
        const rlimit cpu { 2, 2 };
        const rlimit size { 1 << 20, 1 << 20 };
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::setrlimit(RLIMIT_FSIZE, &size);
        if (box.asNobody) {
            const rlimit processes { 64, 64 };
            ::setrlimit(RLIMIT_NPROC, &processes);
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(126);
        }
        if (::chdir(work.c_str()) != 0)
            ::_exit(126);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(alive[1]);
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.finished = false;
            break;
        }
        pollfd wait { alive[0], POLLIN, 0 };
        if (::poll(&wait, 1, int(left.count())) > 0) {
            char byte;
            if (::read(alive[0], &byte, 1) <= 0)
                break;
        }
    }
    ::close(alive[0]);
    if (child > 0) {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    } else {
        outcome.finished = false;
    }
    outcome.arguments = readAll(log);
    fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, ignored);
    for (; !ignored && entry != fs::recursive_directory_iterator(); entry.increment(ignored))
        if (entry->path() != log)
            outcome.files.push_back(entry->path().lexically_relative(folder).string());
    std::sort(outcome.files.begin(), outcome.files.end());
    fs::remove_all(folder, ignored);
    return outcome;
}

bool hasScript(const vt::DesktopExec::Line& line)
{
    for (const vt::DesktopExec::Argument& argument : line.arguments)
        if (argument.script)
            for (const vt::DesktopExec::Piece& piece : argument.pieces)
                if (!piece.code.isNull())
                    return true;
    return false;
}

// The arguments after the program with every code standing for `name`: in the
// script quoted as a launch quotes it, or as the variable that holds it.
std::vector<std::string> filled(const vt::DesktopExec::Line& line, const QString& name, bool asVariable)
{
    std::vector<std::string> out;
    for (qsizetype i = 1; i < line.arguments.size(); ++i) {
        const vt::DesktopExec::Argument& argument = line.arguments[i];
        QString text;
        for (const vt::DesktopExec::Piece& piece : argument.pieces) {
            if (piece.code.isNull())
                text += piece.text;
            else if (!argument.script)
                text += name;
            else if (asVariable)
                text += QStringLiteral("\"$") + QLatin1String(kNameVariable) + QLatin1Char('"');
            else
                text += vt::DesktopExec::shellQuoted(name);
        }
        out.push_back(QFile::encodeName(text).toStdString());
    }
    return out;
}

void checkInShells(const vt::DesktopExec::Line& line)
{
    if (!hasScript(line) || !sandbox().usable())
        return;
    for (const QString& hostile : hostileNames()) {
        const std::string name = QFile::encodeName(hostile).toStdString();
        const std::vector<std::string> quoted = filled(line, hostile, false);
        const std::vector<std::string> reference = filled(line, hostile, true);
        for (const std::string& shell : sandbox().shells) {
            const Outcome expected = run(shell, reference, name);
            if (!expected.finished)
                continue;
            const Outcome got = run(shell, quoted, name);
            if (!got.finished || got == expected)
                continue;
            // A script that differs from run to run by itself ($$, $RANDOM) proves nothing.
            if (run(shell, reference, name) != expected)
                continue;
            std::fprintf(stderr, "%s: a filled-in name was split or ran: %s\n", shell.c_str(),
                got.arguments != expected.arguments ? "the programs were handed other arguments"
                    : got.files != expected.files   ? "other files were left"
                                                    : "the script ended otherwise");
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<vt::DesktopEntry> entry = vt::OpenIn::parseEntry(bytes);
    if (!entry)
        return 0;
    const QStringList files { QStringLiteral("/p/a b\"c.jpg"), QStringLiteral("/p/%f $HOME.jpg") };
    for (const QStringList& launch : vt::OpenIn::commandsFor(*entry, files)) {
        bool found = false;
        for (const QString& file : files) {
            const QString quoted = vt::DesktopExec::shellQuoted(file);
            for (const QString& argument : launch) {
                if (argument == file || argument.contains(quoted))
                    found = true;
            }
        }
        if (!found)
            std::abort();
    }
    if (const std::optional<vt::DesktopExec::Line> line = vt::DesktopExec::parse(entry->exec))
        checkInShells(*line);
    return 0;
}
