// Views through the archive's view tag: a view of each kind written under a
// root and read back comes back as a general view with the same camera and
// image; only a kind other than general writes its type; an element missing
// an attribute is refused and hands nothing up.
#include "KitTestFixture.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcRootElement.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcWriter.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "lirlaio.h"
#include "liview.h"
#include "vc_vars.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

constexpr LtNat32 kViewTag = 96;

// SetUp runs in a fixed order: initialise the system, install the four modules, then start it. The
// last assertion matters because the tests use the result of RlArchiveTagFind without a null
// check.
class ViewTag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
        // Recording is switched on before the start call, so diagnostics reported during the start
        // are covered too.
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the registry may not
        // exist here.
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};

// Lets a test call a tag's Write directly and inspect the attributes it fills in, with no header
// written and null in place of the base class's first argument.
class BareWriter : public LcWriter
{
public:
    BareWriter() : LcWriter(nullptr, RlArchiveTagManagerGet()) {}
    LtStatus WriteHeader() override { return 0; }
};

// Writes the view under a root and reads it back: the view handed up (the
// caller frees it through the tag) or none.
LtView RoundTrip(LtView view)
{
    auto *source = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        // The checks here are EXPECT rather than ASSERT because ASSERT returns without a value,
        // which does not compile in a function returning LtView.
        EXPECT_EQ(writer.Start(source, RlArchiveBinaryOptions{}), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(view, kViewTag), 0u);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    // Reading works on a second source holding a copy of the bytes, so the first can be released
    // before the reader starts. The inner scope has already destroyed the writer by then.
    auto *in = new LcDataSourceMemory;
    in->Buffer()->Write(source->Buffer()->Data(), source->Buffer()->Length());
    source->Release();
    LcObjectReader reader;
    EXPECT_EQ(reader.Start(in), 0u);
    EXPECT_EQ(reader.Run(nullptr), 0u);
    RlArchiveValue result = reader.TakeResult();
    reader.Stop();
    in->Release();
    void *back = nullptr;
    // The cast to LcRootElement depends on this code. With another code, a null value or a count
    // other than one, back stays null and the caller's ASSERT_NE reports it.
    if (result.code == 0xFFFFFC && result.value) {
        auto *root = static_cast<LcRootElement *>(result.value);
        if (root->Count() == 1) {
            RlArchiveValue v = root->Next();
            EXPECT_EQ(v.code, int32_t(kViewTag));
            back = v.value;
        }
    }
    // The view outlives this call: the code relies on Next having taken it out of the root before
    // the root is freed.
    LcValueRing::FreeValue(result);
    return static_cast<LtView>(back);
}

// For views that came from the reader. The tag's code in the record selects how the value is
// freed; views made by LiViewCreate go to LiViewDestroy instead.
void Free(LtView view)
{
    RlArchiveValue record;
    record.code = static_cast<int32_t>(kViewTag);
    record.value = view;
    LcValueRing::FreeValue(record);
}

} // namespace

TEST_F(ViewTag, EachKindComesBackAsAGeneralViewWithTheSameCamera)
{
    // vpn is to minus from: (-1-1, 0.5-2, 7-3) = (-2, -1.5, 4). vpr is not perpendicular to it
    // (dot product -1 + 1.5 = 0.5), so the general case is a skewed camera.
    const double from[3] = {1, 2, 3}, to[3] = {-1, 0.5, 7}, up[3] = {0, 0, 1};
    const double vpn[3] = {-2, -1.5, 4}, vpr[3] = {0.5, -1, 0};
    const struct
    {
        const char *what;
        LtNat32 type;
        // The tag carries no clipping: an OpenGL view's depth range (its
        // frustum's near and far) comes back as the default clipping.
        bool depthKept;
        void (*set)(LtView, const double *, const double *, const double *, const double *, const double *);
    } cases[] = {
        {"general", 4, true,
         [](LtView v, const double *f, const double *t, const double *u, const double *n, const double *r) {
             ASSERT_EQ(LiViewSetGeneral(v, f, t, u, 2, 0.35, n, r), 0u);
         }},
        {"pinhole", 1, true,
         [](LtView v, const double *f, const double *t, const double *u, const double *, const double *) {
             ASSERT_EQ(LiViewSetPinhole(v, f, t, u, 2, 40), 0u);
         }},
        {"parallel pinhole", 1, true,
         [](LtView v, const double *f, const double *t, const double *u, const double *, const double *) {
             ASSERT_EQ(LiViewSetPinhole(v, f, t, u, 1, 6), 0u);
         }},
        {"opengl", 3, false,
         [](LtView v, const double *, const double *, const double *, const double *, const double *) {
             // The horizontal bounds -0.8 and 0.6 are centred on -0.1, so losing the off-centre
             // shift would show in the matrices.
             ASSERT_EQ(LiViewSetOpenGLViewingVolume(v, 2, -0.8, 0.6, -0.5, 0.5, 1, 100), 0u);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtView view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        // A failed ASSERT inside the lambda leaves just the lambda; this wrapper ends the test as
        // well.
        ASSERT_NO_FATAL_FAILURE(c.set(view, from, to, up, vpn, vpr));
        ASSERT_EQ(LiViewSetResolution(view, 1920, 1080, 1.25), 0u);
        BareWriter writer;
        auto *attributes = new LcTagAttributes;
        ASSERT_EQ(RlArchiveTagFind(kViewTag)->Write(&writer, view, attributes), 0u);
        // Attribute 11 holds the type and is absent for type 4: the pinhole cases write 1, the
        // OpenGL case 3, the general case nothing.
        ASSERT_EQ(attributes->Get(11) != nullptr, c.type != 4);
        if (c.type != 4) {
            EXPECT_EQ(attributes->Get(11)->Value().value.n32, c.type);
        }
        delete attributes;
        LtView back = RoundTrip(view);
        ASSERT_NE(back, nullptr);
        LtNat32 type = 0;
        ASSERT_EQ(LiViewGetType(back, &type, nullptr), 0u);
        EXPECT_EQ(type, 4u);
        LtNat32 width = 0, height = 0;
        double aspect = 0;
        ASSERT_EQ(LiViewGetResolution(back, &width, &height, &aspect), 0u);
        EXPECT_EQ(width, 1920u);
        EXPECT_EQ(height, 1080u);
        // 1.25 is exact in binary, so plain equality is enough.
        EXPECT_EQ(aspect, 1.25);
        // The camera: the world-to-screen matrices agree, the depth column
        // where the clipping came along.
        double a[16], b[16];
        ASSERT_EQ(LiViewGetMatrices(view, a, nullptr), 0u);
        ASSERT_EQ(LiViewGetMatrices(back, b, nullptr), 0u);
        // Elements 2, 6, 10 and 14 form the depth column and are skipped when depthKept is false.
        for (int i = 0; i < 16; ++i)
            if (c.depthKept || i % 4 != 2) {
                // The tolerance grows with the element: 1e-12 at 0, 1e-10 at 99.
                EXPECT_NEAR(b[i], a[i], 1e-12 * (1 + std::fabs(a[i]))) << i;
            }
        Free(back);
        LiViewDestroy(view);
    }
}

TEST_F(ViewTag, AnElementMissingAnAttributeHandsNothingUp)
{
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    BareWriter writer;
    auto *attributes = new LcTagAttributes;
    ASSERT_EQ(RlArchiveTagFind(kViewTag)->Write(&writer, view, attributes), 0u);
    // Takes the first, a middle and the last of attributes 1 to 10. The type attribute is never
    // copied, and a general view does without it, so the omitted number is the one difference from
    // a complete element.
    for (LtNat32 missing : {1u, 5u, 10u}) {
        SCOPED_TRACE(missing);
        // Hand-built frames stand in for the reader's: ReadEnd gets the element, and a view handed
        // up would appear in the parent's values.
        LcElementFrame parent, element;
        element.parent = &parent;
        element.tag = RlArchiveTagFind(kViewTag);
        element.attributes = new LcTagAttributes;
        for (LtNat32 n = 1; n <= 10; ++n)
            if (n != missing) {
                LtData value = attributes->Get(n)->Value();
                ASSERT_EQ(RlArchiveAttributeSet(element.attributes, n, &value, 0), 0u);
            }
        EXPECT_EQ(element.tag->ReadEnd(&element, 0), 2u);
        // No ring, an empty ring and a head with a null value all count as nothing handed up.
        EXPECT_FALSE(parent.values && parent.values->Head() && parent.values->Head()->record.value);
        delete element.attributes;
        if (parent.values) {
            // The values go before the ring that holds them; once the ring is deleted they can't
            // be reached.
            parent.values->FreeValues();
            delete parent.values;
        }
    }
    delete attributes;
    LiViewDestroy(view);
}
