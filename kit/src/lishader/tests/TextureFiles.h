// Images and texture files for the shading tests: images of the driver
// module (TestImage.h), texture files written as bitmaps by the kit's
// bitmap driver, which the kit's image reader reads back exactly, and PNG
// pictures kept to look at (ImagePng.h).
#pragma once

#include "ImagePng.h"
#include "TestImage.h"
#include "dr_drivr.h"
#include "lidrvbmp.h"
#include "liiomgr.h"
#include "limemman.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The driver module and the bitmap driver, through which the shading
// module reads texture files. A fixture's InstallMore calls this after the
// modules it installs.
inline void InstallTextureFileModules()
{
    ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryDriverBmp), 0u);
}

// Whether the calling thread's images hold the image (made and not yet
// destroyed).
inline bool TestImageIsLive(LtImage image)
{
    LtImageFields fields{};
    return image && RlImageGetFields(image, &fields) == 0;
}

// Gives the image a name of the kit's memory, as a read image's file name.
inline void TestImageSetName(LtImage image, const std::string &name)
{
    LiDeallocate(image->name);
    image->name = static_cast<char *>(LiAllocate(name.size() + 1));
    if (image->name)
        std::memcpy(image->name, name.c_str(), name.size() + 1);
}

// The byte at channel k of pixel (x, y).
inline unsigned char &TestImageByte(LtImage image, LtNat32 x, LtNat32 y, LtNat32 k = 0)
{
    return image->data[size_t{y} * image->stride + size_t{x} * RlImagePixelBytes(image->depth) + k];
}

// Writes an 8-bit RGB or grey image as a 24-bit bitmap through the kit's
// bitmap driver: 0, the driver's status, or 2 when the image has no such
// pixels or the file cannot be made.
inline LtStatus TestImageWriteBitmap(LtImage image, const std::string &path)
{
    if (!image || !image->data || (image->depth != 24 && image->depth != 8) || !image->width ||
        !image->height)
        return 2;
    _LtDriver *driver = LiDriverFindFromName("lidrvbmp");
    FILE *file = driver ? std::fopen(path.c_str(), "wb") : nullptr;
    if (!file)
        return 2;
    constexpr LtNat32 kFileControl = 0x1A000D;
    LtData pointer = RlDataPointer(file);
    LtStatus status = LiDriverSetControl(driver, kFileControl, &pointer);
    if (status == 0)
        status = LiDriverImageBegin(driver, 0, LtInt32(image->width) - 1, 0, LtInt32(image->height) - 1);
    std::vector<unsigned char> row(size_t{image->width} * 3);
    for (LtNat32 y = 0; status == 0 && y < image->height; ++y) {
        const unsigned char *bytes = image->data + size_t{y} * image->stride;
        if (image->depth == 24)
            std::memcpy(row.data(), bytes, row.size());
        else
            for (size_t x = 0; x < image->width; ++x)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = bytes[x];
        status = LiDriverScanRGBNat8(driver, LtInt32(y), row.data());
    }
    if (status == 0)
        status = LiDriverImageEnd(driver);
    LtData none = RlDataPointer(nullptr);
    LiDriverSetControl(driver, kFileControl, &none);
    if (std::fclose(file) != 0 && status == 0)
        status = 2;
    return status;
}
