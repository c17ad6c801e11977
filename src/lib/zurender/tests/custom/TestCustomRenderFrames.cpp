// The custom render's frame decisions, material entries and light items,
// over the box-on-a-plane scene in a headless viewer.
#include "custom/CustomRenderScene.h"
#include "support/FakeZurenderDialog.h"

#include "lishader.h"
#include "fragment/LcOaFragment.h"
#include "model/LcOpModel.h"
#include "registry/LcUSysRegistry.h"
#include "path/LcOaFragPath.h"
#include "si_slist.h"

#include <gtest/gtest.h>

using customtest::Scene;

namespace
{

// A custom render that notes what each frame's PreRender answered, and
// whose shadow step answers what the test says (0: a map must be made).
class NotingRender : public ZurenderCustomRender
{
public:
    using ZurenderCustomRender::ZurenderCustomRender;

    Status PreRender() override
    {
        m_status = ZurenderCustomRender::PreRender();
        return m_status;
    }
    int UpdateShadowMaps(int allow) override
    {
        m_shadow_steps += 1;
        m_allowed += allow;
        return m_shadow_answer || allow;
    }

    void EndFragments() override
    {
        if (MaterialEntry *entry = FindEntry("Red"))
            m_foreign_seen += entry->m_foreign != nullptr;
        ZurenderCustomRender::EndFragments();
    }

    Status m_status = eNOT_USED;
    int m_foreign_seen = 0;
    int m_shadow_answer = 1;
    int m_shadow_steps = 0;
    int m_allowed = 0;
};

NotingRender *AttachNoting(Scene *s)
{
    auto *render = new NotingRender(s->m_kernel.get());
    s->m_render.reset(render);
    s->m_viewer->SetCustomRender(render);
    return render;
}

// The number of shaders in a ring of shader references.
int RingLength(LtShaderReference *ring)
{
    if (!ring)
        return 0;
    LtShaderReference *rest = LiShaderReferenceCopy(ring, 0);
    int n = 0;
    while (rest) {
        LtShaderReference *removed = nullptr;
        rest = LiShaderReferenceRemove(rest, &removed);
        if (!removed)
            break;
        LiShaderReferenceDestroy(removed, 0);
        ++n;
    }
    return n;
}

// A light shader of the kit's light class with its location and target.
_LtShader *Light(const char *prototype, double lx, double ly, double lz, double tx, double ty, double tz)
{
    _LtShader *shader = LiShaderCreate(0x50008, prototype);
    auto point = [&](const char *name, double x, double y, double z) {
        LtData d{};
        d.type = LtTypePoint;
        d.value.v[0] = x;
        d.value.v[1] = y;
        d.value.v[2] = z;
        LiShaderSetArg(shader, name, &d);
    };
    if (shader) {
        point("location", lx, ly, lz);
        point("to", tx, ty, tz);
    }
    return shader;
}

} // namespace

// What each style, lighting and interaction makes of a frame: whether the
// render takes part, its lighting kind and whether materials are drawn.
// Wireframe, hidden line and preview never involve it; shaded only with
// full lighting; a navigation frame with lighting interaction off is lit
// by the eye light, the frame after it by the module's lights.
TEST(ZurenderCustomRenderFrameTest, EachStyleLightingAndInteractionDecidesTheFrame)
{
    using VP = LcNvViewPoint;
    struct Case
    {
        VP::RenderStyle style;
        VP::Lighting lighting;
        int material_interaction, lighting_interaction, interactive;
        const char *expected; // status kind materials module-lights
    } cases[] = {
        {VP::eTEXTURED, VP::eLIGHTING_NONE, 1, 1, 0, "2 0 1 0"},
        {VP::eTEXTURED, VP::eLIGHTING_HEADLIGHT, 1, 1, 0, "2 1 1 0"},
        {VP::eTEXTURED, VP::eLIGHTING_USER, 1, 1, 0, "2 1 1 0"},
        {VP::eTEXTURED, VP::eLIGHTING_FULL, 1, 1, 0, "2 2 1 1"},
        {VP::eTEXTURED, VP::eLIGHTING_FULL, 1, 1, 1, "2 2 1 1"},
        {VP::eTEXTURED, VP::eLIGHTING_FULL, 1, 0, 1, "2 1 1 0"},
        {VP::eTEXTURED, VP::eLIGHTING_FULL, 1, 0, 0, "2 2 1 1"},
        {VP::eTEXTURED, VP::eLIGHTING_HEADLIGHT, 0, 1, 1, "0 1 0 0"},
        {VP::eTEXTURED, VP::eLIGHTING_HEADLIGHT, 0, 1, 0, "2 1 1 0"},
        {VP::eSHADED, VP::eLIGHTING_HEADLIGHT, 1, 1, 0, "0"},
        {VP::eSHADED, VP::eLIGHTING_FULL, 1, 1, 0, "2 2 0 1"},
        {VP::eSHADED, VP::eLIGHTING_FULL, 1, 0, 1, "0 1 0 0"},
        {VP::eWIREFRAME, VP::eLIGHTING_FULL, 1, 1, 0, "0"},
        {VP::eHIDDENLINE, VP::eLIGHTING_FULL, 1, 1, 0, "0"},
        {VP::ePREVIEW, VP::eLIGHTING_FULL, 1, 1, 0, "0"},
    };
    const std::string answer = customtest::RunWithModuleElements([&] {
        std::string text;
        for (const Case &c : cases) {
            Scene s;
            if (!s.m_ok)
                return std::string("no scene");
            NotingRender *render = AttachNoting(&s);
            render->SetMaterialInteraction(c.material_interaction);
            render->SetLightingInteraction(c.lighting_interaction);
            s.SetView(c.lighting, c.style);
            s.m_viewer->SetPolicy(c.interactive ? LcOcRenderTraversal::ePOLICY_ALWAYS
                                                : LcOcRenderTraversal::ePOLICY_NEVER);
            // The traversal's interaction is decided as a frame ends: the
            // second frame is the one asked for.
            ZuglImage image;
            s.Draw(&image);
            s.Draw(&image);
            std::string got = std::to_string(render->m_status);
            if (render->m_status != LcOaCustomRender::eNOT_USED || c.expected[1])
                got += " " + std::to_string(render->GetLightingKind()) + " " +
                       std::to_string(render->IsMaterialsOn()) + " " +
                       std::to_string(render->IsModuleLightsOn());
            text += got == c.expected ? "" : "[" + std::to_string(&c - cases) + ": " + got + "] ";
        }
        return text;
    });
    EXPECT_EQ(answer, "");
}

// Fragments of one material name share one entry and its OpenGL material;
// a rename keeps it; removing the material drops it, and the fragments let
// go of it at their next draw.
TEST(ZurenderCustomRenderFrameTest, FragmentsOfOneMaterialNameShareOneEntry)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        ZurenderCustomRender *render = s.Attach();
        if (!s.AddMaterial("Red", 1, 0, 0) ||
            !LcOwVistrelElement::DeltaAddMapping(s.m_kernel.get(), "Red", s.m_plane->GetFirstInstance()))
            return std::string("no material");
        ZuglImage image;
        s.Draw(&image);
        auto held = [](LcOaNode *node) {
            LcOaFragPath *path = node->GetFirstInstance()->GetImplicitFragPathBegin().Current();
            return static_cast<ZurenderCustomRender::MaterialEntry *>(
                dynamic_cast<LcOaFragment *>(path->GetFragment(0))->GetCustomRenderData());
        };
        ZurenderCustomRender::MaterialEntry *entry = render->FindEntry("Red");
        std::string text = std::to_string(render->GetNumEntries()) + " " +
                           std::to_string(entry && held(s.m_box) == entry && held(s.m_plane) == entry) + " " +
                           std::to_string(entry ? entry->m_refs : 0) + " " +
                           std::to_string(entry && entry->m_gl) + " " + Scene::Pixel(image, 5, 5);
        LtOpenGLMaterialRep *gl = entry ? entry->m_gl : nullptr;
        LcOwVistrelElement::DeltaRenameMaterial(s.m_kernel.get(), "Red", "Scarlet");
        ZurenderCustomRender::MaterialEntry *renamed = render->FindEntry("Scarlet");
        text += "; renamed " + std::to_string(renamed == entry) +
                std::to_string(renamed && renamed->m_gl == gl) +
                std::to_string(render->FindEntry("Red") == nullptr);
        s.Draw(&image);
        text += " " + Scene::Pixel(image, 48, 48);
        LcOwVistrelElement::DeltaRemoveMaterial(
            s.m_kernel.get(),
            LcOwVistrelElement::Get(s.m_kernel.get())->FindMaterialHandle("Scarlet")->GetEntity());
        text += "; removed " + std::to_string(render->GetNumEntries());
        s.Draw(&image);
        text += " " + std::to_string(held(s.m_box) == nullptr) + " " + Scene::Pixel(image, 48, 48);
        return text;
    });
    EXPECT_EQ(answer, "1 1 3 1 (255 0 0); renamed 111 (255 0 0); removed 0 1 (204 204 204)");
}

// A spot or distant light whose location equals its target has no
// direction and stays out of the light list; other lights go in.
TEST(ZurenderCustomRenderFrameTest, ALightWithoutADirectionIsLeftOutOfTheList)
{
    struct Case
    {
        const char *prototype;
        double tz;
        int listed;
    } cases[] = {
        {"spot", 4.0, 0}, {"spot", 0.0, 1}, {"distant", 4.0, 0}, {"distant", 0.0, 1}, {"point", 4.0, 1}};
    const std::string answer = customtest::RunWithModuleElements([&] {
        std::string text;
        for (const Case &c : cases) {
            Scene s;
            if (!s.m_ok)
                return std::string("no scene");
            _LtShader *shader = Light(c.prototype, 0, 0, 4, 0, 0, c.tz);
            const std::u16string name = U16(c.prototype);
            const int added = shader && LcOwLightsElement::DeltaAddLight(s.m_kernel.get(), W(name), shader);
            if (shader)
                LiShaderDestroy(shader);
            s.SetView(LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eTEXTURED);
            ZurenderCustomRender *render = s.Attach();
            ZuglImage image;
            s.Draw(&image);
            const auto &items = render->GetLightItems();
            const std::string got = std::to_string(added) + std::to_string(items.size()) +
                                    std::to_string(RingLength(render->GetLightList()));
            const std::string want = "11" + std::to_string(c.listed);
            if (got != want)
                text += std::string(c.prototype) + " " + std::to_string(c.tz) + ": " + got + "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, "");
}

// When a needed shadow map may not be made in the frame: with a dock-bar
// window the frame is abandoned and the regeneration queued to the dock
// bar; without one the frame goes on and the regeneration goes to the
// runtime's hook, whose guarded update with regeneration allowed then
// makes the maps.
TEST(ZurenderCustomRenderFrameTest, ANeededShadowMapIsQueuedToTheDockBarOrToTheRuntime)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        std::string text;
        // llvmpipe counts as accelerated, so that the shadow step runs.
        LcUSysRegistry::SetBoolean("OpenGL", "Treat Software As Accelerated", 1, 9);
        for (int window : {1, 0}) {
            Scene s;
            if (!s.m_ok)
                return std::string("no scene");
            _LtShader *spot = Light("spot", 0, 0, 4, 0, 0, 0);
            LcOwLightsElement::DeltaAddLight(s.m_kernel.get(), W(u"spot"), spot);
            LiShaderDestroy(spot);
            s.SetView(LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eTEXTURED);
            NotingRender *render = AttachNoting(&s);
            render->SetHardwareShading(2);
            FakeZurenderDialog dialog(window);
            render->SetDialog(&dialog);
            int queued = 0;
            render->SetRegenerationRequest([&] { ++queued; });
            render->m_shadow_answer = 0;
            // The shadow step runs only where shadow maps are supported;
            // here the test's render always answers that one is needed.
            LcOaViewer *viewer = s.m_viewer.get();
            render->SetViewer(viewer);
            const int status = render->PreRender();
            render->PostRender(0);
            render->SetViewer(nullptr);
            text += std::to_string(status) + " dock " + std::to_string(dialog.m_regenerations) + " runtime " +
                    std::to_string(queued) + "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, "1 dock 1 runtime 0; 2 dock 0 runtime 1; ");
}

// A viewer with an OpenGL context of its own (an off-screen image of the
// same model) draws with OpenGL materials made for that frame only, and
// never with the main context's, which stay as they are.
TEST(ZurenderCustomRenderFrameTest, AnotherContextGetsItsOwnMaterialsForItsFrame)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        NotingRender *render = AttachNoting(&s);
        if (!s.AddMaterial("Red", 1, 0, 0))
            return std::string("no material");
        ZuglImage image;
        s.Draw(&image);
        ZurenderCustomRender::MaterialEntry *entry = render->FindEntry("Red");
        LtOpenGLMaterialRep *main_gl = entry ? entry->m_gl : nullptr;
        std::string text = Scene::Pixel(image, 48, 48) + " " + std::to_string(render->m_foreign_seen);
        // The second viewer's context is another one, as a window of its
        // own would give it.
        LcOaOffscreenViewer other;
        if (!other.Create(Scene::kSize, Scene::kSize))
            return std::string("no second viewer");
        other.OnCreate(2, other.GetOpenGLFeatures());
        other.SetPartition(s.m_partition);
        s.SetView(&other, LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        other.SetCustomRender(render);
        ZuglImage second;
        other.AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        other.DrawPending(20);
        other.ReadPicture(&second);
        other.SetCustomRender(nullptr);
        text += "; other " + Scene::Pixel(second, 48, 48) + " " + std::to_string(render->m_foreign_seen) +
                " " + std::to_string(entry->m_foreign == nullptr) + std::to_string(entry->m_gl == main_gl);
        s.Draw(&image);
        text += "; main again " + Scene::Pixel(image, 48, 48) + " " +
                std::to_string(render->IsSameContext()) + std::to_string(entry->m_gl == main_gl);
        return text;
    });
    EXPECT_EQ(answer, "(255 0 0) 0; other (255 0 0) 1 11; main again (255 0 0) 11");
}

// A blended material (the kit's plain coverage) is blended whatever the
// wrapped-mask switch says, and its fragment goes to the transparent pass;
// an opaque material's does not.
TEST(ZurenderCustomRenderFrameTest, ABlendedMaterialIsDrawnInTheTransparentPass)
{
    struct Case
    {
        double coverage;
        int alpha_test_switch;
        const char *expected;
    } cases[] = {{0.5, 1, "2 1"}, {0.5, 0, "2 1"}, {1.0, 1, "0 0"}};
    const std::string answer = customtest::RunWithModuleElements([&] {
        std::string text;
        for (const Case &c : cases) {
            Scene s;
            if (!s.m_ok)
                return std::string("no scene");
            s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
            ZurenderCustomRender *render = s.Attach();
            render->SetWrappedMaskAlphaTest(c.alpha_test_switch);
            // Coverage 1 stands for a plain material without transparency.
            if (!(c.coverage < 1.0 ? s.AddCoverageMaterial("Glass", c.coverage)
                                   : s.AddMaterial("Glass", 0, 0, 1)))
                return std::string("no material");
            ZuglImage image;
            s.Draw(&image);
            ZurenderCustomRender::MaterialEntry *entry = render->FindEntry("Glass");
            LcOaFragPath *path = s.m_box->GetFirstInstance()->GetImplicitFragPathBegin().Current();
            const LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(path->GetFragment(0));
            render->SetViewer(s.m_viewer.get());
            const int transparent = render->IsTransparent(fragment, nullptr, nullptr);
            render->SetViewer(nullptr);
            const std::string got =
                entry ? std::to_string(entry->m_blend) + " " + std::to_string(transparent) : "no entry";
            if (got != c.expected)
                text += "[" + std::to_string(&c - cases) + ": " + got + "] ";
        }
        return text;
    });
    EXPECT_EQ(answer, "");
}

// Under full lighting the module's lights light the box's material: a
// distant light shining down on it makes its top red, brighter than
// without the light (an empty light list), and the plane without a module
// material is lit through the viewer's appearance.
TEST(ZurenderCustomRenderFrameTest, TheModulesLightsLightTheMaterials)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        std::string text;
        for (int with_light : {1, 0}) {
            Scene s;
            if (!s.m_ok)
                return std::string("no scene");
            if (with_light) {
                _LtShader *light = Light("distant", 0, 0, 4, 0, 0, 0);
                LcOwLightsElement::DeltaAddLight(s.m_kernel.get(), W(u"sun"), light);
                LiShaderDestroy(light);
            }
            s.SetView(LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eTEXTURED);
            ZurenderCustomRender *render = s.Attach();
            if (!s.AddMaterial("Red", 1, 0, 0))
                return std::string("no material");
            ZuglImage image;
            s.Draw(&image);
            // The plane, without a module material, is lit through a kit
            // material made from its appearance (one, for its vertex colours).
            text += Scene::Pixel(image, 48, 48) + " " + std::to_string(render->GetLightingKind()) +
                    std::to_string(RingLength(render->GetLightList())) + " plane " +
                    Scene::Pixel(image, 3, 3) + " " + std::to_string(render->GetNumAppearanceEntries()) +
                    "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, "(255 0 0) 21 plane (63 191 127) 1; (0 0 0) 20 plane (0 0 0) 1; ");
}

// A render destroyed while fragments still hold its entries leaves them
// stale; the next render lets go of them at the fragments' first draw and
// draws with entries of its own.
TEST(ZurenderCustomRenderFrameTest, ANewRenderLetsGoOfTheEntriesTheLastOneLeft)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        s.Attach();
        if (!s.AddMaterial("Red", 1, 0, 0))
            return std::string("no material");
        ZuglImage image;
        s.Draw(&image);
        std::string text = Scene::Pixel(image, 48, 48);
        s.Detach();
        s.m_render.reset();
        s.Draw(&image);
        text += " " + Scene::Pixel(image, 48, 48);
        ZurenderCustomRender *second = s.Attach();
        s.Draw(&image);
        LcOaFragPath *path = s.m_box->GetFirstInstance()->GetImplicitFragPathBegin().Current();
        const LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(path->GetFragment(0));
        text += " " + Scene::Pixel(image, 48, 48) + " " +
                std::to_string(fragment->GetCustomRenderData() == second->FindEntry("Red"));
        return text;
    });
    EXPECT_EQ(answer, "(255 0 0) (204 204 204) (255 0 0) 1");
}

// Whether an editor's change of an entity shows by updating the render's
// live copies: a material edit of nothing answers 0, of its colour 2 (a
// full update); a material of no entry and an entity of another kind 2; a
// light's edit that cannot touch a shadow map 1, one that needs a new
// shader 2.
TEST(ZurenderCustomRenderFrameTest, AnEditsAnswerSaysHowItCanBeShown)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        _LtShader *spot = Light("spot", 0, 0, 4, 0, 0, 0);
        LcOwLightsElement::DeltaAddLight(s.m_kernel.get(), W(u"spot"), spot);
        LiShaderDestroy(spot);
        s.SetView(LcNvViewPoint::eLIGHTING_FULL, LcNvViewPoint::eTEXTURED);
        ZurenderCustomRender *render = s.Attach();
        if (!s.AddMaterial("Red", 1, 0, 0))
            return std::string("no material");
        ZuglImage image;
        s.Draw(&image);
        std::string text;
        _LtEntity *same = vistreltest::MaterialEntity("Red", 1, 0, 0);
        _LtEntity *green = vistreltest::MaterialEntity("Red", 0, 1, 0);
        _LtEntity *other = vistreltest::MaterialEntity("Other", 0, 1, 0);
        text += std::to_string(render->TryUpdateEntity(same)) +
                std::to_string(render->TryUpdateEntity(green)) +
                std::to_string(render->TryUpdateEntity(other));
        LiEntityDestroy(same);
        LiEntityDestroy(green);
        LiEntityDestroy(other);
        // The element's own light, moved; then made a point light.
        _LtEntity *light = LcOwLightsElement::Get(s.m_kernel.get())->Get(0);
        _LtEntity *moved = light ? LiEntityCopy(light, "spot") : nullptr;
        _LtShader *moved_shader = nullptr;
        LtData d{};
        if (moved && !(LiEntityGetVariable(moved, 65, &d) & 2))
            moved_shader = static_cast<_LtShader *>(d.value.ptr);
        if (moved_shader) {
            LtData to{};
            to.type = LtTypePoint;
            to.value.v[0] = 1;
            LiShaderSetArg(moved_shader, "to", &to);
        }
        text += " " + std::to_string(moved ? render->TryUpdateEntity(moved) : -1);
        _LtShader *point = LiShaderCreate(0x50008, "point");
        // The light entity takes the shader over.
        _LtEntity *other_light = point ? LiEntityCreateLight("spot", point) : nullptr;
        text += std::to_string(other_light ? render->TryUpdateEntity(other_light) : -1);
        _LtEntity *space = LiEntityCreateTextureSpace("Texture Space", nullptr);
        text += " " + std::to_string(render->TryUpdateEntity(space));
        text += std::to_string(render->TryUpdateEntity(nullptr));
        if (moved)
            LiEntityDestroy(moved);
        if (other_light)
            LiEntityDestroy(other_light);
        if (space)
            LiEntityDestroy(space);
        return text;
    });
    EXPECT_EQ(answer, "022 12 22");
}

// When the loaded models change: loading a document with as many models as
// before drops every material entry; a change of their number (a model
// appended) keeps the entries whose materials still exist.
TEST(ZurenderCustomRenderFrameTest, ANewDocumentDropsTheEntriesAnAppendedModelKeepsThem)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        ZurenderCustomRender *render = s.Attach();
        if (!s.AddMaterial("Red", 1, 0, 0))
            return std::string("no material");
        // The kernel's scene set as a load leaves it: one model.
        LcOpSceneRefList &models = const_cast<LcOpSceneSet *>(s.m_kernel->GetSceneSet())->EditSceneRefs();
        models.Append(new LcOpModel);
        ZuglImage image;
        std::string text;
        auto step = [&](const char *what) {
            s.Draw(&image);
            const int before = render->GetNumEntries();
            render->Notify(ZurenderCustomRender::kPartModels, LcOpPluginEnum::eACCESS_NOTIFY);
            text += std::string(what) + " " + std::to_string(before) + ">" +
                    std::to_string(render->GetNumEntries()) + "; ";
        };
        step("first");  // one model where there were none: kept
        step("reload"); // one again: dropped
        models.Append(new LcOpModel);
        step("appended"); // two: kept
        return text;
    });
    EXPECT_EQ(answer, "first 1>1; reload 1>0; appended 1>1; ");
}

// Assigning the box another material lets its fragment go of the entry it
// held, so the next frame draws the new one; removing the assignment
// draws the box the viewer's way again.
TEST(ZurenderCustomRenderFrameTest, AChangedAssignmentShowsAtTheNextFrame)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        Scene s;
        if (!s.m_ok)
            return std::string("no scene");
        s.SetView(LcNvViewPoint::eLIGHTING_NONE, LcNvViewPoint::eTEXTURED);
        ZurenderCustomRender *render = s.Attach();
        if (!s.AddMaterial("Red", 1, 0, 0))
            return std::string("no material");
        ZuglImage image;
        s.Draw(&image);
        std::string text = Scene::Pixel(image, 48, 48);
        if (!s.AddMaterial("Green", 0, 1, 0))
            return std::string("no second material");
        s.Draw(&image);
        text += " " + Scene::Pixel(image, 48, 48) + " " + std::to_string(render->GetNumEntries());
        LcOwVistrelElement::DeltaRemoveMapping(s.m_kernel.get(), "Green", s.m_box->GetFirstInstance());
        s.Draw(&image);
        text += " " + Scene::Pixel(image, 48, 48);
        return text;
    });
    EXPECT_EQ(answer, "(255 0 0) (0 255 0) 2 (204 204 204)");
}
