// Goniometric images: an emission set written as a three-float image with
// its angle table and attributes and read back (the counts, angles,
// values, flags, steps and power), a regular 8-bit image read as a grid,
// damaged images refused with their statuses, and a goniometric light
// loaded from an image lighting points as one loaded from the same set.
#include "../fuzz/FuzzGoniometricImage.h"
#include "../pr_gonimg.h"
#include "ProTestKit.h"
#include "TkTestFuzzSeeds.h"

#include <cmath>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace
{

// Angle arrays and image axes are in degrees; the steps and the arguments of the default emission
// function are in radians.
constexpr double kRadian = 0.017453292519943295;

// Fixture that owns the images and sets its helpers make. A failed ASSERT leaves a test early, and
// TearDown still releases everything recorded so far, so tests must not destroy these objects
// themselves.
class GoniometricImage : public ProTestKit
{
protected:
    // The recorded objects go first and the base teardown last, so that the library calls here
    // come before whatever the base takes down.
    void TearDown() override
    {
        for (LtImage image : images)
            LiImageDestroy(image);
        for (RlEmissionSet *set : sets)
            LiEmissionSetDestroy(set);
        ProTestKit::TearDown();
    }
    // Three planes (0, 90, 180) of five cone angles (0 to 180 by 45), value
    // 100 + 10 p + c, type C, power 123.5.
    RlEmissionSet *ThreePlanes()
    {
        // The values are stored plane after plane, so plane p and cone c sit at index 5 p + c.
        const double planes[] = {0, 90, 180}, cones[] = {0, 45, 90, 135, 180};
        std::vector<double> values;
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < 5; ++c)
                values.push_back(100 + 10 * p + c);
        RlEmissionSet *set = LiEmissionSetCreate(3, planes, 5, cones, values.data(), kRlEmissionTypeC);
        if (set) {
            set->power = 123.5;
            sets.push_back(set);
        }
        return set;
    }
    // Converts a set and leaves the image to the fixture. EXPECT is used because ASSERT cannot
    // return from a function with a result, so callers check for null themselves.
    LtImage Image(RlEmissionSet *set)
    {
        LtImage image = nullptr;
        EXPECT_EQ(LiEmissionSetToImage(set, &image), 0u);
        if (image)
            images.push_back(image);
        return image;
    }
    // Reads an image back and leaves the set to the fixture. A test that hands the set to another
    // owner has to take it out of the sets list first.
    RlEmissionSet *Back(LtImage image)
    {
        RlEmissionSet *set = nullptr;
        EXPECT_EQ(LiEmissionSetFromImage(image, &set), 0u);
        if (set)
            sets.push_back(set);
        return set;
    }
    // A texel is three floats, 12 bytes, with cone angles along x and planes along y; rows start
    // at multiples of the stride. Texel(image, 2, 1, 0) reads 24 bytes into the second row, which
    // is 112 for the three-plane set. The memcpy avoids reading a float through a byte pointer.
    static float Texel(LtImage image, LtNat32 x, LtNat32 y, int channel)
    {
        float v;
        std::memcpy(&v, image->data + size_t{y} * image->stride + 12 * x + 4 * channel, sizeof v);
        return v;
    }

    std::vector<LtImage> images;
    std::vector<RlEmissionSet *> sets;
};

} // namespace

TEST_F(GoniometricImage, ASetBecomesAFloatImageWithItsAnglesAndAttributesAndComesBack)
{
    RlEmissionSet *set = ThreePlanes();
    ASSERT_NE(set, nullptr);
    LtImage image = Image(set);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->kind, LtNat32{kLiImageKindHDRI});
    EXPECT_EQ(image->width, 5u);
    EXPECT_EQ(image->height, 3u);
    EXPECT_EQ(image->sampling, kLiImageSamplingAxes);
    for (LtNat32 p = 0; p < 3; ++p)
        for (LtNat32 c = 0; c < 5; ++c) {
            // The intensity is in the first channel; the second is written as zero.
            EXPECT_EQ(Texel(image, c, p, 0), 100.0f + 10 * p + c);
            EXPECT_EQ(Texel(image, c, p, 1), 0.0f);
        }
    const std::vector<float> axes(image->axes, image->axes + image->axis_count);
    // The table holds the plane range, the cone range, one angle per column and one per row: 4 + 5
    // + 3 = 12 entries. The first cone angle is therefore at index 4 and the first plane at index
    // 9.
    EXPECT_EQ(axes, (std::vector<float>{0, 360, 0, 180, 0, 45, 90, 135, 180, 0, 90, 180}));
    LtData attribute{};
    ASSERT_EQ(LiImageGetAttribute(image, "RLD:gonio_extras", &attribute), 0u);
    EXPECT_EQ(attribute.value.n32, kRlEmissionTypeC);
    ASSERT_EQ(LiImageGetAttribute(image, "RLD:gonio_power", &attribute), 0u);
    EXPECT_EQ(attribute.value.d, 123.5);

    RlEmissionSet *back = Back(image);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->planeCount, 3u);
    EXPECT_EQ(back->coneCount, 5u);
    EXPECT_EQ(back->flags, kRlEmissionTypeC);
    EXPECT_EQ(back->power, 123.5);
    // The source was never pre-processed, so there is no step to restore and it reads as zero.
    EXPECT_EQ(back->coneStep, 0.0);
    // Exact equality holds despite the float texels, because whole numbers from 100 to 124 fit a
    // float exactly.
    for (LtNat32 k = 0; k < 15; ++k)
        EXPECT_EQ(back->values[k], set->values[k]) << k;
    for (LtNat32 c = 0; c < 5; ++c)
        EXPECT_EQ(back->cones[c], set->cones[c]);
    for (LtNat32 p = 0; p < 3; ++p)
        EXPECT_EQ(back->planes[p], set->planes[p]);

    // A type A set writes the symmetric ranges.
    const double cones[] = {-90, 0, 90};
    const double values[] = {1, 2, 3};
    RlEmissionSet *typeA = LiEmissionSetCreate(1, nullptr, 3, cones, values, kRlEmissionTypeA);
    ASSERT_NE(typeA, nullptr);
    sets.push_back(typeA);
    LtImage a = Image(typeA);
    // With no plane angles given, the single plane is written as 0, the last of 4 + 3 + 1 = 8
    // entries.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::vector<float>(a->axes, a->axes + 8),
              (std::vector<float>{-90, 90, -90, 90, -90, 0, 90, 0}));
}

TEST_F(GoniometricImage, APreProcessedSetKeepsItsStepsAndItsLightThroughTheImage)
{
    RlEmissionSet *set = ThreePlanes();
    ASSERT_NE(set, nullptr);
    // This marks the set and gives it steps, which the image has to carry along with the grid.
    ASSERT_EQ(LiEmissionSetPreProcess(set), 0u);
    RlEmissionSet *back = Back(Image(set));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flags, set->flags);
    EXPECT_NEAR(back->coneStep, set->coneStep, 1e-12);
    EXPECT_NEAR(back->planeStep, set->planeStep, 1e-12);
    // Angles in radians: 5.9 is about 338 degrees, well past the data's last plane at 180, so
    // folding is compared too. The 1e-4 tolerance leaves room for float texels, which lie about
    // 7.6e-6 apart near 100.
    for (double plane : {0.0, 0.4, 1.7, 3.0, 5.9})
        for (double cone : {0.0, 0.3, 1.2, 2.9}) {
            EXPECT_NEAR(LiDefaultGonioEmissionFunc(back, plane, cone),
                        LiDefaultGonioEmissionFunc(set, plane, cone), 1e-4)
                << plane << " " << cone;
        }
}

TEST_F(GoniometricImage, ARegularByteImageIsReadAsAnEvenGrid)
{
    LtImage image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    images.push_back(image);
    image->width = 4;
    image->height = 2;
    // The width and height must be set beforehand, as the allocation sizes the rows from them.
    ASSERT_EQ(LiImageAllocateData(image), 0u);
    for (LtNat32 y = 0; y < 2; ++y)
        for (LtNat32 x = 0; x < 4; ++x) {
            // This image has three bytes per texel. Only the first channel is meant to be read;
            // the 99 in the other two would show in the values if they were mixed in.
            unsigned char *at = image->data + y * image->stride + 3 * x;
            at[0] = static_cast<unsigned char>(10 * y + x);
            at[1] = at[2] = 99;
        }
    RlEmissionSet *set = Back(image);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->coneCount, 4u);
    EXPECT_EQ(set->planeCount, 2u);
    // Without an axis table the angles follow from the size: a column is 180 / 4 = 45 degrees and
    // a row 360 / 2 = 180. The grid starts at 0 and stops one step short of the full range.
    EXPECT_EQ(std::vector<double>(set->cones, set->cones + 4), (std::vector<double>{0, 45, 90, 135}));
    EXPECT_EQ(std::vector<double>(set->planes, set->planes + 2), (std::vector<double>{0, 180}));
    EXPECT_EQ(std::vector<double>(set->values, set->values + 8),
              (std::vector<double>{0, 1, 2, 3, 10, 11, 12, 13}));
    // An even grid needs no resampling, so it arrives already marked, with its steps set and no
    // type flag.
    EXPECT_EQ(set->flags, kRlEmissionPreProcessed);
    EXPECT_NEAR(set->coneStep, 45 * kRadian, 1e-12);
    EXPECT_NEAR(set->planeStep, 180 * kRadian, 1e-12);
}

TEST_F(GoniometricImage, DamagedImagesAreRefusedWithTheirStatus)
{
    RlEmissionSet *set = ThreePlanes();
    ASSERT_NE(set, nullptr);
    RlEmissionSet *none = nullptr;
    LtImage image = nullptr;
    EXPECT_EQ(LiEmissionSetToImage(nullptr, &image), 0x40000012u);
    EXPECT_EQ(LiEmissionSetToImage(set, nullptr), 0x40000012u);
    EXPECT_EQ(LiEmissionSetFromImage(nullptr, &none), 0x40000012u);
    struct Case
    {
        const char *what;
        void (*damage)(LtImage);
        LtStatus status;
    };
    // Each row breaks one thing in a sound 5 by 3 image with 12 axis entries. A stride of 12 holds
    // one texel where a row needs 60 bytes, and the 170 at index 5 makes the cone angles run 0,
    // 170, 90. The empty image is the exception: it succeeds with status 0 but still yields no
    // set.
    const Case cases[] = {
        {"an axis kind no image has", [](LtImage i) { i->sampling = 3; }, 0x40000102},
        {"an axis table too short", [](LtImage i) { i->axis_count = 7; }, 0x40000012},
        {"no axis table", [](LtImage i) { i->axes[0] = 0, i->axis_count = 0; }, 0x40000012},
        {"one cone angle", [](LtImage i) { i->width = 1; }, 0x40000012},
        {"rows shorter than the width", [](LtImage i) { i->stride = 12; }, 0x40000012},
        {"cone angles out of order", [](LtImage i) { i->axes[5] = 170; }, 0x40000012},
        {"an empty image", [](LtImage i) { i->height = 0; }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh image for every row keeps one damage from carrying over into the next.
        LtImage damaged = Image(set);
        ASSERT_NE(damaged, nullptr);
        c.damage(damaged);
        // The pointer starts out as a non-null dummy that is never followed, so finding null
        // afterwards proves that the call itself cleared it.
        RlEmissionSet *out = reinterpret_cast<RlEmissionSet *>(&none);
        EXPECT_EQ(LiEmissionSetFromImage(damaged, &out), c.status);
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(GoniometricImage, AGridMarkedPreProcessedWhoseAnglesAreNotRegularIsResampled)
{
    // Cone angles 0, 30, 90, 180 under the pre-processed mark: read as they
    // stand, the emission function would index them as a 30-degree grid.
    const double cones[] = {0, 30, 90, 180}, values[] = {0, 30, 90, 180};
    RlEmissionSet *set = LiEmissionSetCreate(1, nullptr, 4, cones, values, kRlEmissionTypeC);
    ASSERT_NE(set, nullptr);
    // This set was not made by a helper, so it is recorded by hand for TearDown.
    sets.push_back(set);
    LtImage image = Image(set);
    ASSERT_NE(image, nullptr);
    // Overwriting the flags attribute puts the pre-processed mark on an image whose set never had
    // it.
    const LtData marked = RlDataNat32(kRlEmissionTypeC | kRlEmissionPreProcessed, LtTypeNat32);
    ASSERT_EQ(LiImageSetAttribute(image, "RLD:gonio_extras", &marked), 0u);
    RlEmissionSet *back = Back(image);
    ASSERT_NE(back, nullptr);
    // Reading drops the mark when the angles are not evenly spaced; if it stayed, the resampling
    // below would not be asked for.
    EXPECT_EQ(back->flags & kRlEmissionPreProcessed, 0u);
    ASSERT_EQ(LiEmissionSetPreProcess(back), 0u);
    // The values equal the angle: linear in between.
    EXPECT_NEAR(LiDefaultGonioEmissionFunc(back, 0, 60 * kRadian), 60, 1e-9);
    // Indexed as a 30-degree grid, the raw data would answer 90 at 60 degrees, its third value,
    // and 150 degrees would be index 5 of only four values.
    EXPECT_NEAR(LiDefaultGonioEmissionFunc(back, 0, 150 * kRadian), 150, 1e-9);
}

TEST_F(GoniometricImage, ALightLoadedFromAnImageShinesAsOneLoadedFromTheSet)
{
    RlEmissionSet *source = ThreePlanes();
    ASSERT_NE(source, nullptr);
    LtImage image = Image(source);
    ASSERT_NE(image, nullptr);
    // The light hangs at height 2 and looks straight down; the up point lies towards +x from it,
    // which fixes where plane 0 falls.
    const double colour[3] = {1, 0.5, 0.25}, location[3] = {0, 0, 2}, aim[3] = {0, 0, 0}, up[3] = {1, 0, 2};
    const double intensity = 1000;
    RlGonioLight *fromImage = LiGonioLightCreate();
    RlGonioLight *fromSet = LiGonioLightCreate();
    ASSERT_NE(fromImage, nullptr);
    ASSERT_NE(fromSet, nullptr);
    ASSERT_EQ(LiGonioLightOrient(fromImage, location, aim, up), 0u);
    ASSERT_EQ(LiGonioLightOrient(fromSet, location, aim, up), 0u);
    double imagePower = 0, setPower = 0;
    ASSERT_EQ(LiGonioLightLoadFromImage(fromImage, colour, nullptr, nullptr, nullptr, image, 1, &intensity,
                                        &imagePower),
              0u);
    // The same distribution handed as data, with the default functions.
    RlEmissionSet *copy = Back(image);
    // This has to stand before the pop_back: a null set is never recorded, so the pop would then
    // remove the source set instead.
    ASSERT_NE(copy, nullptr);
    // The light takes this set over and releases it through the free function, so leaving it in
    // the list would have TearDown destroy it a second time.
    sets.pop_back();
    RlGonioEmissionFunc emission = LiDefaultGonioEmissionFunc;
    RlGonioNormaliseFunc normalise = LiDefaultGonioNormaliseFunc;
    RlGonioFreeFunc free = LiDefaultGonioFreeFunc;
    void *data = copy;
    // With no file name, the distribution comes from the data pointer and the three functions.
    ASSERT_EQ(LiGonioLightLoad(fromSet, colour, &emission, &normalise, &free, nullptr, 1, &intensity, &data,
                               &setPower),
              0u);
    EXPECT_EQ(fromImage->loadFailed, 0u);
    // The set's power reaches the light through the image's power attribute.
    EXPECT_EQ(fromImage->lampFlux, 123.5);
    EXPECT_NEAR(imagePower, setPower, 1e-9 * setPower);
    EXPECT_NEAR(LiGonioLightPower(fromImage), LiGonioLightPower(fromSet), 1e-9 * LiGonioLightPower(fromSet));
    for (const auto &point : {std::vector<double>{0, 0, 0}, {1, 0, 0}, {0.3, -2, 1}, {-1, 1, 0.5}}) {
        double a[3], b[3];
        // The returned intensities must match exactly, while the calls also fill a and b for the
        // looser comparison per channel.
        ASSERT_EQ(LiGonioRadiantIntensity(fromImage, point.data(), a),
                  LiGonioRadiantIntensity(fromSet, point.data(), b));
        // The added 1 keeps the tolerance above zero where a channel is dark.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-9 * (std::fabs(b[i]) + 1)) << point[0] << " " << i;
    }
    EXPECT_EQ(LiGonioLightFree(fromImage), 0u);
    EXPECT_EQ(LiGonioLightFree(fromSet), 0u);

    RlGonioLight *light = LiGonioLightCreate();
    ASSERT_NE(light, nullptr);
    double power = 0;
    // Light, image, intensity and power result are each required in turn, whereas the three
    // function pointers may be null, as in the successful load above. The light can still be freed
    // after the refusals.
    EXPECT_EQ(
        LiGonioLightLoadFromImage(nullptr, colour, nullptr, nullptr, nullptr, image, 1, &intensity, &power),
        0x40000012u);
    EXPECT_EQ(
        LiGonioLightLoadFromImage(light, colour, nullptr, nullptr, nullptr, nullptr, 1, &intensity, &power),
        0x40000012u);
    EXPECT_EQ(LiGonioLightLoadFromImage(light, colour, nullptr, nullptr, nullptr, image, 1, nullptr, &power),
              0x40000012u);
    EXPECT_EQ(
        LiGonioLightLoadFromImage(light, colour, nullptr, nullptr, nullptr, image, 1, &intensity, nullptr),
        0x40000012u);
    EXPECT_EQ(LiGonioLightFree(light), 0u);
}

// The fuzz target's seeds, and images of every size and kind written here,
// replayed through its body: finite texels give finite light.
TEST_F(GoniometricImage, FuzzSeedsAndHostileImagesGiveFiniteLight)
{
    const std::string corpus =
        std::string(ZURTKIT_SOURCE_DIR) + "/src/lishpro/fuzz/corpus/FuzzGoniometricImage/";
    std::vector<std::vector<unsigned char>> inputs;
    // A directory that cannot be opened adds nothing, and the count check below then fails instead
    // of letting the test pass without seeds.
    if (DIR *d = opendir(corpus.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                inputs.push_back(TkTestFileBytes(corpus + e->d_name));
        closedir(d);
    }
    EXPECT_GE(inputs.size(), 9u);
    // Two kinds, three widths, two heights and two table settings give 24 more inputs.
    for (unsigned char kind = 0; kind < 2; ++kind)
        for (unsigned char w : {1, 2, 7})
            for (unsigned char h : {1, 3})
                for (unsigned char table = 0; table < 2; ++table) {
                    // An input is three header bytes, two bytes per texel and ten closing bytes,
                    // so a 7 by 3 image takes 3 + 42 + 10 = 55 bytes. The first byte of each texel
                    // cycles through 4 to 7.
                    std::vector<unsigned char> input = {kind, w, h};
                    for (int k = 0; k < w * h; ++k)
                        input.insert(input.end(),
                                     {static_cast<unsigned char>(4 + k % 4), static_cast<unsigned char>(k)});
                    input.insert(input.end(),
                                 {table, 1, static_cast<unsigned char>(w + h), 1, 1, 1, 1, 1, 4, 7});
                    inputs.push_back(input);
                }
    for (const auto &input : inputs)
        EXPECT_EQ(FuzzGoniometricImage(input.data(), input.size()), 0);
}
