#pragma once

// Other processes for the tests, on POSIX and on Windows alike: a program run
// to its end with its output kept, and a child of this test program that runs
// a named role until it ends or is killed (a save killed in the middle, a lock
// held by another program).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun
{
    int status = -1; // the exit status; -1 when it did not exit by itself
    std::string out;
    std::string err;
};

// What a program run gets besides its arguments.
struct ProgramSetting
{
    // Variables set (or replaced) in the program's environment, as UTF-8.
    std::vector<std::pair<std::string, std::string>> environment;
    // On POSIX, when not 0, the program's address space is limited to that
    // many bytes (status 125 when it cannot be set); Windows has no such limit.
    std::uint64_t addressSpace = 0;
};

// Runs `program` with `args` in `folder`, never through a shell; its standard
// output and error are kept in files of `folder` and read back.
ProgramRun runProgram(const std::filesystem::path &program, const std::vector<std::string> &args,
                      const std::filesystem::path &folder, const ProgramSetting &setting = {});

// A role that this test program plays in a child process: it gets its
// arguments and returns the child's exit status. Declared at namespace scope:
//   const ChildRole saver("save-loop", [](const std::vector<std::string> &args) {...});
class ChildRole
{
public:
    using Body = std::function<int(const std::vector<std::string> &args)>;
    ChildRole(const std::string &name, Body body);
};

// The test program's main: plays the role its arguments name, or runs the tests.
int runTestsOrChildRole(int argc, char **argv);

class ChildProcess
{
public:
    // Starts the role `role` with `args` in a child process: forked on POSIX,
    // this program started again on Windows.
    ChildProcess(const std::string &role, const std::vector<std::string> &args);
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    // Kills the child if it still runs.
    ~ChildProcess();

    bool started() const;
    // Ends the child at once, as a crash or a power cut would, and waits for it.
    void kill();
    // Waits for the child's end: its exit status, or -1 when it was killed.
    int wait();

private:
    std::intptr_t m_process = -1; // the process number on POSIX, its handle on Windows
    bool m_ended = false;
    int m_status = -1;
};

// Waits until `path` exists; false after `seconds`.
bool waitForFile(const std::filesystem::path &path, int seconds = 60);

// Creates the empty file `path`: a sign from one process to another.
void touchFile(const std::filesystem::path &path);
