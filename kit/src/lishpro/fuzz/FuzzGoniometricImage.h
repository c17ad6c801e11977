// The fuzz body of goniometric images: an image made from the input (RGB
// or high-dynamic-range, up to 24 x 24 texels of any values, NaN and
// infinities among them, a regular grid or an axis table of any angles,
// its extras attribute with or without the pre-processed mark, a power
// attribute or none) is read as an emission set, pre-processed, written
// back as an image and loaded into a goniometric light in each power mode,
// which is then asked its intensity towards a few points. The body answers
// how many intensities came back not finite for finite texels. The kit
// must run the memory, driver and pro modules.
#pragma once

#include "../pr_gonimg.h"
#include "limemman.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace fuzz_gonio_image
{

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

inline float AnyFloat(Reader &in, bool *finite)
{
    switch (in.Byte() % 8) {
    case 0:
        *finite = false;
        return std::nanf("");
    case 1:
        *finite = false;
        return in.Byte() % 2 ? INFINITY : -INFINITY;
    case 2:
        return -static_cast<float>(in.Byte());
    case 3:
        return std::ldexp(1.0f, in.Byte() % 200 - 100);
    default:
        return static_cast<float>(in.Byte()) * 4;
    }
}

} // namespace fuzz_gonio_image

inline int FuzzGoniometricImage(const uint8_t *data, size_t size)
{
    using namespace fuzz_gonio_image;
    Reader in{data, size};
    const bool hdri = in.Byte() % 2;
    LtImage image = hdri ? LiHDRIImageCreate() : LiImageCreate();
    if (!image)
        return 0;
    image->width = in.Byte() % 25;
    image->height = in.Byte() % 25;
    bool finite = true;
    int broken = 0;
    if (image->width && image->height && LiImageAllocateData(image) == 0) {
        const size_t pixel = RlImagePixelBytes(image->depth);
        for (LtNat32 y = 0; y < image->height; ++y)
            for (LtNat32 x = 0; x < image->width; ++x) {
                unsigned char *at = image->data + size_t{y} * image->stride + size_t{x} * pixel;
                if (hdri) {
                    const float f = AnyFloat(in, &finite);
                    std::memcpy(at, &f, sizeof f);
                } else {
                    at[0] = in.Byte();
                }
            }
        if (in.Byte() % 2) {
            // An axis table of any length and angles.
            const size_t count = in.Byte() % 3 == 0 ? in.Byte() % 8 : 4 + image->width + image->height;
            image->axes = static_cast<float *>(LiAllocate(count * sizeof(float) + 1));
            if (image->axes) {
                image->axis_count = static_cast<LtNat32>(count);
                bool ignored = true;
                const bool sorted = in.Byte() % 2;
                for (size_t k = 0; k < count; ++k)
                    image->axes[k] =
                        sorted && k >= 4 ? static_cast<float>(k - 4) * 7.5f : AnyFloat(in, &ignored);
                image->sampling = in.Byte() % 4 ? kLiImageSamplingAxes : static_cast<LtInt32>(in.Byte());
            }
        }
    }
    if (in.Byte() % 2) {
        const LtData flags =
            RlDataNat32(in.Byte() % 2 ? kRlEmissionPreProcessed | kRlEmissionTypeC : in.Byte());
        LiImageSetAttribute(image, "RLD:gonio_extras", &flags);
    }
    if (in.Byte() % 2) {
        bool ignored = true;
        const LtData power = RlDataReal(AnyFloat(in, &ignored), LtTypeFloat);
        LiImageSetAttribute(image, "RLD:gonio_power", &power);
    }
    RlEmissionSet *set = nullptr;
    bool dense = false;
    if (LiEmissionSetFromImage(image, &set) == 0 && set) {
        // A set whose regular grid would hold between a million values and
        // the cap is resampled correctly but slowly (seconds each time under
        // the fuzzing instrumentation, six times an input): such an input
        // stops here, keeping the run's time for others. Finer sets are
        // still refused at the cap.
        const double sc = RlEmissionSetMinimumStep(set->cones, set->coneCount, 180);
        const double sp =
            set->planeCount > 1 ? RlEmissionSetMinimumStep(set->planes, set->planeCount, 360) : 360;
        const double grid = (180 / sc + 1) * (360 / sp + 1);
        dense = !(set->flags & kRlEmissionPreProcessed) && grid > double(1 << 20) && grid <= double(1 << 24);
        if (!dense && LiEmissionSetPreProcess(set) == 0) {
            LtImage back = nullptr;
            if (LiEmissionSetToImage(set, &back) == 0)
                LiImageDestroy(back);
        }
        LiEmissionSetDestroy(set);
    }
    if (dense) {
        LiImageDestroy(image);
        return broken;
    }
    const double colour[3] = {1, 1, 1}, location[3] = {0, 0, 1}, aim[3] = {0, 0, 0}, up[3] = {1, 0, 1};
    for (LtNat32 mode = 0; mode < 5; ++mode) {
        RlGonioLight *light = LiGonioLightCreate();
        if (!light)
            break;
        LiGonioLightOrient(light, location, aim, up);
        const double intensity = 100;
        double reported = 0;
        LiGonioLightLoadFromImage(light, colour, nullptr, nullptr, nullptr, image, mode, &intensity,
                                  &reported);
        for (const double *P : {aim, up, colour}) {
            double I[3] = {0, 0, 0};
            LiGonioRadiantIntensity(light, P, I);
            if (finite)
                for (double c : I)
                    broken += std::isfinite(c) ? 0 : 1;
        }
        LiGonioLightFree(light);
    }
    LiImageDestroy(image);
    return broken;
}
