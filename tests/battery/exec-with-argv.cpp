// exec-with-argv PROGRAM ARG0-HEX
// Runs PROGRAM with exactly one argument, argv[0], given as hex digits so that
// any bytes get through; with "-", with no arguments at all. The environment
// is passed on unchanged. Lets a test hand the launcher any first argument.

#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

extern char **environ;

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: exec-with-argv PROGRAM ARG0-HEX|-\n");
        return 2;
    }
    QByteArray arg0 = QByteArray::fromHex(argv[2]);
    char *args[] = {arg0.data(), nullptr};
    if (std::strcmp(argv[2], "-") == 0)
        args[0] = nullptr;
    ::execve(argv[1], args, environ);
    std::fprintf(stderr, "exec-with-argv: %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
