// Conversions and comparisons of materials and shaders, over the kit as the
// module starts it (each test in a child process of its own).
#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "appearance/ZuglMaterial.h"
#include "partition/LcOaPartition.h"
#include "node/LcOcShape.h"
#include "state/LcOpState.h"
#include "attribute/LcOaTransform.h"
#include "unit/LcOaUnit.h"
#include "error/LcUError.h"
#include "lishaddb.h"
#include "lishader.h"
#include "util/LcOwUtil.h"
#include "vector/LcLVecTypes.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

// A missing shader prints as "(none)" in brackets, so it can't be mistaken for a shader whose own
// name is "none", which several expected strings contain. A shader that yields no name prints as
// "?".
std::string Name(LtShader shader)
{
    const char *name = nullptr;
    if (shader)
        LiShaderEnquire(shader, nullptr, &name, nullptr, nullptr);
    return shader ? (name ? name : "?") : "(none)";
}

// The argument is read from the double member of the value. Six significant digits round away what
// widening a float adds: 0.3f widened is 0.3000000119 and prints as 0.3. A failed lookup gives
// "(unset)", so it shows in the compared text.
std::string Real(LtShader shader, const char *argument)
{
    LtData d{};
    if (LiShaderGetArg(shader, argument, &d) != 0)
        return "(unset)";
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", d.value.d);
    return text;
}

// Nine significant digits are enough to show that a float was widened: 0.2f prints as 0.200000003,
// where a double 0.2 would print as 0.2.
std::string Colour(LtShader shader, const char *argument)
{
    LtData d{};
    if (LiShaderGetArg(shader, argument, &d) != 0)
        return "(unset)";
    char text[96];
    std::snprintf(text, sizeof text, "(%.9g %.9g %.9g)", d.value.v[0], d.value.v[1], d.value.v[2]);
    return text;
}

// Runs body with the kit started in a child; its text, or why it could not run.
std::string WithKit(const std::function<std::string()> &body)
{
    // The body runs between Initialise and Terminate, and its locals are gone before Terminate, so
    // it must destroy the shaders and materials it made before it returns. Bodies hand back text
    // instead of using EXPECT, because a failure recorded in the child process would not reach the
    // parent's test result.
    return RunWithKit([&] {
        LcOwUtil::Initialise();
        const std::string text = body();
        LcOwUtil::Terminate();
        return text;
    });
}

// The caller receives one reference and must Unref it. The specular values are exact in binary and
// print as written, while the diffuse ones are not and so show the widening from float to double.
ZuglMaterial *GlMaterial(float transparency)
{
    auto *m = new ZuglMaterial;
    m->Ref();
    m->SetDiffuse(0.2f, 0.4f, 0.6f);
    m->SetSpecular(0.5f, 0.25f, 0.125f);
    m->SetShininess(0.3f);
    m->SetTransparency(transparency);
    return m;
}

TEST(LcOwUtilTest, OpenGLMaterialsBecomeKitMaterials)
{
    const std::string answer = WithKit([] {
        std::string text;
        // Coverage is one minus transparency. At 0 the slot holds the shader "none", which has no
        // coverage to print, hence the "-"; at 0.25 it holds "plain coverage" with 1 - 0.25 =
        // 0.75.
        for (float transparency : {0.0f, 0.25f}) {
            ZuglMaterial *gl = GlMaterial(transparency);
            LtMaterial m = LcOwUtil::ConvertMaterial(gl, 0);
            LtShader colour = LiMaterialGetShader(m, kRlColourClass);
            LtShader plastic = LiMaterialGetShader(m, kRlReflectanceClass);
            LtShader coverage = LiMaterialGetShader(m, kRlTransparencyClass);
            text += Name(colour) + " " + Colour(colour, "colour") + " " + Name(plastic) + " " +
                    Colour(plastic, "specular colour") + " " + Real(plastic, "specular factor") + " " +
                    Real(plastic, "diffuse factor") + " " + Real(plastic, "ambient factor") + " " +
                    Name(coverage) + " " +
                    (Name(coverage) == "plain coverage" ? Real(coverage, "coverage") : "-") + "; ";
            LiMaterialDestroy(m);
            gl->Unref();
        }
        return text;
    });
    // Diffuse and specular colours are the floats widened.
    const std::string diffuse =
        "(" + std::to_string(double(0.2f)).substr(0, 0) + "0.200000003 0.400000006 0.600000024)";
    EXPECT_EQ(answer, "plain " + diffuse + " plastic (0.5 0.25 0.125) 0.3 1 1 none -; plain " + diffuse +
                          " plastic (0.5 0.25 0.125) 0.3 1 1 plain coverage 0.75; ");
}

// Two materials made by the kit's defaults, then changed by change.
unsigned Compared(const std::function<void(LtMaterial, LtMaterial)> &change, std::string *after = nullptr)
{
    // A transparency above zero gives both materials a "plain coverage" shader, so that a change
    // can alter its coverage argument. With 0 the slot would hold "none".
    ZuglMaterial *gl = GlMaterial(0.25f);
    LtMaterial a = LcOwUtil::ConvertMaterial(gl, 0), b = LcOwUtil::ConvertMaterial(gl, 0);
    // The source can go as soon as both conversions are done; the kit materials are used on their
    // own from here.
    gl->Unref();
    change(a, b);
    // The mask must be taken before the update below, which brings b into line with a and would
    // leave nothing to report.
    const unsigned mask = LcOwUtil::CompareMaterial(a, b);
    if (after) {
        // The first argument is the source and the second the destination. The text reads: mask
        // applied, "then", mask left afterwards, b's reflectance shader, and whether both
        // materials now hold the same shader handle or b has its own.
        const unsigned applied = LcOwUtil::UpdateMaterial(a, b, 0);
        *after = std::to_string(applied) + " then " + std::to_string(LcOwUtil::CompareMaterial(a, b)) + " " +
                 Name(LiMaterialGetShader(b, kRlReflectanceClass)) + " " +
                 (LiMaterialGetShader(a, kRlReflectanceClass) == LiMaterialGetShader(b, kRlReflectanceClass)
                      ? "shared"
                      : "own");
    }
    LiMaterialDestroy(a);
    LiMaterialDestroy(b);
    return mask;
}

void SetReal(LtShader shader, const char *name, double value)
{
    const LtData d = RlDataReal(value, LtTypeFloat);
    LiShaderSetArg(shader, name, &d);
}

// Replacing a shader and changing an argument of the same shader set different bits. A replaced
// transparency shader gives 2 and a replaced reflectance shader 8, whereas a new colour value
// gives 32, and new coverage and roughness values together give 320.
TEST(LcOwUtilTest, MaterialsCompareClassByClassIntoOneMask)
{
    const std::string answer = WithKit([] {
        std::string text;
        // Two materials converted separately from one source hold equal values and compare as 0,
        // so the comparison goes by content and not by handle.
        text += std::to_string(Compared([](LtMaterial, LtMaterial) {})) + " ";
        // A material against itself.
        ZuglMaterial *gl = GlMaterial(0);
        LtMaterial self = LcOwUtil::ConvertMaterial(gl, 0);
        gl->Unref();
        text += std::to_string(LcOwUtil::CompareMaterial(self, self)) + " ";
        LiMaterialDestroy(self);
        text += std::to_string(Compared([](LtMaterial, LtMaterial b) {
                    const double red[3] = {1, 0, 0};
                    LiShaderSetColour(LiMaterialGetShader(b, kRlColourClass), red);
                })) +
                " ";
        // Two classes change at once here, to show that their bits are combined in one mask
        // instead of the first difference ending the comparison.
        text += std::to_string(Compared([](LtMaterial, LtMaterial b) {
                    SetReal(LiMaterialGetShader(b, kRlTransparencyClass), "coverage", 0.5);
                    SetReal(LiMaterialGetShader(b, kRlReflectanceClass), "roughness", 0.5);
                })) +
                " ";
        text += std::to_string(Compared([](LtMaterial, LtMaterial b) {
                    LiMaterialSetShaderByPrototype(b, kRlTransparencyClass, "none");
                })) +
                "; ";
        std::string after;
        // Here b becomes "matte" while a stays "plastic", giving 8. The update then reports the
        // same 8, and b's shader reads "plastic" again.
        const unsigned reflectance = Compared(
            [](LtMaterial, LtMaterial b) { LiMaterialSetShaderByPrototype(b, kRlReflectanceClass, "matte"); },
            &after);
        text += std::to_string(reflectance) + " " + after;
        return text;
    });
    // 0x40 | 0x100 = 320; the applied different reflectance (0x8) leaves a
    // copy of its own in the destination, after which they are equal.
    EXPECT_EQ(answer, "0 0 32 320 2; 8 8 then 0 plastic own");
}

// The third argument of CompareShader decides how a difference in scale alone is reported: 256
// when it is 1, and the general 1 when it is 0. A missing shader or one of another kind gives 2,
// and equal shaders give 0.
TEST(LcOwUtilTest, AChangeOfScaleAloneIsToldApartWhereScaleMatters)
{
    const std::string answer = WithKit([] {
        LtShader a = LiShaderCreate(kRlTextureSpaceClass, "z plane"),
                 b = LiShaderCreate(kRlTextureSpaceClass, "z plane");
        // Returning a message makes a kit without this shader fail on the text comparison, before
        // a null handle is used below.
        if (!a || !b)
            return std::string("no z plane");
        std::string text = std::to_string(LcOwUtil::CompareShader(a, b, 1)) + " ";
        SetReal(b, "scale", 2.0);
        text += std::to_string(LcOwUtil::CompareShader(a, b, 1)) + " " +
                std::to_string(LcOwUtil::CompareShader(a, b, 0));
        // A null second shader is accepted and counts as a different shader, giving 2; a shader
        // against itself gives 0.
        text += " " + std::to_string(LcOwUtil::CompareShader(a, nullptr, 1)) + " " +
                std::to_string(LcOwUtil::CompareShader(a, a, 1));
        // Updating copies the differing argument.
        const unsigned updated = LcOwUtil::UpdateShader(b, a, 1, 0);
        text += " " + std::to_string(updated) + " " + Real(a, "scale");
        text += " " + std::to_string(LcOwUtil::CompareShader(a, b, 1));
        // For a shader of another kind the update reports 2 but does not turn the destination into
        // it: a is still "z plane" afterwards. A caller that gets 2 has to replace the shader
        // itself.
        LtShader other = LiShaderCreate(kRlTextureSpaceClass, "auto axis");
        const unsigned replaced = LcOwUtil::UpdateShader(other, a, 1, 0);
        text += " " + std::to_string(replaced) + " " + Name(a);
        LiShaderDestroy(other);
        LiShaderDestroy(a);
        LiShaderDestroy(b);
        return text;
    });
    EXPECT_EQ(answer, "0 256 1 2 0 256 2 0 2 z plane");
}

TEST(LcOwUtilTest, AnArgumentAboveTheKitsMaximumIsClampedWithOneWarning)
{
    const std::string answer = WithKit([] {
        // This has to exist before the first MakeShader call to gather what the calls post. As a
        // local of the body it is also gone before WithKit terminates the component.
        ComponentPosts posts(LcOwUtil::GetComponent(), {LcUError::eERROR, LcUError::eWARNING});
        struct Case
        {
            double coverage;
            const char *shader;
        };
        std::string text;
        for (const Case &c : {Case{0.5, "plain coverage"}, Case{5.0, "plain coverage"},
                              Case{-1.0, "plain coverage"}, Case{0.5, "no such shader"}}) {
            LcOaShader d;
            d.SetName(c.shader);
            d.AddFloatArg("coverage", c.coverage);
            LtShader s = LcOwUtil::MakeShader(d, kRlTransparencyClass);
            text += s ? Real(s, "coverage") + "; " : "null; ";
            if (s)
                LiShaderDestroy(s);
        }
        // A string where the kit wants a float cannot be clamped.
        LcOaShader text_arg;
        text_arg.SetName("plain coverage");
        text_arg.AddStringArg("coverage", W(u"half"));
        // An argument of the wrong type does not stop the shader from being made. The argument is
        // left out with an error, and coverage then reads 1.
        if (LtShader s = LcOwUtil::MakeShader(text_arg, kRlTransparencyClass)) {
            text += Real(s, "coverage") + "; ";
            LiShaderDestroy(s);
        }
        // The posts follow all the results, so the expected text is five results and then four
        // posts in the order they were made.
        for (const std::string &p : posts.texts)
            text += p + "; ";
        return text;
    });
    EXPECT_EQ(
        answer,
        "0.5; 1; 0; null; 1; "
        "1 Fixed out of range argument \"coverage\" (float) for transparency shader \"plain coverage\"; "
        "1 Fixed out of range argument \"coverage\" (float) for transparency shader \"plain coverage\"; "
        "0 Can't create transparency shader \"no such shader\"; "
        "0 Can't set argument \"coverage\" to a string for transparency shader \"plain coverage\"; ");
}

// The description names shaders other than the defaults, "matte" against "plastic" and "plain
// coverage" against "none", so the names read back prove that they came from it. The colour slot
// is left unset and comes out as the default "plain".
TEST(LcOwUtilTest, SceneModelMaterialsFillTheirSlotsWithTheirClasses)
{
    const std::string answer = WithKit([] {
        LcOaVistrelMaterial description;
        auto *reflectance = new LcOaShader;
        reflectance->SetName("matte");
        reflectance->AddFloatArg("diffuse factor", 0.5);
        description.SetShader(LcOaVistrelMaterial::eREFLECTANCE, reflectance);
        auto *transparency = new LcOaShader;
        transparency->SetName("plain coverage");
        description.SetShader(LcOaVistrelMaterial::eTRANSPARENCY, transparency);
        auto *space = new LcOaShader;
        space->SetName("z plane");
        description.SetShader(LcOaVistrelMaterial::eTEXTURE_SPACE, space);
        LtMaterial m = LcOwUtil::MakeMaterial(description);
        std::string text = Name(LiMaterialGetShader(m, kRlReflectanceClass)) + " " +
                           Real(LiMaterialGetShader(m, kRlReflectanceClass), "diffuse factor") + " " +
                           Name(LiMaterialGetShader(m, kRlTransparencyClass)) + " " +
                           Name(LiMaterialGetTextureSpace(m)) + " " +
                           Name(LiMaterialGetShader(m, kRlColourClass));
        LiMaterialDestroy(m);
        // The last two results are shaders named "none", not null handles, which Name would print
        // as "(none)".
        for (unsigned c : {kRlColourClass, kRlReflectanceClass, kRlTransparencyClass, kRlDisplacementClass}) {
            LtShader s = LcOwUtil::MakeDefaultShader(c);
            text += " " + Name(s);
            if (s)
                LiShaderDestroy(s);
        }
        return text;
    });
    EXPECT_EQ(answer, "matte 0.5 plain coverage z plane plain plain plastic none none");
}

TEST(LcOwUtilTest, ClosestAxisTakesTheLargestComponentAndZOnATie)
{
    struct Case
    {
        double x, y, z;
        double axis[3], reference[3];
    };
    // In the first case x and y tie at 0.6 and the answer is z, although z is smaller at 0.53; in
    // the last, x and z tie and z wins again. The axis keeps the sign of its component, while the
    // reference stays positive: y for an x axis, x for a y or z axis.
    const Case cases[] = {
        {0.6, 0.6, 0.53, {0, 0, 1}, {1, 0, 0}},  {-0.8, 0.6, 0, {-1, 0, 0}, {0, 1, 0}},
        {0.1, -0.9, 0.2, {0, -1, 0}, {1, 0, 0}}, {0, 0, -1, {0, 0, -1}, {1, 0, 0}},
        {0.5, 0.1, 0.5, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
        LcLUnitVec3f axis, reference;
        LcOwUtil::ClosestAxis(LcLUnitVec3f(c.x, c.y, c.z), &axis, &reference);
        for (int i = 0; i < 3; ++i) {
            // Exact comparison works because the results are whole axes, made of 0, 1 and -1 and
            // not of rounded values.
            EXPECT_EQ(axis[i], c.axis[i]) << i;
            EXPECT_EQ(reference[i], c.reference[i]) << i;
        }
    }
}

TEST(LcOwUtilTest, VectorsAndPointsPassAsKitValues)
{
    LtData d{};
    LcOwUtil::SetVector(LcLVec3f(1, -2, 3), &d);
    EXPECT_EQ(d.type, LtNat32(LtTypeVector));
    LcLVec3f v;
    LcOwUtil::GetVector(d, &v);
    EXPECT_EQ(v[1], -2);
    LcLUnitVec3f u;
    // The value keeps the vector type set above and only its numbers change. (3, 0, 4) has length
    // 5, so the unit vector read back must be (0.6, 0, 0.8), which shows that GetUnitVector
    // normalises.
    d.value.v[0] = 3;
    d.value.v[1] = 0;
    d.value.v[2] = 4;
    LcOwUtil::GetUnitVector(d, &u);
    EXPECT_DOUBLE_EQ(u[0], 0.6);
    EXPECT_DOUBLE_EQ(u[2], 0.8);
    LcLPos3f p;
    LcOwUtil::SetPoint(LcLPos3f(4, 5, 6), &d);
    EXPECT_EQ(d.type, LtNat32(LtTypePoint));
    LcOwUtil::SetDoublePoint(LcLPos3f(7, 8, 9), &d);
    EXPECT_EQ(d.type, 42u);
    LcOwUtil::GetDoublePoint(d, &p);
    EXPECT_EQ(p[2], 9);
}

} // namespace

namespace
{

// A review state whose every path lies in one partition, as a loaded model's
// unit partition answers.
class OnePartitionState : public LcOpState
{
public:
    // The pointer is borrowed without taking a reference, so the partition must stay alive for as
    // long as the state is asked about paths.
    explicit OnePartitionState(LcOaPartition *partition) : m_partition(partition) {}
    // The path is ignored, which is why the test below can pass null for it.
    LcOaPartition *PathToUnitPartition(const LcOaPathLink *) const override { return m_partition; }

private:
    LcOaPartition *m_partition;
};

// This test runs in the test's own process without WithKit, so it starts the classes it needs
// itself and terminates them in reverse order at the end.
TEST(LcOwUtilTest, UnitScaleIsThePartitionsUnitInMetres)
{
    LcOcShape::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    struct Case
    {
        int units;
        double scale;
    };
    for (const Case &c :
         {Case{LcOaUnit::eMILLIMETRES, 0.001}, Case{LcOaUnit::eMETRES, 1.0}, Case{LcOaUnit::eFEET, 0.3048}}) {
        auto *partition = new LcOaPartition;
        // This reference is the one that the Unref at the end of the loop body gives back, so each
        // case has a fresh partition with its own unit.
        partition->Ref();
        partition->SetLinearUnits(c.units);
        OnePartitionState state(partition);
        EXPECT_NEAR(LcOwUtil::UnitScale(&state, nullptr), c.scale, 1e-12) << c.units;
        partition->Unref();
    }
    // Outside any unit partition, and without a state.
    OnePartitionState none(nullptr);
    // With no partition or no state the scale falls back to 1, so lengths are left as they are
    // instead of collapsing to zero.
    EXPECT_EQ(LcOwUtil::UnitScale(&none, nullptr), 1.0);
    EXPECT_EQ(LcOwUtil::UnitScale(nullptr, nullptr), 1.0);
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcShape::Terminate();
}

} // namespace
