// A script that makes, fills and adds N materials (a red "plain" colour
// each) and maps them to 10 N paths, beside the same edits made from C++
// through the element's delta operations, at three doubling sizes, with the
// ratio of the times printed; and AddFromArchive of the last of N materials
// of a repository beside a plain walk of the repository to it.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"
#include "MaterialTestModel.h"

#include "lishaddb.h"
#include "lisesman.h"
#include "sn_api.h"

#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "material/LcOwMaterial.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include "find/tkOpFindSpec.h"
#include "lock/LcOcomLockSet.h"
#include "lua/LcAuLua.h"
#include "runtime/ZurenderRuntime.h"
#include "ItkOwUserMaterialsColl.h"
#include "vistrel/tkOwVistrelElement.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// Sizes the script, the world and the mapping checks alike, so these agree by construction:
// material k owns targets 10k to 10k + 9, and 250 materials need a world of 2,500 groups.
constexpr int kMappingsPerMaterial = 10;

// A kit material entity of that name with a plain colour, as a C++ caller
// makes one.
_LtEntity *MaterialEntity(const char *name, double r, double g, double b)
{
    LcOaVistrelMaterial description;
    // The shader is handed to the description by raw pointer and is not deleted here.
    auto *colour = new LcOaShader;
    colour->SetName("plain");
    colour->AddColorArg("colour", r, g, b);
    description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
    _LtMaterial *material = LcOwUtil::MakeMaterial(description);
    _LtEntity *entity = LiEntityCreateMaterial(name, material);
    // The material is only needed to make the entity, so this handle is given up here. The entity
    // goes to the caller, who has to destroy it or hand it on.
    if (material)
        LiMaterialDestroy(material);
    return entity;
}

// The materials tests' model with one group per mapping, in a kernel with
// the control's lock set.
struct World
{
    // Targets is the number of extra groups the model gets. Zero is valid and gives a world for
    // adding materials only, in which Target must not be called.
    explicit World(int targets) : model(targets)
    {
        kernel.SetRootPartition(model.m_partition);
        InstallLockSet(&kernel);
    }
    // The path of the i-th extra group, counted from 0. The index is not checked here, so it must
    // stay below the count given to the constructor.
    const LcOaPathLink *Target(int i) const
    {
        return model.m_more[static_cast<std::size_t>(i)]->GetFirstInstance();
    }

    // Declared before the kernel on purpose: members are destroyed in reverse order, so the kernel
    // goes while the partition it was given still exists.
    MaterialTestModel model;
    LcOpKernel kernel;
};

// Lua's for loops include their upper bound, hence the "- 1" on both counts. The path index counts
// from 1 and skips the three leading groups, so it is 4 + 10k + j: for k = 2 and j = 3 it is 27,
// the same group as Target(23). Each mapping gets its own copy of p0, which leaves the template
// unchanged for the next one.
std::string Script(int materials)
{
    // Groups a, b, c come first below the partition; the targets follow.
    return "for k = 0, " + std::to_string(materials - 1) +
           " do\n"
           "  local m = v:CreateMaterial()\n"
           "  m.name = 'M' .. k\n"
           "  local s = v:CreateShader(0, 'plain')\n"
           "  s:Arguments():Item('colour').value = {1, 0, 0}\n"
           "  m.ColorShader = s\n"
           "  um:Add(m)\n"
           "  for j = 0, " +
           std::to_string(kMappingsPerMaterial - 1) +
           " do\n"
           "    local p = p0:Copy()\n"
           "    p.ArrayData = {4 + k * " +
           std::to_string(kMappingsPerMaterial) +
           " + j}\n"
           "    mm:AddMapping('M' .. k, p, false)\n"
           "  end\n"
           "end\n";
}

void BM_ScriptMaterials(benchmark::State &state)
{
    const int materials = static_cast<int>(state.range(0));
    const std::string script = Script(materials);
    for (auto _ : state) {
        // Building the world is kept off the clock; each iteration needs a new one, since the
        // names M0, M1 and so on are added again.
        state.PauseTiming();
        auto world = std::make_unique<World>(materials * kMappingsPerMaterial);
        LcAuPtr<IDispatch> v =
            tkOwVistrelElement::Make(&world->kernel, LcOcomLockSet::Of(&world->kernel)->GetWritable());
        IDispatch *path = nullptr;
        // Target(0) only serves as a template path: the script overwrites the index data of each
        // copy it takes.
        tkMakePathObject(world->Target(0), LcOcomLockSet::Of(&world->kernel)->GetPermanent(), &path);
        // Adopt takes over the reference that came back through the raw pointer, so no Release of
        // path follows.
        LcAuPtr<IDispatch> p0 = LcAuPtr<IDispatch>::Adopt(path);
        state.ResumeTiming();
        // Fetching the two collections, setting up Lua and running the script are all timed, as is
        // the release of the collections.
        IDispatch *um = nullptr, *mm = nullptr;
        static_cast<ItkOwVistrelElement *>(v.Get())->UserMaterials(&um);
        static_cast<ItkOwVistrelElement *>(v.Get())->MaterialMappings(&mm);
        LcAuLua lua;
        lua.SetGlobal("v", v.Get());
        lua.SetGlobal("um", um);
        lua.SetGlobal("mm", mm);
        lua.SetGlobal("p0", p0.Get());
        // SkipWithError only marks the run as failed and does not leave the body, so the clean-up
        // below still happens.
        if (!lua.Run(script))
            state.SkipWithError(lua.GetError().c_str());
        um->Release();
        mm->Release();
        state.PauseTiming();
        const LcOwVistrelElement *element =
            LcOwVistrelElement::Get(static_cast<const LcOpState *>(&world->kernel));
        // Checked off the clock, so that a script that did only part of the work cannot pass as a
        // fast one: 250 materials must give 2,500 mappings.
        if (!element || element->GetNumMappings() != materials * kMappingsPerMaterial)
            state.SkipWithError("the script did not make every mapping");
        // The script objects were made over this world's kernel, so they are let go before the
        // world is.
        v = LcAuPtr<IDispatch>();
        p0 = LcAuPtr<IDispatch>();
        world.reset();
        state.ResumeTiming();
    }
    // The rate is per material, each with its ten mappings, not per mapping.
    state.SetItemsProcessed(int64_t(state.iterations()) * materials);
}
BENCHMARK(BM_ScriptMaterials)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DeltaMaterials(benchmark::State &state)
{
    const int materials = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(materials * kMappingsPerMaterial);
        state.ResumeTiming();
        for (int k = 0; k < materials; ++k) {
            const std::string name = "M" + std::to_string(k);
            _LtEntity *entity = MaterialEntity(name.c_str(), 1, 0, 0);
            LcOwVistrelElement::DeltaAddMaterial(&world->kernel, entity);
            // The local entity is destroyed as soon as it has been added; the mappings below refer
            // to the material by name and do not need it.
            LiEntityDestroy(entity);
            // Takes the same targets in the same order as the script, such as Target(23) for k = 2
            // and j = 3, so both sides do equal work.
            for (int j = 0; j < kMappingsPerMaterial; ++j)
                LcOwVistrelElement::DeltaAddMapping(&world->kernel, name.c_str(),
                                                    world->Target(k * kMappingsPerMaterial + j));
        }
        state.PauseTiming();
        if (LcOwVistrelElement::Get(static_cast<const LcOpState *>(&world->kernel))->GetNumMappings() !=
            materials * kMappingsPerMaterial)
            state.SkipWithError("the deltas did not make every mapping");
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * materials);
}
BENCHMARK(BM_DeltaMaterials)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// A flat repository of entries materials M0 … M<entries - 1>.
_LtEntity *Repository(int entries)
{
    // All the materials are direct children of one directory, which lets the peer find them with a
    // single, non-recursive walk. The caller destroys the repository.
    _LtEntity *repository = LiEntityCreateDirectory("repository", nullptr);
    for (int i = 0; i < entries; ++i)
        LiEntitySetEntity(repository, MaterialEntity(("M" + std::to_string(i)).c_str(), 0, 1, 0), nullptr,
                          0x20000);
    return repository;
}

void BM_AddFromArchive(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    ZurenderRuntime runtime;
    // Built once and shared by every iteration; only the world receiving the material is made
    // anew.
    _LtEntity *repository = Repository(entries);
    runtime.SetRepository(repository);
    const std::string last = "M" + std::to_string(entries - 1);
    // Widening character by character is enough here, as the name is only an M and digits.
    const std::u16string wide(last.begin(), last.end());
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(0);
        LcAuPtr<IDispatch> v =
            tkOwVistrelElement::Make(&world->kernel, LcOcomLockSet::Of(&world->kernel)->GetWritable());
        IDispatch *um = nullptr;
        static_cast<ItkOwVistrelElement *>(v.Get())->UserMaterials(&um);
        BSTR name = SysAllocString(wide.c_str());
        state.ResumeTiming();
        // This call alone is on the clock; the name string and the collection are made before it
        // and freed after it.
        if (static_cast<ItkOwUserMaterialsColl *>(um)->AddFromArchive(name) != S_OK)
            state.SkipWithError("AddFromArchive failed");
        state.PauseTiming();
        SysFreeString(name);
        um->Release();
        v = LcAuPtr<IDispatch>();
        world.reset();
        state.ResumeTiming();
    }
    // The runtime is told to forget the repository before it is destroyed, so it is not left with
    // a dangling pointer.
    runtime.SetRepository(nullptr);
    LiEntityDestroy(repository);
}
BENCHMARK(BM_AddFromArchive)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The peer: the walk to the same material by name alone, and the same copy
// added through the element's delta.
void BM_WalkAndAdd(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    _LtEntity *repository = Repository(entries);
    const std::string last = "M" + std::to_string(entries - 1);
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>(0);
        state.ResumeTiming();
        LtEntityRef list = nullptr;
        LiEntityGetChildren(repository, nullptr, 0, &list);
        _LtEntity *found = nullptr;
        // The walk ends at the first match. The child list itself is built in full beforehand, and
        // that is timed too.
        for (LtEntityRef node = list; node && !found; node = node->next) {
            // Each name is a string this loop has to destroy, whether it matched or not; a child
            // without a name is passed over.
            char *name = LcOwMaterial::GetName(node->entity);
            if (name && last == name)
                found = node->entity;
            if (name)
                LiGStringDestroy(name);
        }
        // Frees the list nodes only. The entity found still belongs to the repository and is used
        // on the next line.
        LiEntityRefDestroy(list);
        // A copy is added, so the repository stays as it was for the next iteration.
        _LtEntity *copy = found ? LiEntityCopy(found, last.c_str()) : nullptr;
        if (!copy || !LcOwVistrelElement::DeltaAddMaterial(&world->kernel, copy))
            state.SkipWithError("the walk found nothing");
        // The copy is destroyed here even when adding it failed.
        if (copy)
            LiEntityDestroy(copy);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    LiEntityDestroy(repository);
}
BENCHMARK(BM_WalkAndAdd)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    const std::string plugins = base + "/plugins";
    const std::u16string wide(plugins.begin(), plugins.end());
    // The cast only changes the pointer type: char16_t and the kit's unsigned short characters are
    // both 16 bits wide.
    LcOpDB::LoadPlugins(reinterpret_cast<const unsigned short *>(wide.c_str()), 0);
    LcOpKernel::Initialise();
    LcOwVistrelElement::Initialise();
    BenchRatioReporter::Layout layout;
    layout.m_unit = "ms";
    // Each pair names a benchmark and its peer as registered, with the argument after the slash; a
    // change to an Arg list above has to be repeated here.
    const int result = BenchRatioReporter::RunAndPrint(argc, argv,
                                                       {{"BM_ScriptMaterials/250", "BM_DeltaMaterials/250"},
                                                        {"BM_ScriptMaterials/500", "BM_DeltaMaterials/500"},
                                                        {"BM_ScriptMaterials/1000", "BM_DeltaMaterials/1000"},
                                                        {"BM_AddFromArchive/2500", "BM_WalkAndAdd/2500"},
                                                        {"BM_AddFromArchive/5000", "BM_WalkAndAdd/5000"},
                                                        {"BM_AddFromArchive/10000", "BM_WalkAndAdd/10000"}},
                                                       layout);
    // Shut down in the reverse order of the start, the element before the kernel and the plug-in
    // database after both.
    LcOwVistrelElement::Terminate();
    LcOpKernel::Terminate();
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    // The folder goes last, once everything started over it has stopped. The exit status is the
    // benchmark result, whatever the removal returns.
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
