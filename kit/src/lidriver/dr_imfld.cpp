// The image record's fields as the other modules exchange them
// (LtImageFields of the IO manager): the archive form, the shading
// services' bakes and the OpenGL renderer's textures make and read kit
// images through these calls, without the image record's layout.
//
// The row offset is the image's stride in bytes, the format its kind (the
// pixel type the shading services read: 0 to 2 byte pixels, 3 float RGB),
// the sampling type its sampling and the samples its axis table. Setting
// the fields leaves the pixels alone: a caller that changes the size
// allocates them again (LiImageAllocateData). The name (a read image's
// file name) is the record's own, shared textures are found by it.
#include "dr_image.h"

#include "liiomgr.h"
#include "limemman.h"

#include <cstring>

void *RlImageGetPixelBuffer(LtImage image)
{
    return image && RlImageFind(image) ? image->data : nullptr;
}

const char *RlImageGetName(LtImage image)
{
    return image && RlImageFind(image) ? image->name : nullptr;
}

LtStatus RlImageGetFields(LtImage image, LtImageFields *f)
{
    if (!f || !image || !RlImageFind(image))
        return 0x20000012;
    *f = {};
    f->width = image->width;
    f->height = image->height;
    f->bitsPerPixel = image->depth;
    f->xOffset = static_cast<LtNat32>(image->xoffset);
    f->yOffset = static_cast<LtNat32>(image->yoffset);
    f->rowOffset = image->stride;
    f->xMin = static_cast<LtNat32>(image->xmin);
    f->yMin = static_cast<LtNat32>(image->ymin);
    f->xMax = static_cast<LtNat32>(image->xmax);
    f->yMax = static_cast<LtNat32>(image->ymax);
    f->format = image->kind;
    f->samplingType = static_cast<LtNat32>(image->sampling);
    f->sampleCount = image->axes ? image->axis_count : 0;
    f->samples = image->axes;
    return 0;
}

LtStatus RlImageSetFields(LtImage image, const LtImageFields *f)
{
    if (!f || !image || !RlImageFind(image))
        return 0x20000012;
    // The samples are copied first, so that a failure changes nothing.
    float *axes = nullptr;
    const LtNat32 count = f->samples ? f->sampleCount : 0;
    if (count) {
        axes = static_cast<float *>(LiAllocate(size_t{count} * sizeof(float)));
        if (!axes)
            return 0x20000006;
        std::memcpy(axes, f->samples, size_t{count} * sizeof(float));
    }
    LiDeallocate(image->axes);
    image->axes = axes;
    image->axis_count = count;
    image->width = f->width;
    image->height = f->height;
    image->depth = f->bitsPerPixel;
    image->xoffset = static_cast<LtInt32>(f->xOffset);
    image->yoffset = static_cast<LtInt32>(f->yOffset);
    image->xmin = static_cast<LtInt32>(f->xMin);
    image->ymin = static_cast<LtInt32>(f->yMin);
    image->xmax = static_cast<LtInt32>(f->xMax);
    image->ymax = static_cast<LtInt32>(f->yMax);
    image->kind = f->format;
    image->sampling = static_cast<LtInt32>(f->samplingType);
    return 0;
}
