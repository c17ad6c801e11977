// The edit-light dialog over a real review: live changes are temporary and
// Cancel puts the light back as it was targeted (or keeps the last version
// when asked to), a second Apply starts from the first one's state, a
// render style waits for Apply, a change the custom render cannot take in
// place waits too, the sun's sky arguments reach every sky light, and the
// custom render knows while a light edit is open.
#include "LightPanelsWorld.h"

#include "lishader.h"

#include "custom/ZurenderCustomRender.h"
#include "panels/ZurenderEditLightDialog.h"
#include "panels/ZurenderLightManager.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <string>

using namespace lighttest;

namespace
{
// A review with the point light "Lamp" of intensity 1 and a dialog
// targeted on it.
struct LampDialog
{
    LampDialog(RuleWorld &world, ZurenderRuntime &runtime) : state(&world.kernel), dialog(state, &runtime)
    {
        if (!LcOwLightsElement::Get(static_cast<const LcOpState *>(state))) {
            _LtEntity *lamp = MakeLight("Lamp", "point", 1);
            LcOwLightsElement::DeltaAddLight(state, lamp);
            LiEntityDestroy(lamp);
        }
        world.kernel.ClearUndo();
        dialog.SetKind(1);
        const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
        dialog.SetEntity(lights->Get(0), "Lamp");
        dialog.show();
    }
    // The user moves the editor's intensity (without an immediate draw).
    void Edit(double intensity)
    {
        SetIntensity(dialog.GetEditedEntity(), intensity);
        dialog.OnEditorChanged(0);
    }
    LcOpState *state;
    ZurenderEditLightDialog dialog;
};
} // namespace

TEST(ZurenderEditLightDialogTest, CancelRestoresTheTargetedLightUnlessTheDocumentIsKept)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        std::string out;
        {
            LampDialog d(world, runtime);
            d.Edit(5);
            out += "live " + Lights(d.state) + " changed " + std::to_string(d.dialog.IsChanged());
            d.Edit(7);
            out += "; again " + Lights(d.state);
            d.dialog.GetCancelButton()->click();
            out += "; cancel " + Lights(d.state) + " shown " + std::to_string(d.dialog.isVisible()) +
                   " saved " + std::to_string(d.dialog.GetSavedCopy() != nullptr);
        }
        {
            LampDialog d(world, runtime);
            d.Edit(3);
            d.dialog.CancelIfShown(1);
            out += "; kept " + Lights(d.state) + " shown " + std::to_string(d.dialog.isVisible());
            // Not shown: nothing more happens.
            d.dialog.CancelIfShown(0);
            out += " " + Lights(d.state);
        }
        return out;
    });
    EXPECT_EQ(text,
              "live Lamp=5+ changed 1; again Lamp=7+; cancel Lamp=1+ shown 0 saved 0; kept Lamp=3+ shown 0 "
              "Lamp=3+");
}

TEST(ZurenderEditLightDialogTest, ASecondApplyStartsFromTheFirstApplysState)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LampDialog d(world, runtime);
        d.Edit(2);
        d.dialog.GetApplyButton()->click();
        std::string out = "first " + Lights(d.state) + " changed " + std::to_string(d.dialog.IsChanged()) +
                          " saved " + IntensityOf(d.dialog.GetSavedCopy());
        d.Edit(4);
        d.dialog.GetApplyButton()->click();
        out += "; second " + Lights(d.state) + " saved " + IntensityOf(d.dialog.GetSavedCopy());
        // The live change after the second apply is taken back by Cancel
        // to the second apply's light, not to the light first targeted.
        d.Edit(9);
        d.dialog.GetCancelButton()->click();
        out += "; cancel " + Lights(d.state);
        // Each Apply is one undo step and the live versions none.
        world.kernel.Undo();
        out += "; undo " + Lights(d.state);
        world.kernel.Undo();
        out += " " + Lights(d.state);
        return out;
    });
    EXPECT_EQ(
        text,
        "first Lamp=2+ changed 0 saved 2; second Lamp=4+ saved 4; cancel Lamp=4+; undo Lamp=2+ Lamp=1+");
}

TEST(ZurenderEditLightDialogTest, OkWritesTheLightAndClosesTheLightEdit)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        ZurenderCustomRender *custom = runtime.GetCustomRender();
        if (!custom)
            return std::string("no custom render");
        LampDialog d(world, runtime);
        // The dialog hosts the shader editor (widget type 51) and is titled
        // by the kind and the light's name.
        LcWidgetShaderEditor &editor = d.dialog.GetEditorContainer().GetEditor();
        std::string out = "editor " + std::to_string(editor.HasWindow()) + " type " +
                          std::to_string(editor.GetType()) + " title " + d.dialog.windowTitle().toStdString();
        custom->SetLightEditActive(1);
        d.Edit(6);
        d.dialog.GetOkButton()->click();
        return out + "; ok " + Lights(d.state) + " shown " + std::to_string(d.dialog.isVisible()) + " edit " +
               std::to_string(custom->IsLightEditActive()) + " saved " +
               std::to_string(d.dialog.GetSavedCopy() != nullptr);
    });
    EXPECT_EQ(text, "editor 1 type 51 title Light Lamp; ok Lamp=6+ shown 0 edit 0 saved 0");
}

TEST(ZurenderEditLightDialogTest, ARenderStyleAndAChangeNeedingAFullUpdateWaitForApply)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        std::string out;
        {
            // Before any frame the custom render holds no live copy of the
            // light: a change to be drawn at once needs a full update.
            LampDialog d(world, runtime);
            SetIntensity(d.dialog.GetEditedEntity(), 8);
            d.dialog.OnEditorChanged(2);
            out += "drawn " + Lights(d.state) + " changed " + std::to_string(d.dialog.IsChanged());
            d.dialog.GetApplyButton()->click();
            out += " apply " + Lights(d.state);
        }
        {
            LcOpState *state = &world.kernel;
            LtShader shader = LiInterfaceCreate(0x8C0001, "photorealistic");
            _LtEntity *style = LiEntityCreateRenderStyle("Style", shader);
            LiShaderDestroy(shader);
            if (!style)
                return std::string("no render style");
            ZurenderEditLightDialog dialog(state, &runtime);
            dialog.SetKind(4);
            dialog.SetEntity(style, "Style");
            dialog.show();
            LiEntityDestroy(style);
            auto held = [&] {
                const auto *e = static_cast<const LcOwRenderStyleElement *>(
                    state->GetElement(LcOwRenderStyleElement::GetClassIndex()));
                return std::string(e ? "element" : "none");
            };
            dialog.OnEditorChanged(2);
            dialog.OnEditorChanged(0);
            out += "; style live " + held() + " changed " + std::to_string(dialog.IsChanged());
            dialog.GetApplyButton()->click();
            out += " apply " + held();
        }
        return out;
    });
    EXPECT_EQ(text, "drawn Lamp=1+ changed 0 apply Lamp=8+; style live none changed 0 apply element");
}

// The shipped shader index gives the sky light no arguments 618 and 619:
// a sun applied then leaves every sky light exactly as it was (no half
// copy) and the sun itself is written as one undo step.
TEST(ZurenderEditLightDialogTest, ASunWithoutSkyArgumentsToCopyLeavesTheSkyLightsAlone)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LcOpState *state = &world.kernel;
        for (const char *name : {"Sky A", "Sky B"}) {
            _LtEntity *sky = MakeLight(name, "sky", 1);
            LcOwLightsElement::DeltaAddLight(state, sky);
            LiEntityDestroy(sky);
        }
        _LtEntity *sun = MakeLight("Sun", "sun", 1);
        LcOwLightsElement::DeltaAddLight(state, sun);
        LiEntityDestroy(sun);
        world.kernel.ClearUndo();
        const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
        std::string out = "indices";
        for (int i = 0; i < lights->GetNum(); ++i)
            out += " " + std::to_string(ZurenderEditLightDialog::LightShaderIndex(lights->Get(i)));
        ZurenderEditLightDialog dialog(state, &runtime);
        dialog.SetKind(1);
        dialog.SetEntity(lights->Get(2), "Sun");
        dialog.show();
        LtData time{};
        const LtStatus sunArg = LfShaderArgGet(dialog.GetEditedEntity(), ZurenderEditLightDialog::kSunTime,
                                               ZurenderEditLightDialog::kArgumentValue, time);
        LtData absent{};
        const LtStatus skyArg = LfShaderArgGet(lights->Get(0), ZurenderEditLightDialog::kSkyTime,
                                               ZurenderEditLightDialog::kArgumentValue, absent);
        out += "; sun 990 " + std::to_string(sunArg & 2) + " sky 618 " + std::to_string(skyArg & 2);
        const std::string before = Lights(state);
        dialog.GetApplyButton()->click();
        out += "; same " + std::to_string(Lights(state) == before);
        world.kernel.Undo();
        out += " one step " + std::to_string(NextUndo(world.kernel) == "-");
        return out;
    });
    EXPECT_EQ(text, "indices 615 615 989; sun 990 0 sky 618 2; same 1 one step 1");
}
