// demo-art SUITE_FOLDER: draws the demo suite's pictures into SUITE_FOLDER/images.
// Shapes and gradients only, no fonts, so no display is needed and the
// pictures come out the same on every machine.

#include "ArtSet.h"

#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo-art SUITE_FOLDER\n");
        return 2;
    }
    return ArtSet().writeTo(QFile::decodeName(argv[1])) ? 0 : 1;
}
