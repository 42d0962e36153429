#ifndef REGULARFILE_H
#define REGULARFILE_H

#include <cstddef>
#include <string>

// Reading a file that comes from outside: only a regular file, never
// blocking (a FIFO or device in its place is refused, not waited on), and
// never more than a cap, also when the file grows while it is read.
class RegularFile
{
public:
    enum class Status
    {
        Read,       // the buffer holds the whole file (maybe empty)
        Missing,    // no such file (ENOENT, ENOTDIR)
        NotRegular, // a directory, FIFO, device or socket
        TooLarge,   // more than maxSize bytes
        Failed      // cannot be opened or read; error says why (ELOOP, EACCES, ...)
    };

    // Reads the file at path into buffer (std::string, QByteArray, ...: any
    // type with resize() and data()). The buffer is sized from the file, not
    // from the cap, and is left empty unless the status is Read. error gets
    // the errno for Failed, else 0.
    template <class Buffer>
    static Status read(const char *path, std::size_t maxSize, Buffer &buffer, int &error)
    {
        std::size_t size = 0;
        const Status status = readInto(path, maxSize, &resizeBuffer<Buffer>, &buffer, size, error);
        buffer.resize(static_cast<decltype(buffer.size())>(status == Status::Read ? size : 0));
        return status;
    }

    template <class Buffer>
    static Status read(const char *path, std::size_t maxSize, Buffer &buffer)
    {
        int error = 0;
        return read(path, maxSize, buffer, error);
    }

    // Copies the whole file at path, however large, to the open descriptor
    // target. Read reports a complete copy; Failed sets error to the errno of
    // the failed open, read or write (ENOSPC for a full disk), and writing
    // tells whether it was the write.
    static Status copy(const char *path, int target, int &error, bool &writing);

    // The path of the existing file or folder at path, absolute and without
    // links, "." or ".."; empty when it has none, error then the errno.
    static std::string realPath(const char *path, int &error);
    static std::string realPath(const char *path);

private:
    using Resize = char *(*)(void *buffer, std::size_t size);

    template <class Buffer> static char *resizeBuffer(void *buffer, std::size_t size)
    {
        Buffer &b = *static_cast<Buffer *>(buffer);
        b.resize(static_cast<decltype(b.size())>(size));
        return b.data();
    }

    // Opens path for reading if it is a regular file; fd is -1 unless Read.
    static Status openRegular(const char *path, int &fd, long long &size, int &error);
    static Status readInto(const char *path, std::size_t maxSize, Resize resize, void *buffer,
                           std::size_t &size, int &error);
};

#endif // REGULARFILE_H
