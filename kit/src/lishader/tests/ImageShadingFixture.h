// The shading fixture with the stand-ins of the image
// shader table, anti-aliasing and the view cleared around each test, and
// test shaders for the image-wide stages: tone shaders that log their
// forward and inverse runs, a background that writes "Cb", and a
// foreground that writes "Co".
#pragma once

#include "FakeShadingServices.h"
#include "ShadingFixture.h"

// What the image-wide test shaders write or do.
struct ImageScript
{
    double background[3] = {0.2, 0.4, 0.6};
    double foreground[3] = {0.1, 0.3, 0.5};
    // Added by tone A and B; the inverse runs subtract the same.
    double toneA = 0.25, toneB = 0.5;
    // Answered by the tone shaders' automatic set-up entry; the clamp
    // switch it saw.
    LtStatus setupStatus = 0;
    std::vector<LtNat32> clampSeenBySetup;
    // The standard renderer's and the screen buffers' controls it saw.
    std::vector<LtNat32> rendererSeenBySetup, bufferSeenBySetup;
};
inline ImageScript &Image()
{
    static ImageScript script;
    return script;
}

inline LtStatus ImageBackground(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ShadingLog().push_back("background");
    for (int i = 0; i < 3; ++i)
        g->Cb[i] = Image().background[i];
    return 0;
}

inline LtStatus ImageForeground(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    ShadingLog().push_back("foreground");
    for (int i = 0; i < 3; ++i)
        g->Co[i] += Image().foreground[i];
    return 0;
}

inline void AddToColour(double by)
{
    for (double &c : LiShaderGetGlobals()->Co)
        c += by;
}

inline LtStatus ToneA(LtShaderPrototype, RlShaderGlobals *, void *)
{
    ShadingLog().push_back("tone A");
    AddToColour(Image().toneA);
    return 0;
}

inline LtStatus ToneB(LtShaderPrototype, RlShaderGlobals *, void *)
{
    ShadingLog().push_back("tone B");
    AddToColour(Image().toneB);
    return 0;
}

inline LtStatus InverseA(void *)
{
    ShadingLog().push_back("inverse A");
    AddToColour(-Image().toneA);
    return 0;
}

inline LtStatus InverseB(void *)
{
    ShadingLog().push_back("inverse B");
    AddToColour(-Image().toneB);
    return 0;
}

inline LtStatus ToneSetup(void *)
{
    ShadingLog().push_back("set-up");
    LtData clamp{};
    LiControlGet(0x50008, &clamp);
    Image().clampSeenBySetup.push_back(clamp.value.n32);
    LtData other{};
    Image().rendererSeenBySetup.push_back(LiControlGet(0xC000F, &other) == 0 ? other.value.n32 : 0);
    Image().bufferSeenBySetup.push_back(LiControlGet(0x450064, &other) == 0 ? other.value.n32 : 7);
    return Image().setupStatus;
}

class ImageShadingTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        FakeShadingServicesReset();
        Image() = ImageScript{};
        ShadingTest::SetUp();
        // The kit's start read the view; the log holds what the test does.
        FakeShadingServices().log.clear();
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        auto stage = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlBackgroundClass,
                                       .name = "test background",
                                       .entries = stage(reinterpret_cast<LtFunc>(ImageBackground))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlForegroundClass,
                                       .name = "test foreground",
                                       .entries = stage(reinterpret_cast<LtFunc>(ImageForeground))}),
                  0u);
        struct
        {
            const char *name;
            LtFunc forward, inverse;
        } const tones[] = {{"tone A", reinterpret_cast<LtFunc>(ToneA), reinterpret_cast<LtFunc>(InverseA)},
                           {"tone B", reinterpret_cast<LtFunc>(ToneB), reinterpret_cast<LtFunc>(InverseB)}};
        for (const auto &t : tones) {
            auto entries = stage(t.forward);
            entries.push_back({14, t.inverse});
            entries.push_back({15, reinterpret_cast<LtFunc>(ToneSetup)});
            ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlToneClass, .name = t.name, .entries = entries}),
                      0u);
        }
        // The module's initialise applied the anti-aliasing mode: the log
        // starts with the test.
        FakeShadingServices().log.clear();
    }
    void TearDown() override
    {
        LiToneListSet(nullptr);
        for (RlGenericReference *list : lists)
            LiGenericReferenceDestroy(list, nullptr);
        FakeShadingServicesReset();
        ShadingTest::TearDown();
    }
    // A tone list of these shaders, oldest first, released at the end.
    RlToneList *ToneList(std::initializer_list<LtShader> shaders)
    {
        RlGenericReference *list = nullptr;
        for (LtShader s : shaders)
            list = LiGenericReferenceAppend(list, LiGenericReferenceCreate(s));
        lists.push_back(list);
        return list;
    }
    static std::string Log()
    {
        std::string line;
        for (const std::string &entry : ShadingLog())
            line += (line.empty() ? "" : ", ") + entry;
        return line;
    }
    std::vector<RlGenericReference *> lists;
};
