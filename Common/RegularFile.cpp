#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// One read, repeated when a signal interrupts it: the bytes read, 0 at the
// end, -1 with errno set.
ssize_t readSome(int fd, char *data, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

RegularFile::Status RegularFile::readInto(const char *path, std::size_t maxSize, Resize resize,
                                          void *buffer, std::size_t &size, int &error)
{
    error = 0;
    size = 0;
    // Room for the byte past the cap.
    maxSize = std::min<std::size_t>(maxSize, SIZE_MAX / 4);
    int descriptor = -1;
    long long fileSize = 0;
    const Status opened = openRegular(path, descriptor, fileSize, error);
    if (opened != Status::Read)
        return opened;
    const Descriptor fd(descriptor);
    if (static_cast<unsigned long long>(fileSize) > maxSize)
        return Status::TooLarge;

    // Sized from the file, with one byte more to see the end in one read. A
    // file that grows meanwhile (or, as under /proc, says it is empty) grows
    // the buffer, to one byte past the cap at most.
    std::size_t capacity = static_cast<std::size_t>(fileSize) + 1;
    char *data = resize(buffer, capacity);
    for (;;) {
        if (size == capacity) {
            if (capacity > maxSize)
                return Status::TooLarge;
            capacity = std::min(std::max<std::size_t>(2 * capacity, 4096), maxSize + 1);
            data = resize(buffer, capacity);
        }
        const ssize_t n = readSome(fd.get(), data + size, capacity - size);
        if (n < 0) {
            error = errno;
            return Status::Failed;
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    return size > maxSize ? Status::TooLarge : Status::Read;
}

RegularFile::Status RegularFile::openRegular(const char *path, int &fd, long long &size, int &error)
{
    fd = -1;
    size = 0;
    error = 0;
    // Non-blocking: opening a FIFO then returns at once, and it is turned
    // away below as not a regular file. O_NOCTTY: a terminal in the file's
    // place does not become ours.
    Descriptor opened(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (opened.get() < 0) {
        error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            error = 0;
            return Status::Missing;
        }
        return Status::Failed;
    }
    struct stat st;
    if (::fstat(opened.get(), &st) != 0) {
        error = errno;
        return Status::Failed;
    }
    if (!S_ISREG(st.st_mode))
        return Status::NotRegular;
    if (st.st_size < 0)
        return Status::TooLarge;
    size = static_cast<long long>(st.st_size);
    fd = opened.release();
    return Status::Read;
}

RegularFile::Status RegularFile::copy(const char *path, int target, int &error, bool &writing)
{
    writing = false;
    int descriptor = -1;
    long long size = 0;
    const Status opened = openRegular(path, descriptor, size, error);
    if (opened != Status::Read)
        return opened;
    const Descriptor fd(descriptor);
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = readSome(fd.get(), buffer.data(), buffer.size());
        if (n < 0) {
            error = errno;
            return Status::Failed;
        }
        if (n == 0)
            return Status::Read;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w =
                ::write(target, buffer.data() + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                error = errno;
                writing = true;
                return Status::Failed;
            }
            written += w;
        }
    }
}

std::string RegularFile::realPath(const char *path, int &error)
{
    error = 0;
    char *real = ::realpath(path, nullptr);
    if (!real) {
        error = errno;
        return std::string();
    }
    std::string result(real);
    std::free(real);
    return result;
}

std::string RegularFile::realPath(const char *path)
{
    int error = 0;
    return realPath(path, error);
}
