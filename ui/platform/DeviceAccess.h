#pragma once

// Whether this user may read and write a device such as a serial port, as the
// system's permissions say: Qt reports a refused port and a port held by
// another program alike, and only the permissions tell them apart.

#include <QString>

bool mayReadAndWriteDevice(const QString &path);
