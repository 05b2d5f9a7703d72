// The reach helper: the calls of the application's drive probes, made in a
// child process so that a call stuck on a hung share holds nothing of the
// application. Writes the two errnos (0 for success) to standard output as two
// native ints.
#include "platform/ReachCalls.h"

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 64;
    int errors[2] = { 0, -1 };
    vt::ReachCalls::make(argv[1], argv[2], errors);
    return ::write(1, errors, sizeof errors) == ssize_t(sizeof errors) ? 0 : 1;
}
