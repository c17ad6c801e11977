// The runtime's twelve options: their defaults, labels and values, the kit
// controls they set, and indices outside the table.
#include "RuntimeTestWorld.h"

#include "lisystem.h"

#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideString.h"
#include "value/LcOaData.h"

using runtimetest::RunWithRuntime;

namespace
{

// The value an option shows: "b0"/"b1" for booleans, the enumeration's
// name for the others.
std::string Shown(const LcOaData &value)
{
    if (value.IsBoolean())
        return "b" + std::to_string(value.GetBoolean());
    if (value.IsName() && value.GetName())
        return value.GetName()->GetInternalName();
    return "?";
}

LtNat32 Control(LtNat32 code)
{
    LtData value{};
    return LiControlGet(code, &value) == 0 ? value.value.n32 : 0xFFFFFFFFu;
}

LcOaData EnumValue(const char *name)
{
    LcOaData value;
    value.SetName(LcOaNameDict::Find(nullptr, name, nullptr));
    return value;
}

} // namespace

TEST(ZurenderRuntimeOptionsTest, DefaultsAndLabels)
{
    const std::string answer = RunWithRuntime([] {
        LcUResource::AddString("zurender_hardware_displacement_label", W(u"Hardware displacement"));
        vistreltest::World world;
        ZurenderRuntime runtime;
        std::string text;
        for (int i = 0; i < ZurenderRuntime::eNUM_OPTIONS; ++i) {
            LcOaData value;
            runtime.IGetParameter(i, &value);
            text += Shown(value) + " ";
        }
        text += "| " + Utf8(runtime.IGetParameter(ZurenderRuntime::eHARDWARE_DISPLACEMENT, nullptr));
        return text;
    });
    EXPECT_EQ(answer,
              "b1 b1 b1 b1 ZuRenderMaxTexureEnum:3 ZuRenderMaxTexureEnum:4 ZuRenderMaxBGTexureEnum:4 b1 "
              "b0 ZurenderHardwareShadingEnum:0 b0 b0 | Hardware displacement");
}

TEST(ZurenderRuntimeOptionsTest, AnIndexOutsideTheTableHasNoLabelAndSetsNothing)
{
    const std::string answer = RunWithRuntime([] {
        vistreltest::World world;
        ZurenderRuntime runtime;
        std::string text;
        for (int index : {12, -1, 1000}) {
            LcOaData value;
            value.SetInt32(77);
            const unsigned short *label = runtime.IGetParameter(index, &value);
            text += "[" + Utf8(label) + "]" + std::to_string(value.IsInt32() ? value.GetInt32() : -1) + " ";
            LcOaData on;
            on.SetBoolean(1);
            text += std::to_string(runtime.ISetParameter(index, on)) + " ";
        }
        return text;
    });
    EXPECT_EQ(answer, "[]77 0 []77 0 []77 0 ");
}

// The sizes are the base text's number doubled n times: base 64, option 3
// gives 512; the image size also clamps image textures; the background
// size takes its own base.
TEST(ZurenderRuntimeOptionsTest, TextureSizesReachTheKitFromTheBaseTexts)
{
    const std::string answer = RunWithRuntime([] {
        LcOaName::AddOverride("ZuRenderMaxTexureEnum:0", W(u"64 pixels"));
        LcOaName::AddOverride("ZuRenderMaxBGTexureEnum:0", W(u"128"));
        vistreltest::World world;
        ZurenderRuntime runtime;
        std::string text;
        text += std::to_string(runtime.ISetParameter(4, EnumValue("ZuRenderMaxTexureEnum:3"))) + " ";
        text += std::to_string(Control(0x6F000F)) + " ";
        runtime.ISetParameter(5, EnumValue("ZuRenderMaxTexureEnum:0"));
        text += std::to_string(Control(0x6F001F)) + "/" + std::to_string(Control(0x6F001E)) + " ";
        runtime.ISetParameter(6, EnumValue("ZuRenderMaxBGTexureEnum:2"));
        text += std::to_string(Control(0x6F0018)) + " ";
        LcOaData shown;
        runtime.IGetParameter(4, &shown);
        return text + Shown(shown);
    });
    EXPECT_EQ(answer, "1 512 64/1 512 ZuRenderMaxTexureEnum:3");
}

TEST(ZurenderRuntimeOptionsTest, SizesFromBases)
{
    EXPECT_EQ(ZurenderRuntime::SizeFromBase(64, 3), 512u);
    EXPECT_EQ(ZurenderRuntime::SizeFromBase(64, 0), 64u);
    EXPECT_EQ(ZurenderRuntime::SizeFromBase(64, -2), 64u);
    EXPECT_EQ(ZurenderRuntime::SizeFromBase(256, 4), 4096u);
    // Doublings stop before the 32-bit size overflows.
    EXPECT_EQ(ZurenderRuntime::SizeFromBase(64, 40), 0x80000000u);
}

// Texture anti-aliasing is bit 0x800 of the kit's anti-aliasing flags; the
// other bits stay as they were, with or without a custom render.
TEST(ZurenderRuntimeOptionsTest, TextureAntiAliasingSetsOneBitOfTheKitsFlags)
{
    const std::string answer = RunWithRuntime([] {
        vistreltest::World world;
        ZurenderRuntime runtime;
        const LtData start = RlDataNat32(0x5, LtTypeBitfield);
        LiControlSet(0x5001C, &start);
        LcOaData on, off;
        on.SetBoolean(1);
        off.SetBoolean(0);
        std::string text;
        runtime.ISetParameter(8, on);
        text += std::to_string(Control(0x5001C)) + " ";
        runtime.ISetParameter(8, off);
        text += std::to_string(Control(0x5001C));
        return text;
    });
    EXPECT_EQ(answer, std::to_string(0x805) + " 5");
}

// Without a custom render (inactive) the hardware options are disabled and
// show their off values; the others are enabled.
TEST(ZurenderRuntimeOptionsTest, HardwareOptionsAreDisabledWithoutACustomRender)
{
    const std::string answer = RunWithRuntime([] {
        vistreltest::World world;
        ZurenderRuntime runtime;
        std::string text;
        for (int index = 0; index < ZurenderRuntime::eNUM_OPTIONS; ++index) {
            LcOaData value;
            value.SetInt32(77);
            const int enabled = runtime.IGetParameterEnabled(index, &value);
            text += std::to_string(enabled) + (enabled ? "" : "=" + Shown(value)) + " ";
        }
        return text;
    });
    EXPECT_EQ(answer, "1 1 1 1 1 1 1 1 1 0=ZurenderHardwareShadingEnum:0 0=b0 0=b0 ");
}

// The runtime is the module's one resolver while it lives.
TEST(ZurenderRuntimeOptionsTest, TheRuntimeIsTheModulesResolverWhileItLives)
{
    const std::string answer = RunWithRuntime([] {
        vistreltest::World world;
        std::string text;
        {
            ZurenderRuntime runtime;
            text += std::to_string(ZurenderRuntime::GetInstance() == &runtime) +
                    std::to_string(LcOwUtil::GetFileResolver() == &runtime);
            runtime.Activate(&world.kernel);
            text += std::to_string(runtime.IsActive());
            runtime.Deactivate();
            runtime.Deactivate();
            text += std::to_string(runtime.IsActive());
        }
        text += std::to_string(ZurenderRuntime::GetInstance() == nullptr) +
                std::to_string(LcOwUtil::GetFileResolver() == nullptr);
        return text;
    });
    EXPECT_EQ(answer, "111011");
}

// With the shipped string table and the resource library installed beside
// the plug-ins, every option has its label: numbered texts of the resource
// library and keyed texts alike.
TEST(ZurenderRuntimeOptionsTest, TheShippedTablesLabelEveryOption)
{
    const std::string answer = RunWithRuntime([] {
        const std::string plugins = Utf8(LcOpDB::GetPluginDir().GetString());
        if (std::system(
                ("chmod u+w '" + plugins + "' && cp '" ZURENDER_RESOURCE_LIBRARY "' '" + plugins + "/'")
                    .c_str()) != 0)
            return std::string("no library");
        LcUResource::AddStrings(W(U16(TK_BINARY_DIR "/lib")), nullptr, nullptr);
        vistreltest::World world;
        ZurenderRuntime runtime;
        std::string text;
        for (int i = 0; i < ZurenderRuntime::eNUM_OPTIONS; ++i)
            text += Utf8(runtime.IGetParameter(i, nullptr)) + ";";
        return text;
    });
    EXPECT_EQ(answer,
              "Smooth textures;Filter textures;Material interaction;Lighting interaction;Maximum texture "
              "size;Maximum image texture size;Maximum background texture size;Alpha cut-off;Texture "
              "anti-aliasing;Hardware shading;Hardware displacement;Hardware solid shaders;");
}
