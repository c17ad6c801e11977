// The kit session over a real review kernel and the real kit: primitives
// procedural or built at once as the settings say, texture spaces from the
// model's unit, the lights studio, the traversal stopping when memory runs
// out with what it collected, the clip planes and the instance.

#include <gtest/gtest.h>

#include <cstring>

#include "../geometry/FragmentTestModel.h"
#include "../element/ModuleElementsTestRun.h"
#include "clip/LcOaClipPlane.h"
#include "clip/LcOaClipPlaneSet.h"
#include "element/LcOwVistrelElement.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"
#include "liview.h"
#include "lixform.h"
#include "camera/LcNvCamera.h"
// The kit library binds transforms to primitives.
#define RL_XFORM_PRIMITIVE_BINDING
#include "xf_procl.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOut.h"
#include "unit/LcOaUnit.h"
#include "registry/LcUSysRegistry.h"
#include "geometry/BuildFragmentGeometry.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "sn_api.h"
#include "util/LcOwUtil.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

constexpr const char *kSection = "Vistrel";
constexpr LcUSysRegistry::Mode kUserFirst = 9;
// The kit variables of an entity's name, a light's switch and its off bit.
constexpr LtNat32 kName = 0x8001, kLightSwitch = 0x70C001, kLightOff = 1;

// A review kernel whose model is one partition in millimetres: every path
// lies in it, as a loaded model's unit partition answers.
class MillimetreKernel : public LcOpKernel
{
public:
    MillimetreKernel()
    {
        m_partition = new LcOaPartition;
        m_partition->Ref();
        m_partition->SetLinearUnits(LcOaUnit::eMILLIMETRES);
        SetRootPartition(m_partition);
    }
    ~MillimetreKernel() override { m_partition->Unref(); }
    LcOaPartition *PathToUnitPartition(const LcOaPathLink *) const override { return m_partition; }

private:
    LcOaPartition *m_partition;
};

// Runs body with the elements, the Vistrel element and the conversions
// started, and a session over a millimetre kernel; the fragments' parts
// start and stop around it.
std::string RunWithSession(const std::function<std::string(ZurenderSession &, MillimetreKernel &)> &body)
{
    return RunWithElements([&] {
        LcOwVistrelElement::Initialise();
        LcOwUtil::Initialise();
        std::string text;
        {
            FragmentComponents components;
            MillimetreKernel kernel;
            ZurenderStateFacade facade;
            facade.m_state = &kernel;
            ZurenderSession session(&kernel, &facade);
            text = body(session, kernel);
        }
        LcOwUtil::Terminate();
        LcOwVistrelElement::Terminate();
        return text;
    });
}

// A triangle without texture coordinates at x, in its own strip.
std::vector<TestVertex> Triangle(float x)
{
    return {{{x, 0, 0}, {0, 0, 1}, {1, 0, 0, 1}, {0, 0}},
            {{x + 1, 0, 0}, {0, 0, 1}, {1, 0, 0, 1}, {1, 0}},
            {{x, 1, 0}, {0, 0, 1}, {1, 0, 0, 1}, {0, 1}}};
}

// Owns the fragments of a list.
struct Fragments
{
    explicit Fragments(int count, bool tex = false)
    {
        for (int i = 0; i < count; ++i)
            list.m_fragments.push_back(MakeFragment(Triangle(float(2 * i)), LcLVec3f(0, 0, 0), false, tex));
    }
    ~Fragments()
    {
        for (LcOaFragment *f : list.m_fragments)
            delete f;
    }
    Fragments(const Fragments &) = delete;
    Fragments &operator=(const Fragments &) = delete;
    FragmentList list;
};

std::string ShaderText(LtShader shader)
{
    if (!shader)
        return "none";
    std::string text = ShaderName(shader);
    LtData scale{};
    if (!(LiShaderGetArg(shader, "scale", &scale) & 2))
        text += " " + std::to_string(int(scale.value.d + 0.5));
    return text;
}

// Each primitive of the session's list: its kit type (15 procedural, 9 a
// group), and for a group whether it has a material and its texture space.
std::string DescribeList(ZurenderSession &session)
{
    std::string text;
    for (LtPrimitive p : kitread::Primitives(session.GetPrimitives())) {
        const LtNat32 type = LiPrimitiveGetFlags(p) & 0xF;
        text += (text.empty() ? "" : " | ") + std::to_string(type);
        if (type == 9)
            text += std::string(LiPrimitiveGetMaterial(p) ? " material " : " no material ") +
                    ShaderText(LiPrimitiveGetTextureSpace(p));
    }
    return text.empty() ? "empty" : text;
}

std::string EntityName(LtEntity entity)
{
    LtData name{};
    if ((LiEntityGetVariable(entity, kName, &name) & 2) || name.type != LtTypeString || !name.value.str)
        return "?";
    return name.value.str;
}

std::vector<LtEntity> Children(LtEntity entity)
{
    std::vector<LtEntity> out;
    LtEntityRef list = nullptr;
    LiEntityGetChildren(entity, nullptr, 0, &list);
    for (LtEntityRef r = list; r; r = r->next)
        out.push_back(r->entity);
    LiEntityRefDestroy(list);
    return out;
}

// The studio the scene holds and the names of its lights.
std::string DescribeStudio(ZurenderSession &session)
{
    LtData scene{};
    LiEntityGetVariable(session.GetLtSession(), ZurenderSession::kSceneVariable, &scene);
    for (LtEntity child : Children(static_cast<LtEntity>(scene.value.ptr)))
        if (EntityName(child) == "Lighting Studio") {
            // The kit lists a container's children in its own order.
            std::vector<std::string> names;
            for (LtEntity light : Children(child))
                names.push_back(EntityName(light));
            std::sort(names.begin(), names.end());
            std::string text = "studio:";
            for (const std::string &name : names)
                text += " " + name;
            return text;
        }
    return "no studio";
}

LtEntity Light(const char *name)
{
    LtShader shader = LiShaderCreate(0x50008, "point");
    return LiEntityCreateLight(name, shader);
}

} // namespace

// The settings' "Use procedural primitives" chooses procedural primitives
// (kit type 15) or groups built at once (type 9) with their material and
// texture space set; forcing them off gives groups whatever the settings
// say. A fragment without texture coordinates gets "local auto axis" with
// scale 1/0.001 in a millimetre model.
TEST(ZurenderSessionTest, ProceduralPrimitivesOrGroupsAtOnceAsTheSettingsSay)
{
    struct Case
    {
        int setting;
        int forcedOff;
        const char *expected;
    };
    const Case cases[] = {
        {1, 0, "15 | 15"},
        {0, 0, "9 material local auto axis 1000 | 9 material local auto axis 1000"},
        {1, 1, "9 material local auto axis 1000 | 9 material local auto axis 1000"},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithSession([&](ZurenderSession &session, MillimetreKernel &) {
            LcUSysRegistry::SetBoolean(kSection, "Use procedural primitives", c.setting, kUserFirst);
            session.ForceProceduralPrimitivesOff(c.forcedOff);
            Fragments fragments(2);
            const int built = session.BuildGeometry(&fragments.list);
            std::string text = DescribeList(session);
            text += "; built " + std::to_string(built) + std::to_string(session.IsGeometryBuilt()) +
                    " procedural " + std::to_string(session.UsingProceduralPrimitives());
            session.DestroyGeometry();
            text += "; after " + DescribeList(session);
            return text;
        });
        EXPECT_EQ(answer, std::string(c.expected) + "; built 11 procedural " +
                              std::to_string(c.setting && !c.forcedOff) + "; after empty")
            << c.setting << c.forcedOff;
    }
}

// Texture spaces per fragment: none when the geometry has its own
// coordinates, else "local auto axis" scaled to the model's unit.
TEST(ZurenderSessionTest, TextureSpacesFollowTheCoordinatesAndTheModelsUnit)
{
    const std::string answer = RunWithSession([](ZurenderSession &session, MillimetreKernel &) {
        Fragments without(1, false), with(1, true);
        LtShader a = session.TextureSpaceForFragment(without.list.m_fragments[0]);
        LtShader b = session.TextureSpaceForFragment(with.list.m_fragments[0]);
        const std::string text = ShaderText(a) + "; " + ShaderText(b);
        if (a)
            LiShaderDestroy(a);
        if (b)
            LiShaderDestroy(b);
        return text;
    });
    EXPECT_EQ(answer, "local auto axis 1000; none");
}

// No lights light the scene with one "eye" light; lights that are all
// switched off leave the studio empty; those on are copied.
TEST(ZurenderSessionTest, NoLightsGiveTheEyeLightAndSwitchedOffLightsAnEmptyStudio)
{
    struct Case
    {
        std::vector<std::pair<const char *, bool>> lights;
        const char *expected;
    };
    const Case cases[] = {
        {{}, "studio: eye"},
        {{{"Lamp", false}, {"Desk", false}}, "studio:"},
        {{{"Lamp", true}, {"Desk", false}, {"Sky", true}}, "studio: Lamp Sky"},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithSession([&](ZurenderSession &session, MillimetreKernel &kernel) {
            for (const auto &[name, on] : c.lights) {
                LtEntity light = Light(name);
                if (!on) {
                    const LtData off = RlDataNat32(kLightOff, LtTypeBitfield);
                    LiEntitySetVariable(light, kLightSwitch, &off);
                }
                LcOwLightsElement::DeltaAddLight(&kernel, light);
                LiEntityDestroy(light);
            }
            const LtStatus status = session.SetLightsFromState();
            return DescribeStudio(session) + " status " + std::to_string(status & 2);
        });
        EXPECT_EQ(answer, std::string(c.expected) + " status 0");
    }
}

namespace
{

// A page-out that frees nothing, so that a page-out under a limit already
// passed runs out of memory.
class NothingToFree : public LcUPageOut
{
public:
    int PageOut(LcUPage::Context, LcUPage::Action, int, int, LcUPageOutProgress *) override { return 1; }
};

} // namespace

// When the memory manager runs out of memory after a fragment was added,
// the traversal stops: the session holds what was collected (the first
// fragment of three), and AddShape answers 2.
TEST(ZurenderSessionTest, RunningOutOfMemoryStopsTheBuildWithWhatWasCollected)
{
    const std::string answer = RunWithSession([](ZurenderSession &session, MillimetreKernel &) {
        Fragments fragments(3);
        NothingToFree pageOut;
        LcUPage::AddPageOut(&pageOut);
        LcUPage::SetAllocMemoryLimit64(1);
        session.BuildGeometry(&fragments.list);
        std::string text = DescribeList(session);
        text += "; add " + std::to_string(session.AddShape(fragments.list.m_fragments[2]));
        LcUPage::RemovePageOut(&pageOut);
        LcUPage::ClearOutOfMemory();
        LcUPage::SetAllocMemoryLimit64(0);
        session.DestroyGeometry();
        return text;
    });
    EXPECT_EQ(answer, "15; add 2");
}

// Fragments wholly behind an enabled clip plane are left out before any kit
// object is made, unless the full-clip optimisation is off; fragments
// flagged fully clipped likewise; disabled planes do not count.
TEST(ZurenderSessionTest, FragmentsBehindTheClipPlanesAreLeftOut)
{
    struct Case
    {
        int fullClip;
        int enabled;
        const char *expected;
    };
    const Case cases[] = {{1, 1, "15 | 15"}, {0, 1, "15 | 15 | 15 | 15"}, {1, 0, "15 | 15 | 15"}};
    for (const Case &c : cases) {
        const std::string answer = RunWithSession([&](ZurenderSession &session, MillimetreKernel &) {
            Fragments fragments(4);
            // Keeps x <= 3: fragments at x 0 and 2 stay, 4 and 6 lie behind.
            LcOaClipPlaneSet planes;
            LcOaClipPlane *plane = planes.Edit(0);
            plane->m_plane = LcLPlane3f(LcLUnitVec3f(-1, 0, 0), LcLPos3f(3.5, 0, 0));
            plane->m_enabled = c.enabled;
            session.SetViewClipping(planes, 2.0);
            session.SetFullClipOptimisation(c.fullClip);
            fragments.list.m_fragments[3]->SetHideRender(1);
            session.BuildGeometry(&fragments.list);
            const std::string text = DescribeList(session) + " planes " +
                                     std::to_string(session.GetNumActiveClipPlanes()) + " width " +
                                     std::to_string(session.GetViewLineWidth());
            session.DestroyGeometry();
            return text;
        });
        EXPECT_EQ(answer, std::string(c.expected) + " planes " + std::to_string(c.enabled) + " width 2")
            << c.fullClip << c.enabled;
    }
}

// The view follows the viewer's camera: the enabled clip planes are taken
// (a disabled one is not), and the camera reaches the configuration given
// as the view conversion makes it; with no viewer the size is 0 x 0.
TEST(ZurenderSessionTest, SetViewTakesTheEnabledPlanesAndConvertsTheCamera)
{
    const std::string answer = RunWithSession([&](ZurenderSession &session, MillimetreKernel &) {
        LcOaClipPlaneSet planes;
        for (int i = 0; i < 3; ++i) {
            LcOaClipPlane *plane = planes.Edit(i);
            plane->m_plane = LcLPlane3f(LcLUnitVec3f(1, 0, 0), LcLPos3f(float(i), 0, 0));
            plane->m_enabled = i != 1;
        }
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(1, 2, 30));
        camera.SetHeightField(0.5);
        camera.SetNear(1);
        camera.SetFar(100);
        LtView given = LiViewCreate(), direct = LiViewCreate();
        const LtStatus status = session.SetView(nullptr, camera, planes, given);
        const LtStatus expected = LcOwUtil::ConvertView(camera, 0, 0, direct, nullptr);
        double e[2][3], t[2][3], u[2][3], value[2] = {};
        LtNat32 projection[2] = {};
        LiViewGetPinhole(given, e[0], t[0], u[0], &projection[0], &value[0]);
        LiViewGetPinhole(direct, e[1], t[1], u[1], &projection[1], &value[1]);
        LiViewDestroy(given);
        LiViewDestroy(direct);
        std::string text = "planes " + std::to_string(session.GetNumActiveClipPlanes()) + " status " +
                           std::to_string(status == expected) + " eye " + std::to_string(e[0][2]);
        if (std::memcmp(e[0], e[1], sizeof e[0]) || std::memcmp(t[0], t[1], sizeof t[0]) ||
            projection[0] != projection[1] || value[0] != value[1])
            text += " differs from the conversion";
        return text;
    });
    EXPECT_EQ(answer, "planes 2 status 1 eye 30.000000");
}

// The session is the one instance while it lives, and the facade names it.
TEST(ZurenderSessionTest, TheSessionIsTheInstanceWhileItLives)
{
    const std::string answer = RunWithElements([] {
        LcOwVistrelElement::Initialise();
        std::string text;
        {
            MillimetreKernel kernel;
            ZurenderStateFacade facade;
            {
                ZurenderSession session(&kernel, &facade);
                text += std::to_string(ZurenderSession::GetInstance() == &session) +
                        std::to_string(facade.m_session == &session) +
                        std::to_string(session.GetLtSession() != nullptr) +
                        std::to_string(session.GetDefaultRenderStyle() != nullptr) +
                        std::to_string(session.GetFullClipOptimisation());
            }
            text += " " + std::to_string(ZurenderSession::GetInstance() == nullptr) +
                    std::to_string(facade.m_session == nullptr);
        }
        LcOwVistrelElement::Terminate();
        return text;
    });
    EXPECT_EQ(answer, "11111 11");
}

// Default materials are converted once per drawing-layer material and
// colour mode: two fragments of one material share a kit material, one
// with per-vertex colours gets its own.
TEST(ZurenderSessionTest, DefaultMaterialsAreSharedPerMaterialAndColourMode)
{
    const std::string answer = RunWithSession([](ZurenderSession &session, MillimetreKernel &) {
        ZuglAppearance::Initialise();
        auto *appearance = new ZuglAppearance;
        appearance->Ref();
        auto *material = new ZuglMaterial;
        material->SetDiffuse(1, 0, 0);
        appearance->SetMaterial(material);
        LcOaCoreShape *plain = MakeFragment(Triangle(0), LcLVec3f(0, 0, 0), false, false);
        LcOaCoreShape *again = MakeFragment(Triangle(2), LcLVec3f(0, 0, 0), false, false);
        LcOaCoreShape *coloured = MakeFragment(Triangle(4), LcLVec3f(0, 0, 0), true, false);
        for (LcOaCoreShape *f : {plain, again, coloured})
            f->SetAppearance(appearance);
        LtMaterial a = session.MaterialForFragment(plain);
        LtMaterial b = session.MaterialForFragment(again);
        LtMaterial c = session.MaterialForFragment(coloured);
        // The vertex-coloured material keeps the diffuse red out of its
        // colour shader.
        auto colour = [](LtMaterial m) {
            LtData d{};
            LiShaderGetArg(LiMaterialGetShader(m, 0x50001), "colour", &d);
            return std::to_string(d.value.v[0]) + "," + std::to_string(d.value.v[1]);
        };
        const std::string text = std::to_string(a != nullptr) + std::to_string(a == b) +
                                 std::to_string(a != c) + std::to_string(c != nullptr) + " " + colour(a) +
                                 " " + std::to_string(colour(c) != colour(a));
        for (LcOaCoreShape *f : {plain, again, coloured})
            delete f;
        appearance->Unref();
        ZuglAppearance::Terminate();
        return text;
    });
    EXPECT_EQ(answer, "1111 1.000000,0.000000 1");
}

// The selected list, the scenery switch and the effects reach the session's
// scene: a foreground and a background ("none" without elements) join it.
TEST(ZurenderSessionTest, SelectedListSceneryAndEffectsReachTheScene)
{
    const std::string answer = RunWithSession([](ZurenderSession &session, MillimetreKernel &) {
        Fragments fragments(1);
        LtReference *selected = LiPrimitiveReferenceCreate(LiPrimitiveCreateGroup(nullptr));
        std::string text = std::to_string(session.SetSelectedPrimitives(selected));
        text += std::to_string(session.GetSelectedPrimitives() != nullptr);
        LtData scene{};
        LiEntityGetVariable(session.GetLtSession(), ZurenderSession::kSceneVariable, &scene);
        auto *entity = static_cast<LtEntity>(scene.value.ptr);
        for (int flag : {1, 0}) {
            text += " " + std::to_string(session.DisableScenery(flag));
            LtData word{};
            LiEntityGetVariable(entity, 0x80C001, &word);
            text += ":" + std::to_string((word.value.n32 & 0x4) != 0);
        }
        const size_t before = Children(entity).size();
        session.SetEffectsFromState();
        text += " +" + std::to_string(Children(entity).size() - before);
        // Applied again before the next render, effects and the studio take
        // the old ones' place (the session's scene holds one studio from its
        // start).
        session.SetEffectsFromState();
        session.SetLightsFromState();
        const size_t once = Children(entity).size();
        session.SetLightsFromState();
        text += " again +" + std::to_string(Children(entity).size() - before) + " +" +
                std::to_string(Children(entity).size() - once);
        // Without automatic exposure the session's exposure mode is 0.
        text += " exposure " + std::to_string(session.SetAutoExposureFromState() & 2);
        LtData mode{};
        LiEntityGetVariable(session.GetLtSession(), ZurenderSession::kExposureModeVariable, &mode);
        text += ":" + std::to_string(mode.value.n32);
        return text;
    });
    EXPECT_EQ(answer, "01 0:1 0:0 +2 again +2 +0 exposure 0:0");
}

// A procedural primitive's triangles come when the kit expands it: a
// polygonal primitive with the session's material, its texture space and
// the flag of geometry built on demand.
TEST(ZurenderSessionTest, TheKitExpandsProceduralPrimitivesIntoTheFragmentsTriangles)
{
    const std::string answer = RunWithSession([](ZurenderSession &session, MillimetreKernel &) {
        LcUSysRegistry::SetBoolean(kSection, "Use procedural primitives", 1, kUserFirst);
        Fragments fragments(1);
        session.BuildGeometry(&fragments.list);
        std::string text = DescribeList(session);
        const std::vector<LtPrimitive> list = kitread::Primitives(session.GetPrimitives());
        LtReference *expanded = list.empty() ? nullptr : LiPrimitiveExpand(list[0], nullptr, 0);
        for (LtPrimitive p : kitread::Primitives(expanded))
            text += "; polygons " + std::to_string(kitread::Polygons(p).size()) + " material " +
                    std::to_string(LiPrimitiveGetMaterial(p) ==
                                   session.MaterialForFragment(fragments.list.m_fragments[0])) +
                    " " + ShaderText(LiPrimitiveGetTextureSpace(p)) + " demand " +
                    std::to_string((LiPrimitiveGetFlags(p) & 1024) != 0);
        if (!list.empty())
            LiPrimitiveContract(list[0]);
        session.DestroyGeometry();
        return text;
    });
    EXPECT_EQ(answer, "15; polygons 1 material 1 local auto axis 1000 demand 1");
}

// A primitive's kit transform is the fragment's placement with the
// geometry's origin offset taken off, since the kit's vertices carry it:
// offset 100 along x placed 5 along x gives a kit translation of -95.
TEST(ZurenderSessionTest, ThePrimitivesTransformTakesTheOriginOffsetOff)
{
    const std::string answer = RunWithSession([](ZurenderSession &session, MillimetreKernel &) {
        LcOaCoreShape *fragment = MakeFragment(Triangle(0), LcLVec3f(100, 0, 0), false, false);
        fragment->SetRunTransform(new LcOaRunTranslation(LcLVec3f(5, 0, 0)));
        LtReference *built =
            BuildFragmentGeometry(fragment, nullptr, nullptr, nullptr, 0, ZurenderFragmentView());
        LtPrimitive primitive = kitread::Primitives(built)[0];
        std::string text = std::to_string(session.AttachTransform(primitive, fragment) & 2);
        double m[16] = {};
        LiTransformGetMatrix(LiPrimitiveGetTransform(primitive), m);
        for (double v : m)
            text += " " + std::to_string(int(v));
        LiPrimitiveReferenceDestroy(built, 1);
        delete fragment;
        return text;
    });
    EXPECT_EQ(answer, "0 1 0 0 0 0 1 0 0 0 0 1 0 -95 0 0 1");
}

// The settings' "Journal" switches the kit's journal on for as long as the
// geometry is built.
TEST(ZurenderSessionTest, TheJournalSettingHoldsTheKitsJournalOnWhileTheGeometryIsBuilt)
{
    const std::string answer = RunWithSession([](ZurenderSession &session, MillimetreKernel &) {
        auto journal = [] {
            LtData d{};
            LiControlGet(0x10006, &d);
            return std::to_string(d.value.n32 & 1);
        };
        Fragments fragments(1);
        std::string text = journal();
        session.BuildGeometry(&fragments.list);
        text += journal();
        LcUSysRegistry::SetBoolean(kSection, "Journal", 1, kUserFirst);
        session.BuildGeometry(&fragments.list);
        text += journal();
        session.DestroyGeometry();
        text += journal();
        return text;
    });
    EXPECT_EQ(answer, "0010");
}

namespace
{

// The primitives of the session's list with their tags.
std::vector<std::pair<LtPrimitive, LtNat32>> Tagged(ZurenderSession &session)
{
    std::vector<std::pair<LtPrimitive, LtNat32>> out;
    for (LtPrimitive p : kitread::Primitives(session.GetPrimitives()))
        out.emplace_back(p, LiPrimitiveGetTag(p));
    return out;
}

// The studio entity the scene holds, or null.
LtEntity Studio(ZurenderSession &session)
{
    LtData scene{};
    LiEntityGetVariable(session.GetLtSession(), ZurenderSession::kSceneVariable, &scene);
    for (LtEntity child : Children(static_cast<LtEntity>(scene.value.ptr)))
        if (EntityName(child) == "Lighting Studio")
            return child;
    return nullptr;
}

} // namespace

// A released procedural geometry comes back whole when the next build finds
// every fragment as it was: the same primitives with the same tags (an
// interactive renderer's cache of them stays valid), each with its
// fragment's material and texture space. A fragment moved, one more
// fragment, or groups instead of procedural primitives build afresh.
TEST(ZurenderSessionTest, ANextBuildTakesTheReleasedPrimitivesBackOnlyWhenNoFragmentChanged)
{
    struct Case
    {
        const char *change;
        std::function<void(Fragments &, ZurenderSession &)> apply;
        bool same;
    };
    const Case cases[] = {
        {"nothing", [](Fragments &, ZurenderSession &) {}, true},
        {"the second fragment moved",
         [](Fragments &f, ZurenderSession &) {
             static_cast<LcOaCoreShape *>(f.list.m_fragments[1])
                 ->SetRunTransform(new LcOaRunTranslation(LcLVec3f(0, 3, 0)));
         },
         false},
        {"one fragment more",
         [](Fragments &f, ZurenderSession &) {
             f.list.m_fragments.push_back(MakeFragment(Triangle(9), LcLVec3f(0, 0, 0), false, false));
         },
         false},
        {"groups instead of procedural primitives",
         [](Fragments &, ZurenderSession &session) { session.ForceProceduralPrimitivesOff(1); }, false},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithSession([&](ZurenderSession &session, MillimetreKernel &) {
            LcUSysRegistry::SetBoolean(kSection, "Use procedural primitives", 1, kUserFirst);
            Fragments fragments(2);
            session.BuildGeometry(&fragments.list);
            const auto before = Tagged(session);
            session.DestroyGeometry();
            std::string text = DescribeList(session) + " kept " + std::to_string(session.HasKeptGeometry());
            c.apply(fragments, session);
            session.BuildGeometry(&fragments.list);
            const auto after = Tagged(session);
            text += " same " + std::to_string(after == before) + " kept " +
                    std::to_string(session.HasKeptGeometry());
            // Every procedural primitive carries its fragment's material.
            bool shaded = true;
            for (size_t i = 0; i < after.size(); ++i)
                if ((LiPrimitiveGetFlags(after[i].first) & 0xF) == 15)
                    shaded = shaded && LiPrimitiveGetMaterial(after[i].first) ==
                                           session.MaterialForFragment(fragments.list.m_fragments[i]);
            text += " shaded " + std::to_string(shaded);
            session.DestroyGeometry();
            return text;
        });
        EXPECT_EQ(answer, std::string("empty kept 1 same ") + (c.same ? "1" : "0") + " kept 0 shaded 1")
            << c.change;
    }
}

// The studio stays while the lights are those it was made of with the same
// shaders; a light given a new intensity or switched off (as the light page
// edits one) or one more light give the scene a new studio.
TEST(ZurenderSessionTest, TheStudioStaysWhileTheLightsAreTheSame)
{
    struct Case
    {
        const char *change;
        std::function<void(MillimetreKernel &)> apply;
        bool same;
    };
    // The lamp edited as the light page edits it: a copy changed and given
    // to the element.
    const auto edit = [](MillimetreKernel &kernel, const std::function<void(LtEntity)> &change) {
        LtEntity lamp = Light("Lamp");
        change(lamp);
        LcOwLightsElement::DeltaEditLight(&kernel, lamp);
        LiEntityDestroy(lamp);
    };
    const Case cases[] = {
        {"nothing", [](MillimetreKernel &) {}, true},
        {"a new intensity",
         [&](MillimetreKernel &kernel) {
             edit(kernel, [](LtEntity lamp) {
                 LtData shader{};
                 LiEntityGetVariable(lamp, 65, &shader);
                 auto *point = static_cast<LtShader>(shader.value.ptr);
                 LtData intensity{};
                 LiShaderGetArg(point, "intensity", &intensity);
                 intensity.value.d = 0.25;
                 LiShaderSetArg(point, "intensity", &intensity);
             });
         },
         false},
        {"the lamp switched off",
         [&](MillimetreKernel &kernel) {
             edit(kernel, [](LtEntity lamp) {
                 const LtData off = RlDataNat32(kLightOff, LtTypeBitfield);
                 LiEntitySetVariable(lamp, kLightSwitch, &off);
             });
         },
         false},
        {"one light more",
         [](MillimetreKernel &kernel) {
             LtEntity light = Light("Desk");
             LcOwLightsElement::DeltaAddLight(&kernel, light);
             LiEntityDestroy(light);
         },
         false},
    };
    for (const Case &c : cases) {
        const std::string answer = RunWithSession([&](ZurenderSession &session, MillimetreKernel &kernel) {
            LtEntity light = Light("Lamp");
            LcOwLightsElement::DeltaAddLight(&kernel, light);
            LiEntityDestroy(light);
            std::string text = std::to_string(session.SetLightsFromState() & 2);
            const LtEntity before = Studio(session);
            const std::vector<LtEntity> lights = before ? Children(before) : std::vector<LtEntity>{};
            c.apply(kernel);
            text += std::to_string(session.SetLightsFromState() & 2);
            const LtEntity after = Studio(session);
            const bool same = before && after == before && after && Children(after) == lights;
            return text + " same " + std::to_string(same) + " " + DescribeStudio(session);
        });
        EXPECT_EQ(answer.substr(0, 9), std::string("00 same ") + (c.same ? "1" : "0"))
            << c.change << ": " << answer;
    }
}
