/*
 * Keeps one process-wide record of what entity constructors received, and fills the test shader
 * index with environment entries. The record and the index maps are shared state reached through
 * accessor functions, so whatever one test leaves there the next one sees until it is reset. The
 * environment entries go into the maps only; FakeShaderIndexInstall has to run afterwards to carry
 * them into the session manager.
 */
#include "FakeEntityCreators.h"

#include "FakeEntityClasses.h"
#include "FakeMaterials.h"
#include "FakeSessionViews.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_envmp.h"
#include "sn_shade.h"
#include "sn_shidx.h"
#include "sn_strng.h"

#include "limemman.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>


FakeCreatorRecord &FakeCreatorCalls()
{
    static FakeCreatorRecord record;
    return record;
}

void FakeCreatorReset()
{
    // Entities go first, while the record still holds its references to the materials they may
    // use.
    for (LtEntity e : FakeCreatorCalls().entities)
        RlEntityDestroy(e, 0);
    for (LtMaterial m : FakeCreatorCalls().materials)
        LiMaterialDestroy(m);
    // Without this a second reset would destroy the same entities and materials again.
    FakeCreatorCalls() = FakeCreatorRecord{};
}

// Argument entries are appended while index entries are assigned, so a second call without
// clearing the maps doubles the argument lists.
void FakeShaderIndexAddEnvironments()
{
    for (const auto &[index, name] :
         {std::pair<LtNat32, const char *>{kRlFixedCubeMapIndex, "fixed cube map"},
          {kRlInfiniteCubeMapIndex, "infinite cube map"}}) {
        const LtNat32 base = index == kRlFixedCubeMapIndex ? kRlFixedCubeMapBase : kRlInfiniteCubeMapBase;
        // The face pairs as the cube map shaders name them, negative x first.
        static const char *const kFaces[6] = {"negative x", "positive x", "negative y",
                                              "positive y", "negative z", "positive z"};
        // Each face takes two consecutive numbers, image then file name: k = 1 gives base + 2 for
        // "positive x image" and base + 3 for "positive x file name", and the six faces fill base
        // to base + 11.
        for (LtNat32 k = 0; k < 6; ++k) {
            FakeShaderIndexArguments()[index].push_back({base + 2 * k, std::string(kFaces[k]) + " image", 0});
            FakeShaderIndexArguments()[index].push_back(
                {base + 2 * k + 1, std::string(kFaces[k]) + " file name", 0});
        }
        if (index == kRlFixedCubeMapIndex) {
            FakeShaderIndexArguments()[index].push_back({kRlCubeMapCentre, "centre", 0});
            FakeShaderIndexArguments()[index].push_back({kRlCubeMapSize, "size", 0});
        }
        FakeShaderIndex()[index] = {0x8C0001, name};
    }
    FakeShaderIndex()[kRlHiddenEnvironmentIndex] = {0x8C0001, "none"};
    FakeShaderIndexClasses()[10] = 0x8C0001;
    // Walks the whole argument map, so entries a test added earlier get their names registered
    // here too.
    for (const auto &[index, list] : FakeShaderIndexArguments())
        for (const FakeIndexArgument &a : list)
            FakeSessionViews().argumentNames[a.index] = a.name;
}
