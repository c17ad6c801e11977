// Fragments of a published box as scripts and hosts see them: the box's
// geometry generated as simple primitives to a callback, appearance,
// transforms and boxes, moving a fragment, and what a fragment, a kept
// vertex and the values they handed out answer once the scene is replaced.
#include <algorithm>
#include <cmath>

#include "FragmentTestKit.h"
#include "convert/LcOcomValueConvert.h"
#include "values/tkLBox3f.h"
#include "values/tkLTransform3f.h"
#include "variant/LcAuSafeArray.h"

using namespace fragtest;

namespace
{
// Both compares each id passed to it with what IdOf answers for the member's name, so renumbering
// or reordering these members breaks the tests. Scripts bound by id rely on the same numbers.
constexpr DISPID kPath = 0x60030000, kGeometry = 0x60030001, kAppearance = 0x60030002,
                 kGetLocalToWorld = 0x60030003, kGetWorldBox = 0x60030004, kGetLocalBox = 0x60030005,
                 kIsTransformReverses = 0x60030006, kSetLocalToWorld = 0x60030007, kGenerate = 0x60030008,
                 kUserOffset = 0x60040000, kVertexProps = 0x60050000;

// Calls a member by its dispatch id and by its name; both must agree on the
// outcome, and the by-name result is the one answered.
CallResult Both(IDispatch *obj, DISPID id, const char *name, std::uint16_t flags,
                std::vector<LcAuVariant> args = {})
{
    // The member really runs twice, by id first and then by name, so side effects double: one Both
    // on GenerateSimplePrimitives reports the box's triangles twice. Use it only where a repeated
    // call does no harm. The arguments are copied here because the second call moves them away.
    CallResult byId = InvokeId(obj, id, flags, args);
    CallResult byName = InvokeName(obj, name, flags, std::move(args));
    // These are EXPECT checks because gtest's ASSERT macros cannot be used in a function that
    // returns a value. The caller still gets the by-name result after a mismatch.
    EXPECT_EQ(byId.hr, byName.hr) << name;
    EXPECT_EQ(byId.code, byName.code) << name;
    EXPECT_EQ(IdOf(obj, name), id) << name;
    return byName;
}

// Answers a copy, since the wrapper that the unwrapped pointer came from is released when this
// returns. A result that holds no box records a failure and gives a default box, so the caller's
// later comparisons still run without a null pointer.
LcLBox3f BoxOf(const CallResult &r)
{
    LcAuPtr<IDispatch> d = scenetest::ObjectOf(r);
    const LcLBox3f *box = d ? tkLBox3f::Unwrap(d.Get(), false) : nullptr;
    EXPECT_NE(box, nullptr);
    return box ? *box : LcLBox3f();
}

// A standalone transform as a script would make it.
LcAuPtr<IDispatch> NewTransform(const LcOcomLockRef &permanent, const LcLTransform3f &value)
{
    tkLTransform3f *w = nullptr;
    EXPECT_EQ(tkLTransform3f::CreateInstance(&w), S_OK);
    // The transform is a fresh heap copy handed to the wrapper with the owning flag set, so the
    // caller's value may be a temporary. The permanent lock keeps the matrix out of the read-only
    // and writable cases that the tests try on fragments.
    w->Attach(new LcLTransform3f(value), permanent, true);
    return LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(w));
}

LcLTransform3f Translation(double x, double y, double z)
{
    LcLTransform3f t;
    t.MakeTranslation(LcLVec3f(x, y, z));
    return t;
}

// RecordingCallback has a protected destructor, so it has to live on the heap and go away through
// its reference count; a local variable of that type would not compile.
LcAuPtr<RecordingCallback> NewCallback()
{
    return LcAuPtr<RecordingCallback>::Adopt(new RecordingCallback);
}
} // namespace

// Checks the generated triangles against the world box, two results that come from separate
// members, and then pins the box to the coordinates that LoadBox wrote. Comparing the two alone
// would miss an error they share.
TEST_F(FragmentTest, TheBoxGivesTwelveTrianglesWhoseBoundsAreItsWorldBox)
{
    LoadBox();
    LcAuPtr<IDispatch> all = Fragments(Locks().GetReadOnly());
    ASSERT_TRUE(all);
    EXPECT_EQ(InvokeName(all.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 1);
    LcAuPtr<IDispatch> frag = Fragment(Locks().GetReadOnly());
    ASSERT_TRUE(frag);
    EXPECT_EQ(scenetest::Str(InvokeName(frag.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOaFragment");

    LcAuPtr<RecordingCallback> cb = NewCallback();
    ASSERT_EQ(Both(frag.Get(), kGenerate, "GenerateSimplePrimitives", DISPATCH_METHOD,
                   {LcAuVariant::I4(tkOaFragment::eNORMAL), Dispatch(cb.Get())})
                  .hr,
              S_OK);
    // Both calls generated: twelve triangles each, nothing else.
    ASSERT_EQ(cb->triangles.size(), 24u);
    // The 24 above is 6 faces of 2 triangles, 12 in all, times the two calls Both makes. The sum
    // being 0 proves all three counters are 0, as they only count up.
    EXPECT_EQ(cb->lines + cb->points + cb->snaps, 0);

    // The world box is the corners' bounds moved by the fragment's transform.
    LcAuPtr<IDispatch> matrix =
        scenetest::ObjectOf(Both(frag.Get(), kGetLocalToWorld, "GetLocalToWorldMatrix", DISPATCH_METHOD));
    // The pointer comes from the wrapper, so `matrix` has to stay in scope until the loop below
    // has used it.
    const LcLTransform3f *toWorld = tkLTransform3f::Unwrap(matrix.Get(), false);
    ASSERT_NE(toWorld, nullptr);
    // The loop relies on a new box being empty. If it started as a point at the origin, the lowest
    // y would come out as 0 instead of 0.5 and the comparison with the world box would fail.
    LcLBox3f bounds;
    for (const auto &t : cb->triangles)
        for (const Corner &c : t) {
            LcLPos3f p(c[0], c[1], c[2]);
            // Points are row vectors here: the point stands on the left of the matrix. A corner
            // that could not be read arrives as NAN.
            bounds.ExtendBy(p * *toWorld);
        }
    const LcLBox3f world = BoxOf(Both(frag.Get(), kGetWorldBox, "GetWorldBox", DISPATCH_METHOD));
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(bounds.GetMin()[k], world.GetMin()[k], 1e-5) << k;
        EXPECT_NEAR(bounds.GetMax()[k], world.GetMax()[k], 1e-5) << k;
    }
    // The box written was (-1, 0.5, 2) to (3, 4.5, 7).
    EXPECT_NEAR(world.GetMin()[0], -1, 1e-5);
    EXPECT_NEAR(world.GetMax()[2], 7, 1e-5);
    // Normals were asked for: every corner has a unit normal.
    for (const auto &n : cb->normals) {
        // Read records an empty vector when the vertex gives no float array, so the size is
        // asserted before the three elements are indexed.
        ASSERT_EQ(n.size(), 3u);
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-5);
    }
    // Two calls for the world box make two objects with equal corners.
    LcAuPtr<IDispatch> a = scenetest::ObjectOf(InvokeName(frag.Get(), "GetWorldBox", DISPATCH_METHOD));
    LcAuPtr<IDispatch> b = scenetest::ObjectOf(InvokeName(frag.Get(), "GetWorldBox", DISPATCH_METHOD));
    // Different pointers show that a script gets a box of its own from each call; Equals then has
    // to compare the corners, not the identity of the objects.
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(InvokeName(a.Get(), "Equals", DISPATCH_METHOD, {Dispatch(b.Get())}).value.boolVal,
              VARIANT_TRUE);
    // The local box is the geometry's own.
    const LcLBox3f local = BoxOf(Both(frag.Get(), kGetLocalBox, "GetLocalBox", DISPATCH_METHOD));
    EXPECT_FALSE(local.IsEmpty());
    // The box has normals.
    CallResult props = Both(frag.Get(), kVertexProps, "VertexProps", DISPATCH_PROPERTYGET);
    // VertexProps is tested as a bit mask, so other properties may be set beside the normals.
    EXPECT_TRUE(props.value.lVal & tkOaFragment::eNORMAL);
}

TEST_F(FragmentTest, AppearanceHasFourteenFloatsFromTheArrayBase)
{
    // LoadBox reads this flag while it builds the scene, so setting it afterwards would leave the
    // box without the material that the expected values come from.
    m_material = true;
    LoadBox();
    LcAuPtr<IDispatch> frag = Fragment();
    ASSERT_TRUE(frag);
    // Floats leaves `lower` alone when the value is no float array. Starting from -1, a failed
    // read can pass for neither base 1 nor base 0.
    std::int32_t lower = -1;
    CallResult r = Both(frag.Get(), kAppearance, "Appearance", DISPATCH_PROPERTYGET);
    std::vector<float> values = Floats(r.value, &lower);
    // Four colours of 3 floats plus shininess and transparency make 4 * 3 + 2 = 14. The size is
    // asserted first because the loop below indexes all 14.
    ASSERT_EQ(values.size(), 14u);
    EXPECT_EQ(lower, 1);
    // Ambient, diffuse, specular, emissive, shininess, transparency.
    const std::vector<float> expected = {0.1f, 0.2f, 0.3f, 0.25f,  0.5f, 0.75f, 0.5f,
                                         0.5f, 0.5f, 0.0f, 0.125f, 0.0f, 0.5f,  0.25f};
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
    // The base changes for the whole process, so in a child.
    EXPECT_EXIT(
        {
            ApplyArrayBaseCommand(LcAuWiden("Dev_DotNet_ArrayBase0").c_str());
            std::int32_t lo = -1;
            std::vector<float> got =
                Floats(InvokeName(frag.Get(), "Appearance", DISPATCH_PROPERTYGET).value, &lo);
            std::_Exit(lo == 0 && got == values ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FragmentTest, OnlyVariantTrueMarksTheTransformAsReversing)
{
    LoadBox();
    LcAuPtr<IDispatch> frag = Fragment();
    ASSERT_TRUE(frag);
    LcAuPtr<IDispatch> m = NewTransform(Locks().GetPermanent(), Translation(5, 6, 7));
    // One call of SetLocalToWorldMatrix: its two flags as the script passes them, and what
    // IsTransformReverses must answer afterwards. The expected value depends on `reverses` alone;
    // `dynamic` varies to show that it has no influence.
    struct Case
    {
        LcAuVariant reverses, dynamic;
        VARIANT_BOOL expected;
    };
    // 1 is not VARIANT_TRUE: passed as a BOOL it stays 1, which is no "true".
    LcAuVariant oneBool;
    oneBool.vt = VT_BOOL;
    oneBool.boolVal = 1;
    LcAuVariant zeroBool;
    zeroBool.vt = VT_BOOL;
    zeroBool.boolVal = 0;
    // The expected answers alternate true, false, true, false, so a call that left the flag as it
    // was would fail from the second row on. The last row leaves it false, which the kernel check
    // at the end of the test counts on.
    const Case cases[] = {{LcAuVariant::Bool(true), LcAuVariant::Bool(false), VARIANT_TRUE},
                          {oneBool, zeroBool, VARIANT_FALSE},
                          {LcAuVariant::Bool(true), LcAuVariant::Bool(true), VARIANT_TRUE},
                          {LcAuVariant::Bool(false), LcAuVariant::Bool(true), VARIANT_FALSE}};
    for (const Case &c : cases) {
        ASSERT_EQ(Both(frag.Get(), kSetLocalToWorld, "SetLocalToWorldMatrix", DISPATCH_METHOD,
                       {Dispatch(m.Get()), c.reverses, c.dynamic})
                      .hr,
                  S_OK);
        EXPECT_EQ(
            Both(frag.Get(), kIsTransformReverses, "IsTransformReverses", DISPATCH_PROPERTYGET).value.boolVal,
            c.expected);
    }
    // The fragment moved: its transform and world box follow.
    LcAuPtr<IDispatch> got =
        scenetest::ObjectOf(InvokeName(frag.Get(), "GetLocalToWorldMatrix", DISPATCH_METHOD));
    const LcLTransform3f *t = tkLTransform3f::Unwrap(got.Get(), false);
    ASSERT_NE(t, nullptr);
    // The matrix was set 8 times, 4 cases by two calls each, and the x translation is still 5, not
    // 40: setting replaces the transform and does not add to it.
    EXPECT_EQ(t->GetTranslation()[0], 5.0);
    EXPECT_EQ(t->GetTranslation()[2], 7.0);
    const LcLBox3f world = BoxOf(InvokeName(frag.Get(), "GetWorldBox", DISPATCH_METHOD));
    const LcLBox3f local = BoxOf(InvokeName(frag.Get(), "GetLocalBox", DISPATCH_METHOD));
    // The local box stays in the geometry's own space, so the world box is the local one shifted
    // by the translation: 5 along x here, 6 along y below.
    EXPECT_NEAR(world.GetMin()[0], local.GetMin()[0] + 5, 1e-5);
    EXPECT_NEAR(world.GetMax()[1], local.GetMax()[1] + 6, 1e-5);
    // The kernel fragment carries the flag the member reports.
    auto *kernel = static_cast<LcOaFragment *>(tkWrapperCore::Of(frag.Get())->GetKernelObject());
    // Read from the kernel object itself, so a flag remembered only in the wrapper would not be
    // enough. The cast holds because `frag` wraps a fragment.
    EXPECT_EQ(kernel->IsTransformReverses(), 0);
}

// Tells the refusals apart: 503 for a fragment fetched under the read-only lock, 505 for an
// argument that is null or wraps something other than a transform.
TEST_F(FragmentTest, MovingNeedsAWritableFragmentAndATransform)
{
    LoadBox();
    LcAuPtr<IDispatch> writable = Fragment();
    LcAuPtr<IDispatch> readOnly = Fragment(Locks().GetReadOnly());
    ASSERT_TRUE(writable && readOnly);
    LcAuPtr<IDispatch> m = NewTransform(Locks().GetPermanent(), Translation(1, 0, 0));
    LcAuPtr<IDispatch> box = scenetest::ObjectOf(InvokeName(writable.Get(), "GetWorldBox", DISPATCH_METHOD));
    // Answers only the error code, 0 on success. A successful call moves the fragment twice to the
    // same place, which does no harm.
    auto set = [&](IDispatch *frag, IDispatch *matrix) {
        return Both(frag, kSetLocalToWorld, "SetLocalToWorldMatrix", DISPATCH_METHOD,
                    {Dispatch(matrix), LcAuVariant::Bool(false), LcAuVariant::Bool(false)})
            .code;
    };
    EXPECT_EQ(set(readOnly.Get(), m.Get()), 503);
    EXPECT_EQ(set(writable.Get(), nullptr), 505);
    EXPECT_EQ(set(writable.Get(), box.Get()), 505);
    // The matrix refused with 503 above is accepted here, so that refusal came from the fragment's
    // lock and not from the argument.
    EXPECT_EQ(set(writable.Get(), m.Get()), 0);
    // The user offset is a view that refuses writes.
    LcAuPtr<IDispatch> offset =
        scenetest::ObjectOf(Both(writable.Get(), kUserOffset, "UserOffset", DISPATCH_PROPERTYGET));
    ASSERT_TRUE(offset);
    EXPECT_EQ(scenetest::Str(InvokeName(offset.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkLVec3f");
    // The fragment was fetched under the writable lock, yet the vector still answers 503: the view
    // does not take over the fragment's right to write.
    EXPECT_EQ(InvokeName(offset.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 503);
}

TEST_F(FragmentTest, RefusedMembersAndAMissingCallback)
{
    LoadBox();
    LcAuPtr<IDispatch> frag = Fragment();
    ASSERT_TRUE(frag);
    LcAuVariant nothing;
    // A null object pointer with the dispatch type, which is a different thing from an empty
    // variant. The call must answer 508 without trying to reach a callback.
    nothing.vt = VT_DISPATCH;
    nothing.pdispVal = nullptr;
    EXPECT_EQ(Both(frag.Get(), kGenerate, "GenerateSimplePrimitives", DISPATCH_METHOD,
                   {LcAuVariant::I4(tkOaFragment::eNONE), nothing})
                  .code,
              508);
    EXPECT_EQ(Both(frag.Get(), kGeometry, "Geometry", DISPATCH_PROPERTYGET).code, 506);
    CallResult copy = InvokeName(frag.Get(), "Copy", DISPATCH_METHOD);
    EXPECT_EQ(copy.code, 506);
    EXPECT_EQ(copy.value.vt, VT_EMPTY);
    // The path names the box's node below the root.
    LcAuPtr<IDispatch> path = scenetest::ObjectOf(Both(frag.Get(), kPath, "path", DISPATCH_PROPERTYGET));
    ASSERT_TRUE(path);
    EXPECT_EQ(scenetest::Str(InvokeName(path.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOaPath");
    LcAuPtr<IDispatch> nodes = scenetest::ObjectOf(InvokeName(path.Get(), "Nodes", DISPATCH_METHOD));
    ASSERT_TRUE(nodes);
    LcAuPtr<IDispatch> tail = scenetest::ObjectOf(InvokeName(nodes.Get(), "Last", DISPATCH_METHOD));
    ASSERT_TRUE(tail);
    // Compares kernel objects, not wrappers, since two wrappers may stand for one node.
    EXPECT_EQ(tkWrapperCore::Of(tail.Get())->GetKernelObject(), BoxNode());
    // The path's fragments are the node's.
    LcAuPtr<IDispatch> viaPath = scenetest::ObjectOf(InvokeName(path.Get(), "Fragments", DISPATCH_METHOD));
    ASSERT_TRUE(viaPath);
    EXPECT_EQ(InvokeName(viaPath.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 1);
    LcAuPtr<IDispatch> first =
        scenetest::ObjectOf(InvokeName(viaPath.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    // Equal ids show that the path leads to the same kernel fragment, where a count of 1 could
    // also be met by another one.
    EXPECT_EQ(InvokeName(first.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal,
              InvokeName(frag.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);
    // The collections cannot be changed.
    LcAuPtr<IDispatch> writable = Fragments(Locks().GetWritable());
    ASSERT_TRUE(writable);
    // The two collections refuse with different codes: the one fetched under the writable lock
    // answers 506, while the one reached through the path answers 503, as read-only objects do,
    // although its fragment was writable.
    EXPECT_EQ(InvokeName(writable.Get(), "Clear", DISPATCH_METHOD).code, 506);
    EXPECT_EQ(InvokeName(viaPath.Get(), "Clear", DISPATCH_METHOD).code, 503);
}

TEST_F(FragmentTest, OwningAndInvalidatingLeavesTheSceneAlone)
{
    LoadBox();
    LcAuPtr<IDispatch> frag = Fragment();
    ASSERT_TRUE(frag);
    // Owning is turned on first on purpose: if ownership let the wrapper delete the kernel
    // fragment, the invalidation or the release below would take it out of the scene, and fetching
    // it again would fail.
    EXPECT_EQ(InvokeName(frag.Get(), "tkOwn", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
    EXPECT_EQ(InvokeName(frag.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(frag.Get(), "IsTransformReverses", DISPATCH_PROPERTYGET).code, 513);
    frag = {};
    // The fragment is still in the scene and still answers.
    LcAuPtr<IDispatch> again = Fragment();
    ASSERT_TRUE(again);
    EXPECT_EQ(InvokeName(again.Get(), "IsTransformReverses", DISPATCH_PROPERTYGET).hr, S_OK);
}

TEST_F(FragmentTest, AReplacedSceneLeavesFragmentsAndKeptVerticesAnswering513)
{
    LoadBox();
    LcAuPtr<IDispatch> frag = Fragment(Locks().GetReadOnly());
    ASSERT_TRUE(frag);
    LcAuPtr<RecordingCallback> cb = NewCallback();
    // Must be set before generating, because Read keeps a vertex only while it is being called,
    // and only the first one.
    cb->keep = true;
    ASSERT_EQ(InvokeName(frag.Get(), "GenerateSimplePrimitives", DISPATCH_METHOD,
                         {LcAuVariant::I4(0), Dispatch(cb.Get())})
                  .hr,
              S_OK);
    ASSERT_TRUE(cb->kept);
    // The vertex a callback kept answers 513 once its call returned, never
    // the generator's vanished vertex.
    EXPECT_EQ(InvokeName(cb->kept.Get(), "coord", DISPATCH_PROPERTYGET).code, 513);
    // These objects have to be fetched while the first scene is loaded. The box is a standalone
    // value, while the path and the offset depend on the scene, and the checks after the reload
    // show that difference.
    LcAuPtr<IDispatch> box = scenetest::ObjectOf(InvokeName(frag.Get(), "GetWorldBox", DISPATCH_METHOD));
    LcAuPtr<IDispatch> path = scenetest::ObjectOf(InvokeName(frag.Get(), "path", DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> offset =
        scenetest::ObjectOf(InvokeName(frag.Get(), "UserOffset", DISPATCH_PROPERTYGET));
    ASSERT_TRUE(box && path && offset);
    // A new document frees the old scene's fragments.
    LoadBox(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    for (const char *member : {"IsTransformReverses", "Appearance", "VertexProps", "path", "UserOffset"})
        EXPECT_EQ(InvokeName(frag.Get(), member, DISPATCH_PROPERTYGET).code, 513) << member;
    for (const char *member : {"GetWorldBox", "GetLocalBox", "GetLocalToWorldMatrix"})
        EXPECT_EQ(InvokeName(frag.Get(), member, DISPATCH_METHOD).code, 513) << member;
    // The callback is still alive and valid, so the 513 stems from the fragment, not from a
    // missing callback, which would give 508.
    EXPECT_EQ(InvokeName(frag.Get(), "GenerateSimplePrimitives", DISPATCH_METHOD,
                         {LcAuVariant::I4(0), Dispatch(cb.Get())})
                  .code,
              513);
    EXPECT_EQ(InvokeName(offset.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET).code, 513);
    // The standalone box is the script's own and stays readable.
    EXPECT_EQ(InvokeName(box.Get(), "IsEmpty", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
}

TEST_F(FragmentTest, ScriptsReachEveryMember)
{
    LoadBox();
    // The script moves the fragment, so the node is wrapped under the writable lock; a fragment
    // fetched under the read-only one would refuse with 503.
    LcAuPtr<IDispatch> node = Wrap(BoxNode(), &Locks().GetWritable());
    LcAuPtr<IDispatch> m = NewTransform(Locks().GetPermanent(), Translation(0, 0, 2));
    LcAuPtr<RecordingCallback> cb = NewCallback();
    // No material is set here, so the script checks only that the 14th float, the transparency,
    // lies between 0 and 1. The transform is passed with `true` to flip IsTransformReverses from
    // the false asserted just before.
    RunLua({{"node", node.Get()}, {"m", m.Get()}, {"cb", cb.Get()}}, R"(
        local frags = node:Fragments()
        assert(frags.Count == 1)
        local f = frags(1)
        assert(f.ObjectName == "tkOaFragment")
        assert(f.path.ObjectName == "tkOaPath")
        assert(code_of(function() return f.Geometry end) == "<<Tarnwick Error - Not implemented>>")
        local a = f.Appearance
        assert(#a == 14 and a[14] >= 0 and a[14] <= 1, #a)
        assert(f:GetLocalToWorldMatrix().ObjectName == "tkLTransform3f")
        assert(f:GetWorldBox().IsEmpty == false)
        assert(f:GetLocalBox().IsEmpty == false)
        assert(f.IsTransformReverses == false)
        f:SetLocalToWorldMatrix(m, true, false)
        assert(f.IsTransformReverses == true)
        assert(f:GetWorldBox().Equals ~= nil)
        f:GenerateSimplePrimitives(0, cb)
        -- A callback left out is refused.
        assert(not pcall(function() f:GenerateSimplePrimitives(0, nil) end))
        assert(f.UserOffset.ObjectName == "tkLVec3f")
        assert(f.VertexProps >= 1)
    )");
    // Only the script's first generate call delivers, 6 * 2 = 12 triangles. The second one has no
    // callback and adds nothing.
    EXPECT_EQ(cb->triangles.size(), 12u);
}
