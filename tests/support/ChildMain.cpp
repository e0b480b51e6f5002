// The main of the test programs whose tests start children of their own
// (ChildProcess.h).

#include "ChildProcess.h"

int main(int argc, char **argv)
{
    return runTestsOrChildRole(argc, argv);
}
