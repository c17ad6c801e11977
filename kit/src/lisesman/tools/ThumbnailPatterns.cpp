// Draws the three checkered pictures of the material thumbnail scene's
// walls and floor ("textures/patterns" in the data folder) as TIFF files
// through the kit's own TIFF driver: blue and grey checks for the back
// wall, blue and white for the floor, black and grey for the left wall.
// Each picture is four by four squares, so that a wrapped image repeats
// it seamlessly. Run at build: the folder is the data folder's
// "textures/patterns".
#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvtif.h"
#include "limemman.h"
#include "lisystem.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kFileControl = 0x1A000D;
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

LtStatus Write(LtDriver driver, const std::string &path, const std::vector<unsigned char> &rgb)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 2;
    LtData pointer = RlDataPointer(file);
    LtStatus status = LiDriverSetControl(driver, kFileControl, &pointer);
    status |= LiDriverDisplayBegin(driver);
    status |= LiDriverImageBegin(driver, 0, kSide - 1, 0, kSide - 1);
    for (int y = 0; y < kSide && !(status & 2); ++y)
        status |= LiDriverScanRGBNat8(driver, y, &rgb[size_t(y) * kSide * 3]);
    status |= LiDriverImageEnd(driver);
    status |= LiDriverDisplayEnd(driver);
    LtData none = RlDataPointer(nullptr);
    LiDriverSetControl(driver, kFileControl, &none);
    if (std::fclose(file) != 0)
        status |= 2;
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    if (LiSystemInitialise() != 0 || LiInstallModule(LiEntryMemory) != 0 ||
        LiInstallModule(LiEntryDriver) != 0 || LiInstallModule(LiEntryDriverTif) != 0 ||
        LiSystemStart() != 0) {
        std::fprintf(stderr, "the kit did not start\n");
        return 1;
    }
    LtDriver driver = LiDriverFindFromName("lidrvtif");
    int failed = driver ? 0 : 1;
    for (const Pattern &p : kPatterns) {
        if (!driver)
            break;
        const std::string path = std::string(argv[1]) + "/" + p.file;
        if (Write(driver, path, Draw(p)) & 2) {
            std::fprintf(stderr, "%s could not be written\n", path.c_str());
            failed = 1;
        }
    }
    LiSystemTerminate();
    return failed;
}
