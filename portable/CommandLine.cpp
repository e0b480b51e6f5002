/*
 * Gives a command's main its arguments as UTF-8 and its output streams as raw bytes, with one
 * implementation for Windows and one for other systems. On Windows the arguments are read again
 * from the process's own command line and the parameters are ignored; elsewhere argv is copied as
 * it is. The console's first code page is kept in a variable that the exit handler reads.
 */
#include "CommandLine.h"

#ifdef _WIN32
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

#ifdef _WIN32

namespace {

std::string utf8OfWide(const wchar_t *wide)
{
    // A length of -1 makes the size count the ending NUL: 1 means an empty string and 0 a failure,
    // and both give empty text.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size) - 1);
    return text;
}

UINT consoleCodePage = 0;

void restoreConsoleCodePage()
{
    ::SetConsoleOutputCP(consoleCodePage);
}

} // namespace

std::vector<std::string> commandArguments(int, char **)
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(utf8OfWide(wide[i]));
    ::LocalFree(wide);
    return args;
}

void useBinaryStandardStreams()
{
    // Text still buffered was written under the old mode, so it goes out before the switch.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    const bool console = ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR ||
                         ::GetFileType(::GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR;
    // Zero means nothing saved yet; a second call must not save UTF-8 as the page to put back.
    if (console && consoleCodePage == 0) {
        consoleCodePage = ::GetConsoleOutputCP();
        if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
            std::atexit(restoreConsoleCodePage);
    }
}

#else

std::vector<std::string> commandArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void useBinaryStandardStreams()
{
}

#endif
