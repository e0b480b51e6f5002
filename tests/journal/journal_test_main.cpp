// The journal's tests need a Qt application: Qt SQL loads its SQLite driver
// through it, and the recorder and the reader answer through its event loop.
// They run in the Paris time zone, where a day begins at 23:00 UTC in winter,
// whatever the machine's zone.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char **argv)
{
    qputenv("TZ", "Europe/Paris");
    tzset();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
