// Goniometric images: an emission set as a floating-point image (one texel
// per cone and plane angle, the value in the first channel, the angles in
// the image's axis table, the set's flags and power as attributes), the
// set back from such an image, and a goniometric light loaded from one.
#include "lidriver.h"
#include "limemman.h"
#include "lishpro.h"
#include "pr_gonimg.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr LtStatus kNoMemory = 0x40000006, kUnknownExtras = 0x40000102;
constexpr double kRadian = 0.017453292519943295;
// LiEmissionSetToImage writes these names and LiEmissionSetFromImage looks them up; renaming one
// makes the reader fall back to its defaults for images already stored.
const char *const kExtrasAttribute = "RLD:gonio_extras";
const char *const kPowerAttribute = "RLD:gonio_power";

// Whether the angles run from 0 by step, as a pre-processed grid's do.
bool Regular(const std::vector<double> &angles, double step)
{
    // Refuses a zero, negative or NaN step, none of which can describe a grid.
    if (!(step > 0))
        return false;
    for (size_t k = 0; k < angles.size(); ++k)
        if (std::fabs(angles[k] - static_cast<double>(k) * step) > 1e-4 * step)
            return false;
    return true;
}

} // namespace

// Cone angles run along the width and planes along the height. On success the caller receives the
// new image; on failure after the argument check, out is left null.
LtStatus LiEmissionSetToImage(RlEmissionSet *set, LtImage *out)
{
    if (!set || !out)
        return kRlProBadArgument;
    *out = nullptr;
    LtImage image = LiHDRIImageCreate();
    if (!image)
        return kNoMemory;
    LtData flags = RlDataNat32(set->flags, LtTypeNat32), power = RlDataReal(set->power, LtTypeFloat);
    LtStatus status = LiImageSetAttribute(image, kExtrasAttribute, &flags);
    status |= LiImageSetAttribute(image, kPowerAttribute, &power);
    const LtNat32 cones = set->coneCount, planes = set->planeCount;
    image->width = cones;
    image->height = planes;
    // The axis table holds four range limits, then the cone angles, then the plane angles: 19
    // cones and 5 planes need 28 floats.
    const size_t extras = size_t{cones} + planes + 4;
    // Width and height must be set before this, since the allocation takes its size from the
    // image. A failure of either allocation, or of an attribute, gives up the whole image.
    if (status != 0 || LiImageAllocateData(image) != 0 ||
        !(image->axes = static_cast<float *>(LiAllocate(extras * sizeof(float))))) {
        LiImageDestroy(image);
        return kNoMemory;
    }
    image->axis_count = static_cast<LtNat32>(extras);
    image->sampling = kLiImageSamplingAxes;
    for (LtNat32 p = 0; p < planes; ++p) {
        // The stride counts bytes, so the row is found before the cast to float. Each texel is
        // three floats.
        auto *row = reinterpret_cast<float *>(image->data + size_t{p} * image->stride);
        for (LtNat32 c = 0; c < cones; ++c) {
            row[3 * c] = static_cast<float>(set->values[size_t{p} * cones + c]);
            row[3 * c + 1] = row[3 * c + 2] = 0;
        }
    }
    const bool typeC = (set->flags & kRlEmissionTypeC) != 0;
    // Type C sets span 0 to 360 and 0 to 180 degrees, others -90 to 90 twice.
    // LiEmissionSetFromImage skips these four entries and reads just the angles after them.
    const float range[4] = {typeC ? 0.0f : -90.0f, typeC ? 360.0f : 90.0f, typeC ? 0.0f : -90.0f,
                            typeC ? 180.0f : 90.0f};
    std::memcpy(image->axes, range, sizeof range);
    for (LtNat32 c = 0; c < cones; ++c)
        image->axes[4 + c] = static_cast<float>(set->cones[c]);
    // A set without plane angles gets 0 here. For a single plane the reader passes no plane angles
    // on, so that filler does not come back as a real one.
    for (LtNat32 p = 0; p < planes; ++p)
        image->axes[4 + cones + p] = set->planes ? static_cast<float>(set->planes[p]) : 0.0f;
    *out = image;
    return 0;
}

// Rebuilds a set from either axis-table or regular sampling. An image with no texels returns 0
// with out left null, so a caller must check the pointer as well as the status.
LtStatus LiEmissionSetFromImage(LtImage image, RlEmissionSet **out)
{
    if (!image || !out)
        return kRlProBadArgument;
    *out = nullptr;
    LtData attribute{};
    // An image without the attribute is first taken as pre-processed; the regularity test further
    // down removes the mark if its angles don't bear that out.
    LtNat32 flags = kRlEmissionPreProcessed;
    if (LiImageGetAttribute(image, kExtrasAttribute, &attribute) == 0)
        flags = attribute.value.n32;
    if (image->sampling != kLiImageSamplingRegular && image->sampling != kLiImageSamplingAxes)
        return kUnknownExtras;
    const LtNat32 width = image->width, height = image->height;
    // Multiplied in 64 bits, because 65536 by 65536 would wrap to 0 in 32 and pass for an empty
    // image.
    if (uint64_t{width} * height == 0)
        return 0;
    // A set needs two cone angles; the pixels must be there to read.
    const size_t pixel = RlImagePixelBytes(image->depth);
    if (width < 2 || !image->data || pixel == 0 || image->stride < uint64_t{width} * pixel ||
        (image->kind == kLiImageKindHDRI && pixel < sizeof(float)))
        return kRlProBadArgument;
    const bool axes = image->sampling == kLiImageSamplingAxes;
    // The table must cover the four range entries and every angle before any of them is read.
    if (axes && (!image->axes || uint64_t{image->axis_count} < uint64_t{width} + height + 4))
        return kRlProBadArgument;
    std::vector<double> values, cones(width), planes(height);
    try {
        values.resize(size_t{width} * height);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    for (LtNat32 p = 0; p < height; ++p) {
        const unsigned char *row = image->data + size_t{p} * image->stride;
        for (LtNat32 c = 0; c < width; ++c) {
            const unsigned char *at = row + size_t{c} * pixel;
            // Images of other kinds give their first byte unscaled, so 255 becomes 255.0 rather
            // than 1.
            double v = at[0];
            if (image->kind == kLiImageKindHDRI) {
                float f;
                // Copied bytewise, as a pixel's address need not be aligned for a float.
                std::memcpy(&f, at, sizeof f);
                v = f;
            }
            values[size_t{p} * width + c] = v;
        }
    }
    double coneStep, planeStep;
    if (axes) {
        for (LtNat32 c = 0; c < width; ++c)
            cones[c] = image->axes[4 + c];
        for (LtNat32 p = 0; p < height; ++p)
            planes[p] = image->axes[4 + width + p];
        coneStep = RlEmissionSetMinimumStep(cones.data(), width, 180);
        // One plane has no spacing to measure, so 1 stands in as a nonzero step; the regularity
        // test leaves planes out in that case.
        planeStep = height == 1 ? 1.0 : RlEmissionSetMinimumStep(planes.data(), height, 360);
    } else {
        // Without a table the angles are spread evenly from 0, the end excluded: a width of 4
        // gives 0, 45, 90 and 135 degrees.
        coneStep = 180.0 / width;
        planeStep = 360.0 / height;
        for (LtNat32 c = 0; c < width; ++c)
            cones[c] = c * coneStep;
        for (LtNat32 p = 0; p < height; ++p)
            planes[p] = p * planeStep;
    }
    // The pre-processed mark promises a regular grid from 0 by the steps,
    // which the emission function indexes directly: angles that are not
    // one are resampled by the pre-processing instead.
    if ((flags & kRlEmissionPreProcessed) &&
        !(Regular(cones, coneStep) && (height == 1 || Regular(planes, planeStep))))
        flags &= ~kRlEmissionPreProcessed;
    RlEmissionSet *set = LiEmissionSetCreate(height, height == 1 ? nullptr : planes.data(), width,
                                             cones.data(), values.data(), flags);
    if (!set)
        return kRlProBadArgument;
    // Steps are measured in degrees but stored in radians, so 10 becomes about 0.1745. They are
    // filled in only for a set that keeps its pre-processed mark.
    if (set->flags & kRlEmissionPreProcessed) {
        set->coneStep = coneStep * kRadian;
        set->planeStep = planeStep * kRadian;
    }
    // The attribute is optional; without it the set keeps the power it was created with.
    if (LiImageGetAttribute(image, kPowerAttribute, &attribute) == 0)
        set->power = attribute.value.d;
    *out = set;
    return 0;
}

LtStatus LiGonioLightLoadFromImage(RlGonioLight *light, const double colour[3], RlGonioEmissionFunc *emission,
                                   RlGonioNormaliseFunc *normalise, RlGonioFreeFunc *free, LtImage image,
                                   LtNat32 powerMode, const double *power, double *reportedPower)
{
    if (!light || !image || !power || !reportedPower)
        return kRlProBadArgument;
    RlEmissionSet *set = nullptr;
    if (LtStatus status = LiEmissionSetFromImage(image, &set))
        return status;
    // Catches the empty image, which converts with status 0 but yields no set.
    if (!set)
        return kRlProBadArgument;
    if (LtStatus status = LiEmissionSetPreProcess(set)) {
        LiEmissionSetDestroy(set);
        return status;
    }
    // A negative power in the set counts as not given, and the light's own total power is used
    // instead.
    light->lampFlux = set->power >= 0 ? set->power : light->totalPower;
    // Each callback can be left out in two ways, by a null pointer or by a pointer to a null
    // function, and either selects the default. The choices go into locals, so the load is handed
    // their addresses and not the caller's.
    RlGonioEmissionFunc e = emission && *emission ? *emission : LiDefaultGonioEmissionFunc;
    RlGonioNormaliseFunc n = normalise && *normalise ? *normalise : LiDefaultGonioNormaliseFunc;
    RlGonioFreeFunc f = free && *free ? *free : LiDefaultGonioFreeFunc;
    void *data = set;
    const LtStatus status =
        LiGonioLightLoad(light, colour, &e, &n, &f, nullptr, powerMode, power, &data, reportedPower);
    // The frame is built whether or not the load succeeded; the status returned is still the
    // load's.
    RlGonioLightBuildFrame(light);
    return status;
}
