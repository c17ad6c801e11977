// A kit with the memory module, the shader database, the shading module,
// the kit's virtual machine and the standard shader set, whose
// constructors a module of the test runs at initialisation as the core
// runtime does: the dictionary first, then the reflectances in their
// order, then the other shaders the kit's materials are made of ("plain"
// colour, "none" transparency and displacement, the "z plane" and "auto
// axis" texture spaces, the "plain coverage" transparency).
#pragma once

#include "si_entry.h"
#include "ShaderDbFixture.h"
#include "VmTestProgram.h"
#include "PrototypeInspect.h"
#include "lishslte.h"
#include "liview.h"
#include "ss_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The constructors the test module runs and what each answered.
struct ConstructorRun
{
    const char *name;
    LtStatus (*constructor)();
    LtStatus status = 0xFFFFFFFF;
};

inline std::vector<ConstructorRun> &ConstructorRuns()
{
    static std::vector<ConstructorRun> runs;
    return runs;
}

inline std::vector<ConstructorRun> StandardRuns()
{
    return {{"shader arguments", rls_shader_arguments_dictionary},
            {"constant", rls_constant_reflectance},
            {"matte", rls_matte_reflectance},
            {"metal", rls_metal_reflectance},
            {"phong", rls_phong_reflectance},
            {"plastic", rls_plastic_reflectance},
            {"plain", rls_plain_colour},
            {"none", rls_none_transparency},
            {"none", rls_none_displacement},
            {"z plane", rls_z_plane_texture_space},
            {"auto axis", rls_auto_axis_texture_space},
            {"plain coverage", rls_plain_coverage_transparency}};
}

inline LtStatus RunConstructors()
{
    LtStatus status = 0;
    for (ConstructorRun &run : ConstructorRuns())
        status |= run.status = run.constructor();
    return status;
}

inline LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = RunConstructors,
        .name = "test shader constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

inline LtStatus NothingData(void *)
{
    return 0;
}

class SuperLiteTest : public ShaderDbTest
{
protected:
    void InstallMore() override
    {
        ConstructorRuns() = Runs();
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        // The real view module: backgrounds, fog and post-processing read
        // the current view's camera, resolution and clipping.
        ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShader), 0u);
        ASSERT_EQ(LiInstallModule(LiEntrySuperLiteShaders), 0u);
        ASSERT_EQ(LiInstallModule(ConstructorsEntry), 0u);
    }
    void SetUp() override { ShaderDbTest::SetUp(); }
    void TearDown() override
    {
        for (LtShader s : made)
            LiShaderDestroy(s);
        ShaderDbTest::TearDown();
    }
    // The constructors this fixture runs at initialisation.
    virtual std::vector<ConstructorRun> Runs() { return StandardRuns(); }

    // A shader this test releases at its end.
    LtShader Made(LtNat32 shaderClass, const char *name)
    {
        LtShader s = LiShaderCreate(shaderClass, name);
        if (s)
            made.push_back(s);
        return s;
    }
    static LtShaderPrototype Prototype(const char *name, LtNat32 shaderClass = 0x50002)
    {
        return LiShaderPrototypeFindFromName(shaderClass, name);
    }
    // The definitions of a collection in order.
    static std::vector<RlParameter *> Definitions(RlCollection *collection)
    {
        std::vector<RlParameter *> out;
        LtNat32 count = 0;
        if (!collection || LiCollectionGetCount(collection, 0, &count))
            return out;
        for (LtNat32 i = 0; i < count; ++i) {
            void *e = nullptr;
            LiCollectionGetElement(collection, 0, i, &e);
            out.push_back(static_cast<RlParameter *>(e));
        }
        return out;
    }
    static LtData Enquire(RlParameter *p, LtNat32 code)
    {
        LtData out{};
        EXPECT_EQ(LiParameterEnquire(p, code, &out), 0u) << code;
        return out;
    }
    static RlParameter *Dictionary(LtNat32 id)
    {
        RlParameter *found = nullptr;
        LiDataDictionaryFindDefinition(LiDataDictionaryGet(1), id, &found);
        return found;
    }

    std::vector<LtShader> made;
};
