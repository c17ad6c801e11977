// The module elements' fuzz target starts from records the elements' own
// writers made: each seed reads clean through the target's reading road.
// The seeds are written again by the disabled test below
// (TK_SEED_DIR=<folder> zurender_tests --gtest_also_run_disabled_tests
// --gtest_filter=ModuleElementsSeedsTest.DISABLED_*).
#include "FuzzSeedFiles.h"
#include "../../fuzz/ModuleElementsFuzz.h"
#include "ModuleElementsTestRun.h"

#include "lishaddb.h"
#include "lisesman.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Action = LcOpElementRWContext::Action;

// Named inputs: each element's record, written by the element, at the
// versions where the records change.
std::vector<std::pair<std::string, std::string>> Seeds(const MaterialTestModel &model)
{
    std::vector<std::pair<std::string, std::string>> seeds;
    LcOwLightsElement lights;
    // Two lights with different shaders, Lamp with "point" and Desk with "spot", are put in
    // through the element's own add deltas.
    for (const char *name : {"Lamp", "Desk"}) {
        LcOwLightsDelta add;
        add.SetKind(LcOwLightsDelta::eADD);
        add.TakeEntity(LiEntityCreateLight(name, LiShaderCreate(0x50008, name[0] == 'L' ? "point" : "spot")));
        lights.ApplyDelta(&add);
    }
    // This delta is only written as a record and never applied to the element above.
    LcOwLightsDelta rename;
    rename.SetKind(LcOwLightsDelta::eRENAME);
    rename.TakeEntity(LiEntityCreateLight("Lamp", LiShaderCreate(0x50008, "eye")));
    rename.SetNewName("Desk");
    LcOwForegroundElement foreground;
    foreground.EditEntity().EditShader().SetName("haze");
    foreground.EditEntity().EditShader().AddFloatArg("density", 0.5);
    LcOwRenderStyleElement style;
    style.EditEntity().EditShader().SetName("simple shaded");
    style.SetAutoExposure(1);
    LcOwPrimitiveFlagsElement flags;
    // One link is entered with a value and one with null, so the record holds both sorts of entry.
    flags.EditDict().Enter(model.Link(model.m_a), reinterpret_cast<void *>(std::uintptr_t{1}));
    flags.EditDict().Enter(model.Link(model.m_b), nullptr);
    // Each version yields four elements under two actions and one light delta, nine seeds, so the
    // three versions make 27.
    for (int version : {53, 66, 72}) {
        for (Action action : {LcOpElementRWContext::eACTION_TKF, LcOpElementRWContext::eACTION_COPY}) {
            // Version and action are part of the name. Without them the seeds of one element would
            // overwrite each other when they are written as files.
            auto add = [&](const char *name, ModuleElementsFuzzMode mode, const LcOpElement &element) {
                seeds.emplace_back(
                    std::string(name) + "-" + std::to_string(version) + "-" + std::to_string(action),
                    ModuleElementsFuzzInput(mode, action, version,
                                            model.Write(version, action, [&](LcOpElementWriteContext *c) {
                                                element.WriteContents(c, nullptr);
                                            })));
            };
            add("lights", eFUZZ_LIGHTS, lights);
            add("foreground", eFUZZ_FOREGROUND, foreground);
            add("render-style", eFUZZ_RENDER_STYLE, style);
            add("primitive-flags", eFUZZ_PRIMITIVE_FLAGS, flags);
        }
        // Outside the loop over actions, because a delta is written with eACTION_DO alone.
        seeds.emplace_back("light-delta-" + std::to_string(version),
                           ModuleElementsFuzzInput(
                               eFUZZ_LIGHTS_DELTA, LcOpElementRWContext::eACTION_DO, version,
                               model.Write(version, LcOpElementRWContext::eACTION_DO,
                                           [&](LcOpElementWriteContext *c) { rename.WriteContents(c); })));
    }
    return seeds;
}

} // namespace

TEST(ModuleElementsSeedsTest, SeedsReadClean)
{
    const std::vector<std::string> files = FuzzSeedFiles("FuzzModuleElementsRead");
    // Without this check a missing or empty folder would pass, since a loop over no files leaves
    // the text empty and answers "clean".
    ASSERT_EQ(files.size(), 27u);
    const std::string answer = RunWithElements([&] {
        MaterialTestModel model;
        std::string text;
        for (const std::string &file : files) {
            const std::string bytes = FuzzSeedContents(file);
            // Any result but 1 puts the file's name, without its folder, into the answer, so one
            // run names all seeds that fail.
            if (ModuleElementsFuzzRead(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(),
                                       model) != 1)
                text += file.substr(file.rfind('/') + 1) + " ";
        }
        return text.empty() ? std::string("clean") : text;
    });
    EXPECT_EQ(answer, "clean");
}

// The DISABLED_ prefix keeps GoogleTest from running this with the others, so seeds are rewritten
// only on request.
TEST(ModuleElementsSeedsTest, DISABLED_WriteSeeds)
{
    const char *folder = std::getenv("TK_SEED_DIR");
    // This has to stop the test, because a null pointer must not reach the std::string made from
    // folder below.
    ASSERT_NE(folder, nullptr);
    const std::string answer = RunWithElements([&] {
        MaterialTestModel model;
        int written = 0;
        for (const auto &[name, bytes] : Seeds(model)) {
            // The temporary stream is closed at the end of the statement. A file of the same name
            // is replaced, but files under other names stay and would upset the count in
            // SeedsReadClean.
            std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << bytes;
            ++written;
        }
        return std::to_string(written);
    });
    // The same number stands in SeedsReadClean. A new element, version or action changes both.
    EXPECT_EQ(answer, "27");
}
