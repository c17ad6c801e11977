// Draws the three checkered pictures of the material thumbnail scene's
// walls and floor ("textures/patterns" in the data folder) as TIFF files
// through the kit's own TIFF driver: blue and grey checks for the back
// wall, blue and white for the floor, black and grey for the left wall.
// Each picture is four by four squares, so that a wrapped image repeats
// it seamlessly. Run at build: the folder is the data folder's
// "textures/patterns".
#include "tools/PictureTool.h"
#include "lidrvtif.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr int kSide = 64, kSquares = 4;

struct Pattern
{
    const char *file;
    unsigned char first[3], second[3];
};

const Pattern kPatterns[] = {
    {"bluegreychecks.tif", {64, 96, 176}, {168, 168, 168}},
    {"bluewhitechecks.tif", {64, 96, 176}, {255, 255, 255}},
    {"blackgreychecks.tif", {24, 24, 24}, {168, 168, 168}},
};

std::vector<unsigned char> Draw(const Pattern &p)
{
    constexpr int square = kSide / kSquares;
    std::vector<unsigned char> rgb(size_t{kSide} * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const unsigned char *c = ((x / square + y / square) % 2) ? p.second : p.first;
            for (int i = 0; i < 3; ++i)
                rgb[(size_t(y) * kSide + x) * 3 + i] = c[i];
        }
    return rgb;
}

} // namespace

int main(int argc, char **argv)
{
    return picturetool::Main(argc, argv, LiEntryDriverTif, "lidrvtif", kSide, kSide, kPatterns, Draw,
                             [](const Pattern &p) { return p.file; });
}
