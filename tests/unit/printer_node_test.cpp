// Printer device nodes asked and opened without ever waiting: missing
// nodes, files and folders that are no printer, a FIFO nobody reads.
// Everything lives in a temporary folder; /dev is never touched.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cerrno>
#include <string>

#include "devices/devices.h"
#include "printers/printer_node.h"
#include "support/harness.h"

namespace casepad::test {
namespace {

// Each test gets its own temporary folder, so the name lp0 can be reused without one test seeing
// another's node.
class PrinterNode : public ProgramTest {
protected:
    TempDir dir;
    std::string at(const char* name) const { return dir.path + "/" + name; }
    std::string make_file(const char* name, const std::string& contents = "") const {
        const std::string path = at(name);
        // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed
        // and the file closed before the caller gets the path.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
};

TEST_F(PrinterNode, MissingNodeAnswersAsAnAbsentPrinter) {
    const std::string path = at("lp0");
    EXPECT_FALSE(printer_node_exists(path.c_str()));
    const LpAnswer a = query_printer_node(path.c_str());
    // True with status 0 is the answer for an absent printer; false marks something present that
    // is no printer.
    EXPECT_TRUE(a.print_device);
    EXPECT_EQ(int{a.status}, 0x00);
    EXPECT_FALSE(std::filesystem::exists(path));  // asking creates nothing
}

TEST_F(PrinterNode, NodeUnderAMissingFolderIsAbsentToo) {
    const LpAnswer a = query_printer_node(at("usb/lp0").c_str());
    EXPECT_TRUE(a.print_device);
    EXPECT_EQ(int{a.status}, 0x00);
}

TEST_F(PrinterNode, DanglingLinkDoesNotExist) {
    const std::string link = at("lp0");
    ASSERT_EQ(::symlink(at("gone").c_str(), link.c_str()), 0);
    // The link itself is there, so the check must follow it to its target; looking at the link
    // alone would report a node.
    EXPECT_FALSE(printer_node_exists(link.c_str()));
}

TEST_F(PrinterNode, PlainFileIsNoPrinter) {
    const std::string path = make_file("lp0", "keep");
    EXPECT_TRUE(printer_node_exists(path.c_str()));
    EXPECT_FALSE(query_printer_node(path.c_str()).print_device);
    EXPECT_EQ(read_file(path), "keep");  // asking leaves it alone
}

TEST_F(PrinterNode, FolderIsNoPrinter) {
    EXPECT_TRUE(printer_node_exists(dir.path.c_str()));
    EXPECT_FALSE(query_printer_node(dir.path.c_str()).print_device);
}

TEST_F(PrinterNode, NodeWeMayNotWriteIsNoPrinter) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may open any file";
    const std::string path = make_file("lp0");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(query_printer_node(path.c_str()).print_device);
}

// Without O_NONBLOCK each of these would wait for a reader for ever.
TEST_F(PrinterNode, FifoWithoutReaderNeitherHangsTheQueryNorTheOpening) {
    const std::string path = at("lp0");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_TRUE(printer_node_exists(path.c_str()));
    // Opening a FIFO for writing without blocking fails with ENXIO while nobody reads; the query
    // answers this like a missing node, although the node exists.
    const LpAnswer a = query_printer_node(path.c_str());
    EXPECT_TRUE(a.print_device);
    EXPECT_EQ(int{a.status}, 0x00);
    PrinterNodePort port;
    port.path = path;
    const SinkResult opened = port.open({});
    EXPECT_EQ(opened.value, nullptr);
    // The open's own error goes with the refusal, not left in errno.
    EXPECT_EQ(opened.why.error, ENXIO);
}

TEST_F(PrinterNode, OpenedNodeTakesBlockingWrites) {
    // A plain file stands in for the device: open accepts it although the query calls such a file
    // no printer, and its bytes can be read back.
    const std::string path = make_file("lp0");
    PrinterNodePort port;
    port.path = path;
    auto sink = std::move(port.open({}).value);
    ASSERT_NE(sink, nullptr);
    const std::uint8_t bytes[] = {27, 69, 'a', 10};
    EXPECT_TRUE(sink->write(bytes, sizeof bytes));
    EXPECT_TRUE(sink->close());
    // 27 is 0x1b and 69 is E. The literal is split because E and a are hex digits and would
    // otherwise be read into the escape.
    EXPECT_EQ(read_file(path), std::string("\x1b"
                                           "Ea\n"));
}

TEST_F(PrinterNode, FileInPlaceOfThePrinterGivesTheNoDeviceStatus) {
    PrinterNodePort port;
    port.path = make_file("lp0");
    use_printer(0, port);
    EXPECT_EQ(port_status(PORT_LPT1), PORT_NO_DEVICE);
    // The path changes after use_printer, and the next status must follow it, so the port is not
    // copied when it is registered.
    port.path = at("missing");
    EXPECT_EQ(port_status(PORT_LPT1), PORT_NOT_DETECTED);
}

}  // namespace
}  // namespace casepad::test
