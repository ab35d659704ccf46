// A print run keeps no record per page: the most heap it holds at once is
// the same for 9,999 pages as for 100.  Every allocation of the test program
// is counted here (operator new), the run's own included.
#include <malloc.h>

#include <cstdlib>
#include <new>
#include <string>

#include "support/harness.h"

namespace {

// Bytes held now and the most held since the last reset.
std::size_t held = 0;
std::size_t peak = 0;
bool counting = false;

void* counted_alloc(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    if (counting) {
        held += malloc_usable_size(block);
        if (held > peak) peak = held;
    }
    return block;
}

void counted_free(void* block) {
    if (block == nullptr) return;
    if (counting) {
        const std::size_t size = malloc_usable_size(block);
        held = held > size ? held - size : 0;
    }
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* block) noexcept { counted_free(block); }
void operator delete[](void* block) noexcept { counted_free(block); }
void operator delete(void* block, std::size_t) noexcept { counted_free(block); }
void operator delete[](void* block, std::size_t) noexcept { counted_free(block); }

namespace casepad::test {
namespace {

class PrintRunMemory : public ProgramTest {
protected:
    // The most heap held at once over a command-line run of `pages` pages
    // to /dev/null, beyond what was held before it.
    std::size_t peak_of_run(int pages) {
        reset_program_state();
        std::FILE* out = std::tmpfile();
        held = 0;
        peak = 0;
        counting = true;
        const int status = run_command(
            machine, {"casepad", "-n", std::to_string(pages), "-d", "epson", "-o", "/dev/null"}, {out, out, -1, false});
        counting = false;
        std::fclose(out);
        EXPECT_EQ(status, 0);
        return peak;
    }
};

TEST_F(PrintRunMemory, TheMostHeapOfARunDoesNotGrowWithItsPages) {
    const std::size_t short_run = peak_of_run(100);
    const std::size_t long_run = peak_of_run(9999);
    EXPECT_GT(short_run, 0u) << "nothing was counted";
    // A record of 8 bytes a page would add some 80 KB to the long run.
    EXPECT_LT(long_run, short_run + 8 * 1024) << "100 pages: " << short_run << " bytes, 9,999: " << long_run;
}

}  // namespace
}  // namespace casepad::test
