// The relative luminance (WCAG: linear sRGB, 0 black to 1 white) of
// character cells in a screenshot, for the picture tests of a real terminal.
//
//   cell_luminance SHOT.ppm WIDTHxHEIGHT+LEFT+TOP ROW,COL[:left]...
//
// prints one line per cell: the luminance of its background (the colour
// most of its pixels have: a character covers less than half of its cell),
// the mean luminance of all its pixels, and a checksum of the pixels (so
// that a caller can tell the frames of a blinking cursor apart).  With
// ":left" the two luminances are of the cell's left half alone (where a bar
// stands), the checksum still of the whole cell.  SHOT is a
// binary PPM (P6, maxval 255) of the terminal's window; the cells are WIDTH
// by HEIGHT pixels, the first one LEFT and TOP pixels in.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

bool read_ppm(const char* path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.width >> p.height >> maxval;
    if (!in || magic != "P6" || maxval != 255 || p.width <= 0 || p.height <= 0) return false;
    in.get();  // the one white-space byte before the pixels
    // In one read: byte by byte through an iterator takes a tenth of a
    // second a picture, and a run measures hundreds.
    p.rgb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    return static_cast<std::size_t>(in.gcount()) == p.rgb.size();
}

double linear(unsigned char c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(const unsigned char* px) {
    return 0.2126 * linear(px[0]) + 0.7152 * linear(px[1]) + 0.0722 * linear(px[2]);
}

}  // namespace

int main(int argc, char* argv[]) {
    int cw = 0;
    int ch = 0;
    int left = 0;
    int top = 0;
    if (argc < 4 || std::sscanf(argv[2], "%dx%d+%d+%d", &cw, &ch, &left, &top) != 4 || cw <= 0 || ch <= 0) {
        std::fprintf(stderr, "usage: %s SHOT.ppm WIDTHxHEIGHT+LEFT+TOP ROW,COL...\n", argv[0]);
        return 2;
    }
    Picture p;
    if (!read_ppm(argv[1], p)) {
        std::fprintf(stderr, "%s: not a binary PPM with maxval 255\n", argv[1]);
        return 2;
    }
    for (int a = 3; a < argc; ++a) {
        int row = 0;
        int col = 0;
        int end = 0;
        const bool half =
            std::sscanf(argv[a], "%d,%d%n", &row, &col, &end) == 2 && std::string(argv[a] + end) == ":left";
        if (std::sscanf(argv[a], "%d,%d", &row, &col) != 2 || left + (col + 1) * cw > p.width ||
            top + (row + 1) * ch > p.height || row < 0 || col < 0 || left < 0 || top < 0) {
            std::fprintf(stderr, "cell %s is not in the picture\n", argv[a]);
            return 2;
        }
        double sum = 0;
        std::uint32_t checksum = 2166136261u;  // FNV-1a over the cell's pixels
        std::map<std::uint32_t, int> colours;
        const unsigned char* most = nullptr;
        int most_count = 0;
        const int measured = half ? cw / 2 : cw;
        for (int y = top + row * ch; y < top + (row + 1) * ch; ++y) {
            for (int x = left + col * cw; x < left + (col + 1) * cw; ++x) {
                const unsigned char* px = &p.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                                                  static_cast<std::size_t>(x)) *
                                                 3];
                for (int i = 0; i < 3; ++i) checksum = (checksum ^ px[i]) * 16777619u;
                if (x >= left + col * cw + measured) continue;
                sum += luminance(px);
                const int count = ++colours[static_cast<std::uint32_t>(px[0] << 16 | px[1] << 8 | px[2])];
                if (count > most_count) {
                    most_count = count;
                    most = px;
                }
            }
        }
        std::printf("%.4f %.4f %08x\n", luminance(most), sum / (measured * ch), checksum);
    }
    return 0;
}
