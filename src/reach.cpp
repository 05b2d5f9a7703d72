// The reach helper: the lstat of a folder and of a name inside it that the
// application's drive probes make in a child process, so that a call stuck on
// a hung share holds nothing of the application. Writes the two errnos (0 for
// success) to standard output as two native ints.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 64;
    struct stat info { };
    int errors[2] = { 0, -1 };
    errors[0] = ::lstat(argv[1], &info) == 0 ? 0 : errno;
    if (errors[0] == 0)
        errors[1] = ::lstat(argv[2], &info) == 0 ? 0 : errno;
    return ::write(1, errors, sizeof errors) == ssize_t(sizeof errors) ? 0 : 1;
}
