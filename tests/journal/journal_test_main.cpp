// The journal's tests need a Qt application: Qt SQL loads its SQLite driver
// through it, and the recorder and the reader answer through its event loop.

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
