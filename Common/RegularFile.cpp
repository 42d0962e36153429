#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

private:
    int m_fd;
};

} // namespace

RegularFile::Status RegularFile::readInto(const char *path, std::size_t maxSize, Resize resize,
                                          void *buffer, std::size_t &size, int &error)
{
    error = 0;
    size = 0;
    // Room for the byte past the cap.
    maxSize = std::min<std::size_t>(maxSize, SIZE_MAX / 4);
    // Non-blocking: opening a FIFO then returns at once, and it is turned
    // away below as not a regular file. O_NOCTTY: a terminal in the file's
    // place does not become ours.
    const Descriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            error = 0;
            return Status::Missing;
        }
        return Status::Failed;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        error = errno;
        return Status::Failed;
    }
    if (!S_ISREG(st.st_mode))
        return Status::NotRegular;
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxSize)
        return Status::TooLarge;

    // Sized from the file, with one byte more to see the end in one read. A
    // file that grows meanwhile (or, as under /proc, says it is empty) grows
    // the buffer, to one byte past the cap at most.
    std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
    char *data = resize(buffer, capacity);
    for (;;) {
        if (size == capacity) {
            if (capacity > maxSize)
                return Status::TooLarge;
            capacity = std::min(std::max<std::size_t>(2 * capacity, 4096), maxSize + 1);
            data = resize(buffer, capacity);
        }
        const ssize_t n = ::read(fd.get(), data + size, capacity - size);
        if (n < 0 && errno == EINTR)
            continue;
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
