// The shipped library started as a host starts it, with the screen buffer,
// post-process, hidden-line, NPR and sketch modules added, a perspective
// view of W x H pixels and the image-drawing driver "lidrvimg" current.
// The scene is a cube standing on a square floor, seen from above a
// corner. Meshes and materials a test makes are destroyed after it.
#pragma once

#include "KitHost.h"
#include "KitTestFixture.h"
#include "liitface.h"
#include "linpr.h"
#include "lipoly.h"
#include "lisketch.h"
#include "liscrbuf.h"
#include "lishpost.h"
#include "sh_tone.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Starts the library afresh for each test and shuts it down afterwards, with an image-backed
// display open in between. The helpers that make primitives, materials, shaders and screen buffers
// put each handle into a vector of the fixture, and TearDown destroys what the vectors hold once
// nothing is current any more. A rendering test calls CubeOnFloor or Scene, makes a Buffer if it
// wants one, runs a Style and reads the outcome through Pixels, Get or the driver's image. The
// entry points declared here are among those SetUp installs.
LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryScreenBuffer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPostprocess(LtNat32, LtData *);

class SketchTest : public ::testing::Test
{
protected:
    // The view, the driver's image, Buffer and Pixels share this size. A test that renders at
    // another size has to set the view's resolution and make its own buffer.
    static constexpr LtNat32 W = 128, H = 96;
    static constexpr LtNat32 kStyleClass = 0x8C0001;

    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(InstallHostModules(Modules::NoOpenGL), 0u);
        for (LtEntryFunc entry : {LiEntryVirtualMachine, LiEntryHiddenLine, LiEntryScreenBuffer,
                                  LiEntryPostprocess, LiEntryNPR, LiEntrySketch})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        const double eye[3] = {4, 5, 6}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 50), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, W, H, 1.0), 0u);
        // The whole scene lies well inside this range: measured along the view direction, the
        // floor's corners run from a depth of about 4.2 at (4, 0, 4) to about 13.3 at (-4, 0, -4).
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.5, 100), 0u);
        _LtDriver *driver = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(LiDriverSet(driver), 0u);
        driver_ = driver;
        image_ = LiImageCreate();
        ASSERT_NE(image_, nullptr);
        image_->width = W;
        image_->height = H;
        ASSERT_EQ(LiImageAllocateData(image_), 0u);
        // Rows are stride apart, not W, so the clear covers stride x H. The product is formed in
        // size_t.
        std::memset(image_->data, 0, size_t{image_->stride} * H);
        ASSERT_EQ(LiDriverDisplayBegin(driver_), 0u);
        const LtData value = RlDataPointer(image_);
        ASSERT_EQ(LiDriverSetControl(driver_, kLiControlDriverImage, &value), 0u);
        // Drops what was recorded during start-up, so a test finds only its own diagnostics.
        Recorded().clear();
    }

    // GoogleTest runs this even when an ASSERT ended SetUp early, so members may still be null
    // here. The order matters: the current buffer and list are deselected before they are
    // destroyed, and the list goes before the primitives it was built from.
    void TearDown() override
    {
        LiScreenBufferSet(nullptr);
        for (LtScreenBuffer b : buffers_)
            LiScreenBufferDestroy(b);
        buffers_.clear();
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        list_ = nullptr;
        for (LtPrimitive p : made_)
            LiPrimitiveDestroy(p);
        made_.clear();
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        materials_.clear();
        for (LtShader s : shaders_)
            LiShaderDestroy(s);
        shaders_.clear();
        // The driver was handed a pointer to the image, so the display ends before the image is
        // destroyed.
        if (driver_)
            LiDriverDisplayEnd(driver_);
        if (image_)
            LiImageDestroy(image_);
        LiSystemTerminate();
    }

    // Flattens the nested vectors into the arrays the library takes: the cube's 8 positions become
    // 24 doubles, its 6 faces six counts of 4 and 24 indices. Indices are not checked against the
    // positions. A null result is returned without a test failure, so callers check it.
    LtPrimitive Mesh(const std::vector<std::array<double, 3>> &positions,
                     const std::vector<std::vector<LtNat32>> &faces)
    {
        std::vector<double> flat;
        for (const auto &p : positions)
            flat.insert(flat.end(), p.begin(), p.end());
        std::vector<LtNat32> counts, indices;
        for (const auto &f : faces) {
            counts.push_back(LtNat32(f.size()));
            indices.insert(indices.end(), f.begin(), f.end());
        }
        const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
        const double *data[1] = {flat.data()};
        LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), indices.data(),
                                              1, ids, data);
        if (p)
            made_.push_back(p);
        return p;
    }

    // A material with a "plain" colour and "constant" reflectance.
    LtMaterial Material(double r, double g, double b)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        materials_.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "plain"), 0u);
        LtData c{};
        c.type = LtTypeColour;
        c.value.v[0] = r;
        c.value.v[1] = g;
        c.value.v[2] = b;
        // The argument is set on the shader fetched back from the material, so it is this
        // material's colour that changes.
        EXPECT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &c), 0u);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "constant"), 0u);
        return m;
    }

    // The cube of side 2 on a floor of side 8, each with its own material.
    void CubeOnFloor()
    {
        // Corners run counter-clockwise seen from outside, so right-hand normals point outwards:
        // {0, 3, 2, 1} gives -z, and the floor's face gives +y. New faces should keep to this.
        LtPrimitive cube = Mesh(
            {{-1, 0, -1}, {1, 0, -1}, {1, 2, -1}, {-1, 2, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 2, 1}, {-1, 2, 1}},
            {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}});
        LtPrimitive floor = Mesh({{-4, 0, -4}, {-4, 0, 4}, {4, 0, 4}, {4, 0, -4}}, {{0, 1, 2, 3}});
        ASSERT_NE(cube, nullptr);
        ASSERT_NE(floor, nullptr);
        ASSERT_EQ(LiPrimitiveSetMaterial(cube, Material(0.8, 0.3, 0.2)), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(floor, Material(0.5, 0.5, 0.5)), 0u);
        Scene({cube, floor});
    }

    // Can be called again in one test: the former list is deselected and destroyed, while its
    // primitives stay in made_ until TearDown. A failing ASSERT leaves only this function, not the
    // test that called it.
    void Scene(std::vector<LtPrimitive> primitives)
    {
        LiPrimitiveListSet(nullptr);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        list_ = LiPrimitiveListCreate(LtNat32(primitives.size()), primitives.data());
        ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
    }

    // A screen buffer of the view's size with the planes asked for, made
    // current; destroyed after the test.
    LtScreenBuffer Buffer(LtNat32 planes)
    {
        LtScreenBuffer b = LiScreenBufferCreate();
        EXPECT_NE(b, nullptr);
        if (!b)
            return nullptr;
        // Stored before it is configured, so it is destroyed even if a step below fails.
        buffers_.push_back(b);
        LtNat32 size[2] = {W, H};
        LtData pair{};
        pair.type = 13;
        pair.value.ptr = size;
        EXPECT_EQ(LiScreenBufferSetControl(b, 0x450013, &pair), 0u);
        EXPECT_EQ(LiScreenBufferAllocateData(b, planes), 0u);
        EXPECT_EQ(LiScreenBufferSet(b), 0u);
        return b;
    }

    // The buffer's pixels, RGBA, row by row.
    static std::vector<double> Pixels(LtScreenBuffer b)
    {
        // Pixel (x, y) starts at index (y x W + x) x 4, with alpha at offset 3. The buffer must be
        // W x H, as Buffer makes it.
        std::vector<double> out(size_t{W} * H * 4);
        for (LtNat32 y = 0; y < H; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBAFloat(b, y, out.data() + size_t{y} * W * 4), 0u);
        return out;
    }

    // A style instance, destroyed after the test.
    LtShader Style(const char *name)
    {
        LtShader s = LiShaderCreate(kStyleClass, name);
        EXPECT_NE(s, nullptr) << name;
        if (s)
            shaders_.push_back(s);
        return s;
    }

    // Takes the value by copy so that a temporary such as Flag(true) has an address to pass on.
    static LtStatus SetArg(LtShader s, const char *name, LtData value)
    {
        return LiShaderSetArg(s, name, &value);
    }
    static LtData Flag(bool on) { return RlDataNat32(on ? 1 : 0, LtTypeBoolean); }
    static LtData Real(double v) { return RlDataReal(v, LtTypeFloat); }
    static LtData Colour(double r, double g, double b)
    {
        LtData c{};
        c.type = LtTypeColour;
        c.value.v[0] = r;
        c.value.v[1] = g;
        c.value.v[2] = b;
        return c;
    }
    // A failed read is recorded but does not stop the test, and the zeroed value comes back. The
    // caller picks the union member that fits the control.
    static LtData Get(LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiControlGet(code, &d), 0u) << std::hex << code;
        return d;
    }

    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
    LtReference *list_ = nullptr;
    // TearDown destroys each handle in these vectors once, so a test that destroys a handle itself
    // must not put it here.
    std::vector<LtPrimitive> made_;
    std::vector<LtMaterial> materials_;
    std::vector<LtShader> shaders_;
    std::vector<LtScreenBuffer> buffers_;
};

// The twelve styles, as the shader database names them.
inline const char *const kSketchStyles[] = {"colour wash",  "mosaic",  "cartoon",          "ink print",
                                            "soft pencil",  "contour", "lines and shadow", "oil painting",
                                            "rough pencil", "hatch",   "stipple",          "hand drawn"};
