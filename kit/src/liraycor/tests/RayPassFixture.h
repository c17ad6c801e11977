// The ray-trace core's image passes over the real kit: the memory, driver,
// transforms, polygon, geometry, view, multithread, standard renderer and
// ray-trace core modules, a perspective view of W x H pixels looking down
// -z from 10 above the origin (90 degrees across the smaller side, so the
// plane z = 0 shows 20 units across the height), the image-drawing driver
// "lidrvimg" into a 24-bit image of the view's size, the shader database,
// the shading module, the standard shader set and the interfaces module
// (which defines the built-in shaders at the kit's start) to shade the hits; the
// ray-traced shadows and full ray-tracing modules are installed too.
#pragma once

#include "KitTestFixture.h"
#include "RayScene.h"
#include "RayShading.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "ligeom.h"
#include "limultit.h"
#include "lipoly.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sh_image.h"
#include "liview.h"
#include "rc_api.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <vector>

LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntrySuperLiteShaders(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryInterfaces(LtNat32 query, LtData *answer);

// A ray-trace module's answers to the entry's numeric queries (its kind,
// module number, version stamps and the like): query, type, value.
struct RayEntryAnswer
{
    LtNat32 query;
    LtNat32 type;
    LtNat32 value;
};

inline void ExpectRayEntryAnswers(LtStatus (*entry)(LtNat32, LtData *),
                                  std::initializer_list<RayEntryAnswer> answers)
{
    for (const RayEntryAnswer &c : answers) {
        SCOPED_TRACE(c.query);
        LtData a{};
        ASSERT_EQ(entry(c.query, &a), 0u);
        EXPECT_EQ(a.type, c.type);
        EXPECT_EQ(a.value.n32, c.value);
    }
}

inline std::vector<LtNat32> &RayProgressCodes()
{
    static std::vector<LtNat32> codes;
    return codes;
}

inline LtStatus RayRecordProgress(LtNat32 code, const LtData *)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    RayProgressCodes().push_back(code);
    return 0;
}

// Lines the workers send the driver, by line number, in place of the image
// (the image's begin, end and type calls silenced).
inline std::map<LtInt32, std::vector<unsigned char>> &RaySentLines()
{
    static std::map<LtInt32, std::vector<unsigned char>> lines;
    return lines;
}

inline LtStatus RayTakeLine(LtInt32 line, const unsigned char *data)
{
    static std::mutex lock;
    RlRayTraceContext *c = RlRayTraceContextGet();
    const LtNat32 *r = c->image.rect;
    std::lock_guard<std::mutex> guard(lock);
    RaySentLines()[line].assign(data, data + 3 * (r[1] - r[0] + 1));
    return 0;
}

inline LtStatus RayQuietBegin(LtInt32, LtInt32, LtInt32, LtInt32)
{
    return 0;
}

inline LtStatus RayQuietEnd()
{
    return 0;
}

inline LtStatus RayQuietType(LtInt32)
{
    return 0;
}

class RayPassTest : public ::testing::Test
{
protected:
    static constexpr LtNat32 W = 16, H = 12;

    void SetUp() override
    {
        raytest::ShadedClear();
        ASSERT_EQ(LiSystemInitialise(), 0u);
        const bool shading = WithShading();
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryDriver, LiEntryShaderDatabase, LiEntryTransforms, LiEntryPolygons,
              LiEntryGeometry, LiEntryView, shading ? LiEntryShader : nullptr,
              shading ? LiEntryInterfaces : nullptr, shading ? LiEntrySuperLiteShaders : nullptr,
              LiEntryMultiThread, LiEntryStandardRenderer, LiEntryRayTraceCore, LiEntryRayTraceShadows,
              LiEntryRayTraceFull})
            if (entry) {
                ASSERT_EQ(LiInstallModule(entry), 0u);
            }
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        // The passes' callbacks, progress and interrupt tests are logged in
        // the order one thread makes them: the caller's thread renders alone.
        const LtData oneThread = RlDataNat32(1, LtTypeInt32);
        ASSERT_EQ(LiControlSet(0x520001, &oneThread), 0u);
        Recorded().clear();
        RayProgressCodes().clear();
        raytest::ShadedClear();
        ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RayRecordProgress)), 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        ASSERT_EQ(LiDriverSet(driver_), 0u);
        const LtData origin = RlDataNat32(1, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(kLiControlDriverSetAtOrigin, &origin), 0u);
        ASSERT_NO_FATAL_FAILURE(LookDown(W, H));
        ASSERT_NO_FATAL_FAILURE(UseImage(W, H));
        ASSERT_EQ(LiSystemUpdate(), 0u);
        core_ = RlRayTraceContextGet();
        ASSERT_NE(core_, nullptr);
    }

    // Whether the kit starts the shading module and the shaders with it.
    virtual bool WithShading() const { return true; }

    void TearDown() override
    {
        LiRayTraceTerminate();
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        input_ = nullptr;
        looks_.Release();
        for (LtPrimitive p : made_)
            LiPrimitiveDestroy(p);
        if (displayed_)
            LiDriverDisplayEnd(driver_);
        LiImageDestroy(image_);
        if (g_rlRegistry)
            LiSystemTerminate();
        raytest::ShadedClear();
    }

    // The view looking down -z from (0, 0, 10) at w x h pixels.
    static void LookDown(LtNat32 w, LtNat32 h, LtNat32 projection = 2, double field = 90)
    {
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, projection, field), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, w, h, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 1, 100), 0u);
    }

    // A new 24-bit image of w x h pixels, filled with 0xEE, drawn into.
    void UseImage(LtNat32 w, LtNat32 h)
    {
        if (displayed_)
            LiDriverDisplayEnd(driver_);
        LiImageDestroy(image_);
        image_ = LiImageCreate();
        ASSERT_NE(image_, nullptr);
        image_->width = w;
        image_->height = h;
        ASSERT_EQ(LiImageAllocateData(image_), 0u);
        std::memset(image_->data, 0xEE, size_t{image_->stride} * h);
        ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
        displayed_ = true;
        const LtData value = RlDataPointer(image_);
        ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverImage, &value), 0u);
    }

    const unsigned char *Pixel(LtNat32 x, LtNat32 y) const
    {
        return image_->data + size_t{y} * image_->stride + size_t{x} * RlImagePixelBytes(image_->depth);
    }

    std::vector<unsigned char> Pixels() const
    {
        std::vector<unsigned char> out;
        for (LtNat32 y = 0; y < image_->height; ++y)
            out.insert(out.end(), Pixel(0, y), Pixel(0, y) + 3 * image_->width);
        return out;
    }

    // count random lit faces of random colours over the view LookDown
    // sees, from the generator's seed, as the kit's primitive list, lit
    // from straight above until the test lights them otherwise.
    void RandomFaces(uint32_t seed, int count)
    {
        const double above[3] = {0, 0, 1};
        ASSERT_EQ(looks_.Light(above, false), 0u);
        std::vector<LtPrimitive> list;
        raytest::Random random(seed);
        for (int i = 0; i < count; ++i) {
            const double x = random.Uniform(-14, 14), y = random.Uniform(-9, 9), z = random.Uniform(-3, 3);
            list.push_back(
                Face({{x, y, z},
                      {x + random.Uniform(0.5, 4), y + random.Uniform(-1, 1), z + random.Uniform(-1, 1)},
                      {x + random.Uniform(-1, 1), y + random.Uniform(0.5, 4), z + random.Uniform(-1, 1)}}));
            const std::array<double, 3> colour = {random.Uniform(0, 1), random.Uniform(0, 1),
                                                  random.Uniform(0, 1)};
            ASSERT_EQ(looks_.Colour(list.back(), colour), 0u);
        }
        ASSERT_NO_FATAL_FAILURE(SetList(list));
    }
    // The driver's lines go to RaySentLines from here on.
    void TakeLines()
    {
        ASSERT_EQ(LiCallBackSet(0x1A000F, reinterpret_cast<LtFunc>(RayTakeLine)), 0u);
        ASSERT_EQ(LiCallBackSet(0x1A0003, reinterpret_cast<LtFunc>(RayQuietBegin)), 0u);
        ASSERT_EQ(LiCallBackSet(0x1A0004, reinterpret_cast<LtFunc>(RayQuietEnd)), 0u);
        ASSERT_EQ(LiCallBackSet(0x1A0020, reinterpret_cast<LtFunc>(RayQuietType)), 0u);
        RaySentLines().clear();
    }
    // A polygon of the given corners, owned by the test.
    LtPrimitive Face(const std::vector<std::array<double, 3>> &corners)
    {
        std::vector<double> positions;
        std::vector<LtNat32> indices;
        for (const auto &p : corners) {
            indices.push_back(static_cast<LtNat32>(positions.size() / 3));
            positions.insert(positions.end(), p.begin(), p.end());
        }
        const LtNat32 counts[1] = {static_cast<LtNat32>(corners.size())};
        const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
        const double *data[1] = {positions.data()};
        LtPrimitive p = LiPrimitiveCreateMesh(1, nullptr, counts, indices.data(), 1, ids, data);
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }

    void SetList(std::vector<LtPrimitive> list)
    {
        LiRayTraceTerminate();
        LiPrimitiveListSet(nullptr);
        LiPrimitiveReferenceDestroy(input_, 0);
        input_ = LiPrimitiveListCreate(static_cast<LtNat32>(list.size()), list.data());
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }

    static LtStatus Set(LtNat32 code, LtData value) { return LiControlSet(code, &value); }

    // A hand-made worker's shading, as the task farm's workers start and
    // end it: after its context copy the core's copy takes the worker's own
    // shading globals and the shading module starts the thread.
    static LtStatus WorkerShadingBegin()
    {
        if (RlRayTraceContext *c = RlRayTraceContextGet())
            c->globals = LiShaderGetGlobals();
        return LiShadingInitialiseThread(0);
    }
    static LtStatus WorkerShadingEnd() { return LiShadingTerminateThread(0); }

    // Where the centre of pixel (x, y) of a w x h image meets the plane z = 0
    // in the view looking down from 10 (the pixel grid spans 20 units across
    // the smaller side).
    static std::array<double, 2> Ground(double x, double y, LtNat32 w, LtNat32 h)
    {
        const double unit = 20.0 / (w < h ? w : h);
        return {(x + 0.5 - w / 2.0) * unit, (h / 2.0 - (y + 0.5)) * unit};
    }

    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
    bool displayed_ = false;
    RlRayTraceContext *core_ = nullptr;
    LtReference *input_ = nullptr;
    std::vector<LtPrimitive> made_;
    raytest::RayLooks looks_;
};
