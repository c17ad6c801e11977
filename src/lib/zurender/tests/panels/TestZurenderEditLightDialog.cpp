// The edit-light dialog over a real review: live changes are temporary and
// Cancel puts the light back as it was targeted (or keeps the last version
// when asked to), a second Apply starts from the first one's state, a
// render style waits for Apply, a change the custom render cannot take in
// place waits too, the sun's sky arguments reach every sky light, and the
// custom render knows while a light edit is open.
#include "LightPanelsWorld.h"

#include "lishader.h"
#include "lishclas.h"
#include "sn_shidx.h"

#include "custom/ZurenderCustomRender.h"
#include "panels/ZurenderEditLightDialog.h"
#include "panels/ZurenderLightManager.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdio>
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

namespace
{
LtShader ShaderOfLight(_LtEntity *light)
{
    LtData shader{};
    LiEntityGetVariable(light, 65, &shader);
    return static_cast<LtShader>(shader.value.ptr);
}

void SetArgument(LtShader shader, const char *name, LtData value)
{
    LiShaderSetArg(shader, name, &value);
}

LtData Vector3(double x, double y, double z)
{
    LtData d{};
    d.type = LtTypeVector;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

// A sun light placed by its time (mode 1) or by angles 30 and 120, north
// along x, up along z; with a cloud cover from 0 to 1 it holds a sky type
// of that cover, below 0 none.
_LtEntity *MakeSun(LtNat32 mode, const LtTimeDate *time, double cloud = -1)
{
    LtShader shader = LiShaderCreate(0x50008, "sun");
    SetArgument(shader, "mode", RlDataNat32(mode, LtTypeBitfield));
    SetArgument(shader, "latitude", RlDataReal(51.5, LtTypeFloat));
    SetArgument(shader, "longitude", RlDataReal(0, LtTypeFloat));
    SetArgument(shader, "altitude", RlDataReal(30, LtTypeFloat));
    SetArgument(shader, "azimuth", RlDataReal(120, LtTypeFloat));
    SetArgument(shader, "north", Vector3(1, 0, 0));
    SetArgument(shader, "up", Vector3(0, 0, 1));
    if (time)
        SetArgument(shader, "time", RlDataPointer(LiTimeDateCopy(time)));
    if (cloud >= 0) {
        LtSkyType atmosphere = LiSkyTypeCreate();
        const LtData cover = RlDataReal(cloud, LtTypeFloat);
        LiSkyTypeSetArg(atmosphere, 1, &cover);
        SetArgument(shader, "sky type", RlDataPointer(atmosphere));
    }
    return LiEntityCreateLight("Sun", shader);
}

_LtEntity *MakeSky(const char *name, LtNat32 kind)
{
    LtShader shader = LiShaderCreate(0x50008, "sky");
    SetArgument(shader, "type", RlDataNat32(kind, LtTypeEnum));
    return LiEntityCreateLight(name, shader);
}

// A sky light's place of the sun, frame and kind as text.
std::string SkyText(_LtEntity *sky)
{
    LtShader shader = ShaderOfLight(sky);
    LtData altitude{}, azimuth{}, north{}, up{}, type{};
    LiShaderGetArg(shader, "sun altitude", &altitude);
    LiShaderGetArg(shader, "sun azimuth", &azimuth);
    LiShaderGetArg(shader, "north", &north);
    LiShaderGetArg(shader, "up", &up);
    LiShaderGetArg(shader, "type", &type);
    char text[160];
    std::snprintf(text, sizeof text, "%.6f %.6f n(%g %g %g) u(%g %g %g) type %u", altitude.value.d,
                  azimuth.value.d, north.value.v[0], north.value.v[1], north.value.v[2], up.value.v[0],
                  up.value.v[1], up.value.v[2], type.value.n32);
    return text;
}
} // namespace

// What a sky light takes of a sun: where the sun stands (its time and
// place when its mode says so, its altitude and azimuth otherwise), its
// north and up, and its atmosphere: the sun's cloud cover makes each sky
// clear, intermediate or overcast in the sky's own family (CIE 1 to 3,
// IESNA 4 to 6); a sun without a sky type has the kit's cloudless one. A
// light that is no sun gives nothing to take.
TEST(ZurenderEditLightDialogTest, ASkyLightTakesTheSunsPlaceAndFrame)
{
    const std::string text = RunLightWorld([](RuleWorld &, ZurenderRuntime &) {
        // 21 June 2020, 12:00 UT at 51.5 N, 0 E: where the kit puts the sun.
        LtTimeDate *noon = LiTimeDateCreate();
        LiTimeDateSetDate(noon, 2020, 6, 21);
        LiTimeDateSetTime(noon, 12, 0, 0, 0);
        double altitude = 0, azimuth = 0;
        if (LiSunPosition(51.5, 0, noon, &altitude, &azimuth) != 0)
            return std::string("no sun position");
        char noonText[64];
        std::snprintf(noonText, sizeof noonText, "%.6f %.6f", altitude, azimuth);
        const std::string byTime = noonText;
        const std::string angles = "30.000000 120.000000 n(1 0 0) u(0 0 1) type ";
        const struct
        {
            const char *what;
            LtNat32 mode;
            bool sun;
            double cloud;
            std::string expected;
        } cases[] = {
            {"by time", 1, true, -1,
             byTime + " n(1 0 0) u(0 0 1) type 3 | " + byTime + " n(1 0 0) u(0 0 1) type 6"},
            {"by angles", 0, true, 0, angles + "3 | " + angles + "6"},
            {"partly cloudy", 0, true, 0.5, angles + "2 | " + angles + "5"},
            {"overcast", 0, true, 0.9, angles + "1 | " + angles + "4"},
            {"no sun", 0, false, -1, "-"},
        };
        std::string out;
        for (const auto &c : cases) {
            _LtEntity *sun = c.sun ? MakeSun(c.mode, noon, c.cloud) : MakeSky("Not a sun", 1);
            _LtEntity *skies[2] = {MakeSky("Sky A", 1), MakeSky("Sky B", 5)};
            ZurenderEditLightDialog::SunForSky read{};
            std::string skiesText = "-";
            if (ZurenderEditLightDialog::ReadSunForSky(sun, &read)) {
                for (_LtEntity *sky : skies)
                    if (!ZurenderEditLightDialog::WriteSunIntoSky(read, sky))
                        out += "not written ";
                skiesText = SkyText(skies[0]) + " | " + SkyText(skies[1]);
            }
            out += std::string(c.what) + ": " +
                   (skiesText == c.expected ? "as expected" : skiesText + " not " + c.expected) + "; ";
            for (_LtEntity *e : {sun, skies[0], skies[1]})
                LiEntityDestroy(e);
        }
        LiTimeDateDestroy(noon);
        return out;
    });
    EXPECT_EQ(text, "by time: as expected; by angles: as expected; partly cloudy: as expected; overcast: as "
                    "expected; no sun: as expected; ");
}

// The cloud cover's thirds choose the kind; the family is the sky's, and
// a kind out of range counts as the CIE family.
TEST(ZurenderEditLightDialogTest, TheSunsCloudCoverChoosesTheSkysKindWithinItsFamily)
{
    const struct
    {
        double cloud;
        unsigned kind, expected;
    } cases[] = {
        {0, 1, 3}, {0.333, 1, 3}, {1.0 / 3, 1, 2}, {0.5, 3, 2}, {0.666, 2, 2}, {2.0 / 3, 3, 1},
        {1, 1, 1}, {0, 4, 6},     {0.5, 6, 5},     {1, 5, 4},   {0.2, 0, 3},   {0.9, 7, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZurenderEditLightDialog::SkyKindForCloud(c.cloud, c.kind), c.expected)
            << c.cloud << " " << c.kind;
    // The numbers the dialog writes the kinds by are the index's choices.
    const std::string names = RunLightWorld([](RuleWorld &, ZurenderRuntime &) {
        std::string out = LiShaderIndexGetString(ZurenderEditLightDialog::kSkyKind);
        for (unsigned choice : ZurenderEditLightDialog::kSkyKindChoices) {
            const char *name = LiShaderIndexGetString(choice);
            out += std::string(", ") + (name ? name : "(none)");
        }
        return out;
    });
    EXPECT_EQ(names,
              "Type, CIE Overcast, CIE Intermediate, CIE Clear, IESNA Overcast, IESNA Intermediate, IESNA "
              "Clear");
}

// Applying a sun in the dialog moves the sun of every sky light of the
// review, and the sun with its skies is one undo step.
TEST(ZurenderEditLightDialogTest, AnAppliedSunMovesTheSunOfEverySkyLightInOneStep)
{
    const std::string text = RunLightWorld([](RuleWorld &world, ZurenderRuntime &runtime) {
        LcOpState *state = &world.kernel;
        for (_LtEntity *light : {MakeSky("Sky A", 1), MakeSky("Sky B", 5), MakeSun(0, nullptr)}) {
            LcOwLightsElement::DeltaAddLight(state, light);
            LiEntityDestroy(light);
        }
        world.kernel.ClearUndo();
        const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
        std::string out = "indices";
        for (int i = 0; i < lights->GetNum(); ++i)
            out += " " + std::to_string(ZurenderEditLightDialog::LightShaderIndex(lights->Get(i)));
        ZurenderEditLightDialog dialog(state, &runtime);
        dialog.SetKind(1);
        dialog.SetEntity(lights->Get(2), "Sun");
        dialog.show();
        dialog.GetApplyButton()->click();
        lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
        out += "; applied " + SkyText(lights->Get(0)) + " | " + SkyText(lights->Get(1));
        world.kernel.Undo();
        lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
        out += "; undone " + SkyText(lights->Get(0)) + " one step " +
               std::to_string(NextUndo(world.kernel) == "-");
        return out;
    });
    EXPECT_EQ(text,
              "indices 615 615 989; applied 30.000000 120.000000 n(1 0 0) u(0 0 1) type 3 | "
              "30.000000 120.000000 n(1 0 0) u(0 0 1) type 6; undone 90.000000 0.000000 n(0 1 0) u(0 0 1) "
              "type 1 one step 1");
}
