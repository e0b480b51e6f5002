// Opens the port named as ScaleConnection does and prints why it could not,
// or nothing. The scale tests run it as an unprivileged user (root opens any port).

#include "ScaleConnection.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    ScaleSettings settings;
    settings.Port = QString::fromLocal8Bit(argv[1]);
    std::fputs(ScaleConnection::tryOpen(settings).toUtf8().constData(), stdout);
    return 0;
}
