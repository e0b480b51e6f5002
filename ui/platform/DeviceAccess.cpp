#include "DeviceAccess.h"

#include <QFile>

#ifdef _WIN32
// A port is opened for this user or not at all: held by another program is
// the only refusal Windows makes.
bool mayReadAndWriteDevice(const QString &)
{
    return true;
}
#else
#include <unistd.h>

bool mayReadAndWriteDevice(const QString &path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}
#endif
