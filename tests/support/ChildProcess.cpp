/*
 * Runs other programs to their end with their output captured, and starts children that play a
 * role registered in this test program. Roles are put in one shared table while static objects are
 * built, before main. On POSIX a child is a fork that finds its role in the memory it inherited.
 * On Windows the same executable is started again with a marker argument, and runTestsOrChildRole
 * must see it before GoogleTest starts, so the program's main has to go through that function. A
 * ChildProcess is ended once, by wait() or kill(), and keeps the status from then on.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#ifdef _WIN32
#include <cwchar>

#include <windows.h>

#include <shellapi.h>
#else
#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Marks a command line as a child's on Windows: program, this option, the role's name, then its
// arguments.
constexpr const char *ChildOption = "--ovarel-child";

std::map<std::string, ChildRole::Body> &roles()
{
    // A local static is built on first use. ChildRole objects in other source files register
    // during static initialization, whose order between files is not fixed, so a plain global
    // might not exist yet.
    static std::map<std::string, ChildRole::Body> all;
    return all;
}

int playRole(const std::string &role, const std::vector<std::string> &args)
{
    const auto found = roles().find(role);
    // An unknown role ends with 127, the status also used below for a program that cannot be
    // executed.
    return found == roles().end() ? 127 : found->second(args);
}

std::string readWhole(const fs::path &path)
{
    // Binary mode keeps line ends as they were written. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#ifdef _WIN32

std::wstring wide(const std::string &utf8)
{
    // The first call only measures. The length is passed explicitly, so no ending 0 is counted,
    // and an empty string gives size 0 and an empty result.
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          size);
    return text;
}

std::string utf8(const wchar_t *text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // With -1 as length the measured size includes the ending 0, hence the - 1: "ab" measures 3
    // and needs a string of 2. A failed call gives 0 and an empty string.
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// One argument as CommandLineToArgvW reads it back: quoted, backslashes
// doubled only before a quote.
void appendQuoted(std::wstring &line, const std::wstring &arg)
{
    line += L" \"";
    // Counts the backslashes held back until the next character shows whether they must be
    // doubled.
    std::size_t slashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Before a quote the run is doubled and one more escapes the quote: a\"b is written
        // a\\\"b. Before any other character the backslashes stay as they are.
        line.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        line += c;
    }
    line.append(2 * slashes, L'\\');
    line += L'"';
}

// This process's environment with `changes` made, as CreateProcessW takes it:
// "NAME=value" strings, each ended by a 0, the whole ended by one more.
std::wstring environmentWith(const std::vector<std::pair<std::string, std::string>> &changes)
{
    std::wstring block;
    wchar_t *own = ::GetEnvironmentStringsW();
    for (const wchar_t *entry = own; entry != nullptr && *entry != L'\0';
         entry += std::wcslen(entry) + 1) {
        const std::wstring text = entry;
        bool replaced = false;
        for (const auto &change : changes) {
            const std::wstring named = wide(change.first) + L"=";
            // Windows ignores case in variable names. The "=" is part of the comparison so that
            // changing PATH does not drop PATHEXT.
            replaced = replaced || ::_wcsnicmp(text.c_str(), named.c_str(), named.size()) == 0;
        }
        if (!replaced)
            block += text + L'\0';
    }
    ::FreeEnvironmentStringsW(own);
    for (const auto &[name, value] : changes)
        block += wide(name) + L"=" + wide(value) + L'\0';
    return block + L'\0';
}

// Returns the process handle, which the caller must close, or nullptr when the process did not
// start. Without `out` the child inherits no handles.
HANDLE start(const fs::path &program, const std::vector<std::string> &args, const fs::path &folder,
             HANDLE out, HANDLE err,
             const std::vector<std::pair<std::string, std::string>> &environment = {})
{
    // A Windows path cannot contain a quote, so plain quotes are enough here. The line is a
    // modifiable string because CreateProcessW may write into it.
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const std::string &a : args)
        appendQuoted(line, wide(a));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (out != nullptr) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        // The flag makes all three handles count, so the standard input has to be filled in as
        // well.
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
    }
    // Left empty, it is passed as nullptr and the child gets this process's environment unchanged.
    std::wstring block;
    if (!environment.empty())
        block = environmentWith(environment);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, out != nullptr,
                          CREATE_UNICODE_ENVIRONMENT, block.empty() ? nullptr : block.data(),
                          folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return nullptr;
    ::CloseHandle(info.hThread);
    return info.hProcess;
}

HANDLE inheritableFile(const fs::path &path)
{
    // The TRUE makes the handle inheritable; without it the child could not write to the file.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int exitStatus(HANDLE process)
{
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}

#endif

} // namespace

ChildRole::ChildRole(const std::string &name, Body body)
{
    // A second role with the same name replaces the first.
    roles()[name] = std::move(body);
}

bool waitForFile(const fs::path &path, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // With an error code, exists() reports a failure as false instead of throwing, and the wait
    // goes on.
    std::error_code ec;
    while (!fs::exists(path, ec)) {
        // Checked after the file, so the path is looked at once even when `seconds` is 0.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void touchFile(const fs::path &path)
{
    // Writes a single newline. The temporary stream is closed at the end of the statement, so the
    // file is there on return.
    std::ofstream(path, std::ios::binary).put('\n');
}

#ifdef _WIN32

ProgramRun runProgram(const fs::path &program, const std::vector<std::string> &args,
                      const fs::path &folder, const ProgramSetting &setting)
{
    ProgramRun run;
    const fs::path outPath = folder / "stdout.txt", errPath = folder / "stderr.txt";
    {
        const HANDLE out = inheritableFile(outPath);
        const HANDLE err = inheritableFile(errPath);
        const HANDLE process = start(program, args, folder, out, err, setting.environment);
        ::CloseHandle(out);
        ::CloseHandle(err);
        // Nothing was started: the status stays -1 and both outputs stay empty.
        if (process == nullptr)
            return run;
        run.status = exitStatus(process);
        ::CloseHandle(process);
    }
    run.out = readWhole(outPath);
    run.err = readWhole(errPath);
    return run;
}

int runTestsOrChildRole(int argc, char **argv)
{
    int count = 0;
    // The wide command line is read instead of argv so that role arguments come back as the UTF-8
    // they were given in.
    wchar_t **wideArgs = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wideArgs != nullptr && count >= 3 && utf8(wideArgs[1]) == ChildOption) {
        std::vector<std::string> args;
        for (int i = 3; i < count; ++i)
            args.push_back(utf8(wideArgs[i]));
        return playRole(utf8(wideArgs[2]), args);
    }
    ::LocalFree(wideArgs);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

ChildProcess::ChildProcess(const std::string &role, const std::vector<std::string> &args)
{
    wchar_t self[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    // A length equal to the buffer's means a truncated path. The object then stays not started,
    // and wait() gives -1.
    if (length == 0 || length >= MAX_PATH * 4)
        return;
    std::vector<std::string> all{ChildOption, role};
    all.insert(all.end(), args.begin(), args.end());
    if (const HANDLE process = start(self, all, {}, nullptr, nullptr))
        m_process = reinterpret_cast<std::intptr_t>(process);
}

ChildProcess::~ChildProcess()
{
    if (started() && !m_ended)
        kill();
    if (started())
        ::CloseHandle(reinterpret_cast<HANDLE>(m_process));
}

void ChildProcess::kill()
{
    if (!started() || m_ended)
        return;
    const HANDLE process = reinterpret_cast<HANDLE>(m_process);
    ::TerminateProcess(process, 255);
    ::WaitForSingleObject(process, INFINITE);
    // TerminateProcess only asks for the end, so the wait above comes first: once kill() returns,
    // the child is gone.
    m_ended = true;
    m_status = -1;
}

int ChildProcess::wait()
{
    // The status is fetched once. Later calls, or a call after kill(), return the kept value.
    if (started() && !m_ended) {
        m_status = exitStatus(reinterpret_cast<HANDLE>(m_process));
        m_ended = true;
    }
    return m_status;
}

#else

ProgramRun runProgram(const fs::path &program, const std::vector<std::string> &args,
                      const fs::path &folder, const ProgramSetting &setting)
{
    const fs::path outPath = folder / "stdout.txt", errPath = folder / "stderr.txt";
    // The pointers lead into `program` and `args`, which outlive the call. execv takes non-const
    // pointers but does not change the strings.
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Each failure before the start has its own status: 126 for the folder or the environment,
        // 125 for the memory limit, 127 when execv fails.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        for (const auto &[name, value] : setting.environment)
            if (::setenv(name.c_str(), value.c_str(), 1) != 0)
                ::_exit(126);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Set last, just before execv, which keeps the limit for the new program. The soft and
        // hard limits are both set.
        if (setting.addressSpace != 0) {
            const rlimit limit{setting.addressSpace, setting.addressSpace};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(125);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ProgramRun run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readWhole(outPath);
    run.err = readWhole(errPath);
    return run;
}

int runTestsOrChildRole(int argc, char **argv)
{
    // Forked children play their role without starting again: nothing to do here.
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

ChildProcess::ChildProcess(const std::string &role, const std::vector<std::string> &args)
{
    const pid_t pid = ::fork();
    // _exit leaves without running static destructors or flushing stdio buffers copied from the
    // parent, so the child neither prints pending output twice nor goes on with the tests.
    if (pid == 0)
        ::_exit(playRole(role, args));
    // A failed fork returns -1, which is just the value started() takes for no child.
    m_process = pid;
}

ChildProcess::~ChildProcess()
{
    if (started() && !m_ended)
        kill();
}

void ChildProcess::kill()
{
    if (!started() || m_ended)
        return;
    ::kill(static_cast<pid_t>(m_process), SIGKILL);
    ::waitpid(static_cast<pid_t>(m_process), nullptr, 0);
    // The child has been reaped and its number may be given to another process, so the flag keeps
    // later calls from signalling it.
    m_ended = true;
    m_status = -1;
}

int ChildProcess::wait()
{
    if (started() && !m_ended) {
        int status = 0;
        ::waitpid(static_cast<pid_t>(m_process), &status, 0);
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_ended = true;
    }
    return m_status;
}

#endif

bool ChildProcess::started() const
{
    return m_process != -1;
}
