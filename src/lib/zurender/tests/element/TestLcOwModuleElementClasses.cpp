// The classes of the lights, foreground, render-style and primitive-flags
// elements: their names, user names (the module's texts, else the
// defaults) and flags, and their counted starts, which keep the Vistrel
// element's component running until the last of them stops.
#include "ModuleElementsTestRun.h"

#include "element/LcOpElementClass.h"
#include "element/LcOwVistrelElement.h"
#include "resource/LcUResource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// "name/user name/flags" of each of the four classes, "-" for one not
// registered.
std::string Classes()
{
    std::string text;
    for (const char *name : {LcOwLightsElement::kClassName, LcOwForegroundElement::kClassName,
                             LcOwRenderStyleElement::kClassName, LcOwPrimitiveFlagsElement::kClassName}) {
        const LcOpElementClass *c = LcOpElement::GetClass(LcOpElement::FindElement(name));
        char flags[16];
        std::snprintf(flags, sizeof flags, "%x", c ? c->GetFlags() : 0);
        text += std::string(text.empty() ? "" : "; ") +
                (c ? std::string(c->GetName()) + "/" + Utf8(c->GetUserNameA()) + "/" + flags : "-");
    }
    return text;
}

} // namespace

TEST(LcOwModuleElementClassesTest, ClassesAreNamedByTheModulesTextsOrTheirDefaults)
{
    struct Case
    {
        bool texts;
        const char *expected;
    };
    const Case cases[] = {
        {false, "LcOwLightsElement/Undo Vistrel/9333; LcOwForegroundElement/Foreground/1331; "
                "LcOwRenderStyleElement/Render Style/1331; LcOwPrimitiveFlagsElement/Primitive Flags/9331"},
        {true, "LcOwLightsElement/Luces/9333; LcOwForegroundElement/Primer plano/1331; "
               "LcOwRenderStyleElement/Estilo/1331; LcOwPrimitiveFlagsElement/Sombras/9331"},
    };
    for (const Case &c : cases) {
        // The texts are there before the classes register.
        const std::string answer = RunInChild([&] {
            if (c.texts) {
                LcUResource::AddString("lcowvistrel_res_57", W(u"Luces"));
                LcUResource::AddString("lcow_foreground_undo", W(u"Primer plano"));
                LcUResource::AddString("lcow_render_style_undo", W(u"Estilo"));
                LcUResource::AddString("lcow_primitive_flags_undo", W(u"Sombras"));
            }
            return RunWithElements([] { return Classes(); });
        });
        EXPECT_EQ(answer, c.expected) << c.texts;
    }
}

// Each start is counted; the Vistrel element's component (and with it the
// kit) runs while any of the four is started and stops with the last.
TEST(LcOwModuleElementClassesTest, TheVistrelComponentRunsUntilTheLastElementStops)
{
    const std::string answer = RunInChild([] {
        KitFolders folders;
        if (!folders.Ready())
            return std::string("no data library");
        folders.Enter();
        LcOpKernel::Initialise();
        auto state = [] {
            return std::to_string(LcOwLightsElement::IsInitialised()) +
                   std::to_string(LcOwForegroundElement::IsInitialised()) +
                   std::to_string(LcOwPrimitiveFlagsElement::IsInitialised()) + " vistrel " +
                   std::to_string(LcOwVistrelElement::IsInitialised() > 0) + " " +
                   (LcOwLightsElement::GetClass() ? "L" : "-") +
                   (LcOwForegroundElement::GetClass() ? "F" : "-") +
                   (LcOwPrimitiveFlagsElement::GetProtocol() ? "P" : "-");
        };
        std::string text = state();
        LcOwLightsElement::Initialise();
        LcOwLightsElement::Initialise();
        LcOwForegroundElement::Initialise();
        LcOwPrimitiveFlagsElement::Initialise();
        text += "; started " + state();
        LcOwLightsElement::Terminate();
        text += "; lights once " + state();
        LcOwLightsElement::Terminate();
        LcOwPrimitiveFlagsElement::Terminate();
        text += "; lights and flags " + state();
        LcOwForegroundElement::Terminate();
        text += "; all " + state();
        LcOpKernel::Terminate();
        return text;
    });
    EXPECT_EQ(answer, "000 vistrel 0 ---; started 211 vistrel 1 LFP; lights once 111 vistrel 1 LFP; "
                      "lights and flags 010 vistrel 1 -F-; all 000 vistrel 0 ---");
}
