// Picture files of any bytes: decoding must neither crash nor run away, a PNG
// whose chunks cannot fit in the file must give no picture, and decoding the
// same file twice must give the same picture (no unwritten pixels).
//
// Input: the file's bytes.

#include "FuzzSupport.h"
#include "ImageFile.h"
#include "PngChunks.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdint>
#include <string>

namespace {

std::string g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_imagefile";
    static char *argv[] = {name, nullptr};
    // Qt finds its picture format plug-ins through the application.
    new QCoreApplication(argc, argv);
    g_path = fuzz::makeTempDir("fuzz_imagefile") + "/picture.png";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const PngChunks png(bytes);
    // Decoding strips only files whose chunks fit.
    if (png.isPng() && png.framingFits()) {
        const PngChunks stripped(png.withoutTransparency());
        FUZZ_CHECK(stripped.isPng() && !stripped.hasRgb16Key(), "tRNS left in place");
        FUZZ_CHECK(stripped.framingFits(), "stripping broke the framing");
    }

    const QImage cached = ImageFile::decodeCached(bytes);
    if (png.isPng() && !png.framingFits())
        FUZZ_CHECK(cached.isNull(), "a PNG whose chunks do not fit was decoded");

    fuzz::writeFile(g_path, data, size);
    ImageFile file;
    const QImage loaded = file.load(QString::fromStdString(g_path));
    FUZZ_CHECK(loaded == cached, "two decodes of one file differ");
    return 0;
}
