/*
 * Reads the first bytes of a file into a string; the type check works on the open descriptor, so
 * the file tested is the file read.
 */
#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace casepad {

std::string regular_file_start(const std::string& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::vector<char> chunk(limit);
        while (text.size() < limit) {
            // Asks only for what is still missing, so short reads never carry text past limit.
            const ssize_t got = ::read(fd, chunk.data(), limit - text.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            text.append(chunk.data(), static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return text;
}

}  // namespace casepad
