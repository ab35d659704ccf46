/*
 * Asks a printer's device node for its status and opens it for printing. Both status() and
 * is_print_device() go through query_printer_node, which opens and closes the node each time, so
 * no descriptor stays open between queries. open() instead passes its descriptor on to
 * make_fd_sink.
 */
#include "printers/printer_node.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/stream_sinks.h"

namespace casepad {

namespace {

// O_NOCTTY keeps a terminal found at the path from becoming the program's controlling one.
constexpr int NODE_FLAGS = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

int open_node(const char* path) {
    int fd = -1;
    do {
        fd = ::open(path, NODE_FLAGS);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

LpDriver driver_of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) return lp_driver_for_major(major(st.st_rdev));
    // The fallback for anything but a character device, or when fstat fails.
    return LpDriver::parallel;
}

}  // namespace

bool printer_node_exists(const char* path) {
    struct stat st {};
    return path != nullptr && ::stat(path, &st) == 0;
}

LpAnswer query_printer_node(const char* path) {
    LpQuery query{0, 0, 0};
    const int fd = open_node(path);
    // lp_answer returns on an open error before it looks at the driver, so which one is given does
    // not matter.
    if (fd < 0) return lp_answer(LpDriver::parallel, LpQuery{errno, 0, 0});
    const LpDriver driver = driver_of(fd);
    int raw = 0;
    int result = -1;
    do {
        result = ::ioctl(fd, LPGETSTATUS, &raw);
    } while (result < 0 && errno == EINTR);
    // Saved before the close, which may change errno.
    if (result < 0) query.ioctl_error = errno;
    query.raw = raw;
    ::close(fd);
    return lp_answer(driver, query);
}

std::uint8_t PrinterNodePort::status() { return query_printer_node(path.c_str()).status; }

bool PrinterNodePort::is_print_device() { return query_printer_node(path.c_str()).print_device; }

SinkResult PrinterNodePort::open(const PrintRequest& request) {
    // The device gets the driver's bytes, with the driver's own paper command.
    if (!request.paper.empty())
        return {nullptr, Reason{"--paper is for a PDF, and " + path + " takes the driver's bytes"}};
    const int fd = open_node(path.c_str());
    if (fd < 0) return {nullptr, Reason::from_errno()};
    const int flags = ::fcntl(fd, F_GETFL);
    // Left non-blocking, a full printer buffer would read as a write error.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        // Taken before the close for the same reason as in the query.
        Reason why = Reason::from_errno();
        ::close(fd);
        return {nullptr, std::move(why)};
    }
    return make_fd_sink(fd);
}

}  // namespace casepad
