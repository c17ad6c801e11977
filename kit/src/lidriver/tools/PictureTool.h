// What the kit's picture-drawing build tools share: writing one picture of
// RGB bytes, the first row at the top, through a kit driver into a file,
// and a tool's start: the kit with the memory, driver and one image-driver
// module, the driver found by name, each picture drawn and written into the
// folder the tool is given. Exit status 0 when every picture was written.
#pragma once

#include "dr_drivr.h"
#include "lidriver.h"
#include "limemman.h"
#include "lisystem.h"

#include <cstdio>
#include <string>
#include <vector>

namespace picturetool
{

inline constexpr LtNat32 kFileControl = 0x1A000D;

inline LtStatus Write(LtDriver driver, const std::string &path, const std::vector<unsigned char> &rgb,
                      int width, int height)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 2;
    LtData pointer = RlDataPointer(file);
    LtStatus status = LiDriverSetControl(driver, kFileControl, &pointer);
    status |= LiDriverDisplayBegin(driver);
    status |= LiDriverImageBegin(driver, 0, width - 1, 0, height - 1);
    for (int y = 0; y < height && !(status & 2); ++y)
        status |= LiDriverScanRGBNat8(driver, y, &rgb[size_t(y) * size_t(width) * 3]);
    status |= LiDriverImageEnd(driver);
    status |= LiDriverDisplayEnd(driver);
    LtData none = RlDataPointer(nullptr);
    LiDriverSetControl(driver, kFileControl, &none);
    if (std::fclose(file) != 0)
        status |= 2;
    return status;
}

// Runs the tool: draw(item) gives each item's RGB bytes, name(item) its
// file name.
template <typename Items, typename Draw, typename Name>
int Main(int argc, char **argv, LtEntryFunc module, const char *driverName, int width, int height,
         const Items &items, Draw draw, Name name)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    if (LiSystemInitialise() != 0 || LiInstallModule(LiEntryMemory) != 0 ||
        LiInstallModule(LiEntryDriver) != 0 || LiInstallModule(module) != 0 || LiSystemStart() != 0) {
        std::fprintf(stderr, "the kit did not start\n");
        return 1;
    }
    LtDriver driver = LiDriverFindFromName(driverName);
    int failed = driver ? 0 : 1;
    for (const auto &item : items) {
        if (!driver)
            break;
        const std::string path = std::string(argv[1]) + "/" + name(item);
        if (Write(driver, path, draw(item), width, height) & 2) {
            std::fprintf(stderr, "%s could not be written\n", path.c_str());
            failed = 1;
        }
    }
    LiSystemTerminate();
    return failed;
}

} // namespace picturetool
