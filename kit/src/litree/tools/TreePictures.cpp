// Draws the nine built-in tree pictures into a folder as ".rli" files
// through the kit's picture file driver: each a trunk and a crown of the
// type's shape and colours on black, which the "treemask" shader makes
// transparent. The first row is the picture's bottom, where the tree
// stands. Run at build: the folder is the data folder's "trees".
#include "tools/PictureTool.h"
#include "lidrvrli.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 64, kHeight = 128;

enum class Crown
{
    Round,
    Cone,
    Tall,
};

struct Picture
{
    const char *file;
    Crown crown;
    // Crown and trunk colours, the crown's bottom and top rows and its
    // half width at the widest.
    unsigned char leaves[3], bark[3];
    int low, high, half;
};

const Picture kPictures[] = {
    {"birch.rli", Crown::Tall, {120, 170, 60}, {220, 220, 210}, 40, 124, 20},
    {"chestnut.rli", Crown::Round, {60, 120, 40}, {90, 60, 40}, 36, 124, 30},
    {"hc_nut.rli", Crown::Round, {50, 110, 45}, {80, 55, 35}, 34, 126, 31},
    {"lime.rli", Crown::Round, {110, 160, 60}, {100, 75, 50}, 40, 124, 26},
    {"conifer.rli", Crown::Cone, {30, 80, 40}, {80, 50, 30}, 16, 126, 24},
    {"sapling.rli", Crown::Tall, {130, 180, 70}, {110, 80, 50}, 60, 110, 12},
    {"beech.rli", Crown::Round, {80, 130, 40}, {120, 110, 100}, 38, 124, 30},
    {"sycamore.rli", Crown::Round, {70, 125, 50}, {110, 90, 70}, 40, 126, 29},
    {"xmastree.rli", Crown::Cone, {20, 90, 35}, {90, 55, 30}, 12, 126, 28},
};

bool InCrown(const Picture &p, int x, int y)
{
    if (y < p.low || y > p.high)
        return false;
    const double dx = std::fabs(x + 0.5 - kWidth / 2.0);
    const double u = double(y - p.low) / (p.high - p.low);
    switch (p.crown) {
    case Crown::Cone:
        return dx <= p.half * (1 - u);
    case Crown::Tall:
        return dx <= p.half * std::sqrt(std::fmax(0.0, 1 - (2 * u - 1) * (2 * u - 1))) * 0.8 + 1;
    case Crown::Round:
    default:
        return dx <= p.half * std::sqrt(std::fmax(0.0, 1 - (2 * u - 1) * (2 * u - 1)));
    }
}

std::vector<unsigned char> Draw(const Picture &p)
{
    std::vector<unsigned char> rgb(size_t{kWidth} * kHeight * 3, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char *c = nullptr;
            if (InCrown(p, x, y))
                c = p.leaves;
            else if (y < p.low + 8 && std::fabs(x + 0.5 - kWidth / 2.0) <= 3)
                c = p.bark;
            if (!c)
                continue;
            // A little shading across the crown, darker to the right.
            const double shade = 1 - 0.25 * x / kWidth;
            for (int i = 0; i < 3; ++i)
                rgb[(size_t(y) * kWidth + x) * 3 + i] = static_cast<unsigned char>(c[i] * shade);
        }
    return rgb;
}

} // namespace

int main(int argc, char **argv)
{
    return picturetool::Main(argc, argv, LiEntryDriverRli, "lidrvrli", kWidth, kHeight, kPictures, Draw,
                             [](const Picture &p) { return p.file; });
}
