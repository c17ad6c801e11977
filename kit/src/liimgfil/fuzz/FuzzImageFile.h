// The image file readers' fuzz body: arbitrary bytes in a file are probed
// by one driver and, when it takes them, read into a kit image through the
// image-drawing driver. Nothing may crash, leak, hang or read past the
// file; a probe that answers 0 gives a size within the kit's limits, and
// the read keeps it. The seed replay test runs the same body.
#pragma once

#include "dr_drivr.h"
#include "if_driver.h"
#include "lidrvbmp.h"
#include "lidrvexr.h"
#include "lidrvrli.h"
#include "lidrvtif.h"
#include "limemman.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Pictures larger than this are probed but not read: reading them only
// costs time, which is not what the targets look for.
constexpr uint64_t kFuzzImageMaxPixels = uint64_t{1} << 20;

inline void FuzzImageCheck(bool condition)
{
    if (!condition)
        std::abort();
}

// Starts the kit with the drivers the readers need, once a process.
inline void FuzzImageStartKit()
{
    static const bool started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryDriver);
        LiInstallModule(LiEntryDriverTif);
        LiInstallModule(LiEntryDriverBmp);
        LiInstallModule(LiEntryDriverRli);
        LiInstallModule(LiEntryDriverExr);
        LiSystemStart();
        return true;
    }();
    FuzzImageCheck(started);
}

// The probe's status, and the reader's (18 when the probe refused or the
// picture is too large to read).
struct FuzzImageResult
{
    LtStatus probe = 18, read = 18;
};

inline FuzzImageResult FuzzImageFile(const char *driverName, const uint8_t *data, size_t size)
{
    FuzzImageStartKit();
    _LtDriver *driver = LiDriverFindFromName(driverName);
    FuzzImageCheck(driver != nullptr);
    FuzzImageResult result;
    FILE *file = tmpfile();
    if (!file)
        return result;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fflush(file);
    LtImage image = LiImageCreate();
    image->file = file;
    result.probe = LiDriverInputTest(driver, image);
    if (result.probe == 0) {
        FuzzImageCheck(RlImageSizeAllowed(image->width, image->height));
        const LtNat32 width = image->width, height = image->height;
        if (uint64_t{width} * height <= kFuzzImageMaxPixels && LiImageAllocateData(image) == 0) {
            result.read = LiDriverInputData(driver, image);
            FuzzImageCheck(image->width == width && image->height == height);
        }
    }
    image->file = nullptr;
    LiImageDestroy(image);
    std::fclose(file);
    return result;
}
