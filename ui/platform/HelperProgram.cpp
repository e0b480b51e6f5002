/*
 * Hides what differs between Windows and POSIX in running a helper program: its file name, the
 * memory the machine has and the cap set on the child.
 */
#include "HelperProgram.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

QString helperProgramFile(const QString &name)
{
#ifdef Q_OS_WIN
    return name + QStringLiteral(".exe");
#else
    return name;
#endif
}

quint64 physicalMemory()
{
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return ::GlobalMemoryStatusEx(&status) ? quint64(status.ullTotalPhys) : 0;
#else
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 on failure, hence the tests. Both factors are widened before multiplying:
    // 4194304 pages of 4096 bytes make 17179869184.
    return pages > 0 && pageSize > 0 ? quint64(pages) * quint64(pageSize) : 0;
#endif
}

void limitAddressSpace(QProcess &process, quint64 bytes)
{
#ifdef Q_OS_WIN
    (void)process;
    (void)bytes;
#else
    // Runs in the child, between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([bytes] {
        const rlimit bound{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_AS, &bound);
    });
#endif
}
