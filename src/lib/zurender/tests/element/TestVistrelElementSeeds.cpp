// The Vistrel element fuzz target's seeds: written by the element's own
// writers (run with ZURENDER_VISTREL_SEED_DIR naming a folder to write them
// there), they read clean through the target's reading road, and every cut
// that leaves out part of a record fails cleanly, so the target starts from
// inputs that reach deep into the readers.
#include "../../fuzz/VistrelElementFuzz.h"
#include "VistrelElementTestKit.h"
#include "ZurenderTestStreams.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace vistreltest;

namespace
{

// Brick on a, scene material Slate on b, nothing on c, a fitted sphere on
// g, a described background.
void FillForSeeds(LcOwVistrelElement *e, const VistrelFuzzModel &fuzz)
{
    const MaterialTestModel &model = fuzz.model;
    LcOwMaterialDict &dict = e->EditMaterialDict();
    LcOwMaterial *brick = dict.AddTKMaterial(W(u"Brick"), Plain(0.5, 0.25, 0));
    LcOwMaterial *slate = dict.AddTKMaterial(W(u"Slate"), Plain(0.2, 0.2, 0.3));
    brick->SetType(LcOwSerialize::eENTITY_USER);
    e->AddMaterialMapping(model.Link(model.m_a), brick);
    e->AddMaterialMapping(static_cast<const LcOaNode *>(model.m_b), slate);
    e->AddMaterialMapping(model.Link(model.m_c), nullptr);
    LcOwVistrelDelta fit;
    fit.SetKind(LcOwVistrelDelta::eSET_TEXTURE_SPACE);
    fit.SetKey(nullptr, fuzz.g);
    fit.SetMapping(3);
    delete e->ApplyDelta(&fit);
    DescribeBackground(&e->EditBackgroundShader(), 0.5, 0.5, 0.5);
}

// The seeds by name, written by the element's and the delta's writers.
std::map<std::string, std::string> WriteSeeds(const VistrelFuzzModel &fuzz)
{
    std::map<std::string, std::string> seeds;
    const MaterialTestModel &model = fuzz.model;
    LcOwVistrelElement element;
    FillForSeeds(&element, fuzz);
    const struct
    {
        int version;
        Action action;
        const char *name;
    } documents[] = {{37, kFileSet, "element-37-fileset"}, {38, kPublished, "element-38-published"},
                     {53, kFileSet, "element-53-fileset"}, {66, kPublished, "element-66-published"},
                     {72, kFileSet, "element-72-fileset"}, {72, kCopy, "element-72-copy"}};
    for (const auto &d : documents)
        seeds[d.name] = VistrelFuzzInput(eVISTREL_FUZZ_ELEMENT, d.action, 0,
                                         model.Write(d.version, d.action, [&](LcOpElementWriteContext *c) {
                                             element.WriteContents(c, nullptr);
                                         }));
    // Raw values: version 4 carries the unit factor and needs an entity for
    // its background.
    LcOwVistrelElement raw;
    _LtEntity *grey = BackgroundEntity(0.5, 0.5, 0.5);
    raw.SetBackgroundShader(grey);
    LiEntityDestroy(grey);
    for (int version : {4, 14, 20, 38})
        seeds["raw-" + std::to_string(version)] = VistrelFuzzInput(
            eVISTREL_FUZZ_RAW, kFileSet, version, WriteStreamBytes(version, [&](LcUWriteStream *out) {
                LcOpElementWriteContext context(out, kFileSet, nullptr, model.m_partition, nullptr);
                raw.WriteContents(&context, nullptr);
            }));
    // One delta record of each kind, as undo records carry them, and a
    // background change to none.
    using D = LcOwVistrelDelta;
    const struct
    {
        D::Kind kind;
        const char *name;
        bool entity;
    } deltas[] = {{D::eADD_MATERIAL, "delta-1", true},      {D::eEDIT_MATERIAL, "delta-2", true},
                  {D::eRENAME_MATERIAL, "delta-3", false},  {D::eREMOVE_MATERIAL, "delta-4", true},
                  {D::eADD_MAPPING, "delta-5", false},      {D::eREMOVE_MAPPING, "delta-6", false},
                  {D::eCHANGE_BACKGROUND, "delta-7", true}, {D::eCHANGE_BACKGROUND, "delta-7-none", false},
                  {D::eSET_TEXTURE_SPACE, "delta-8", false}};
    for (const auto &d : deltas) {
        D delta;
        delta.SetKind(d.kind);
        delta.SetName("Brick");
        delta.SetNewName("Clay");
        delta.SetEntityType(LcOwSerialize::eENTITY_SCENE);
        if (d.kind == D::eADD_MAPPING)
            delta.SetKey(model.Link(model.m_a), nullptr);
        else if (d.kind == D::eREMOVE_MAPPING)
            delta.SetKey(nullptr, model.m_b);
        else if (d.kind == D::eSET_TEXTURE_SPACE)
            delta.SetKey(nullptr, fuzz.g);
        delta.SetMapping(d.kind == D::eSET_TEXTURE_SPACE ? 3 : 0);
        if (d.entity)
            delta.TakeEntity(d.kind == D::eCHANGE_BACKGROUND ? BackgroundEntity(0, 0, 1)
                                                             : MaterialEntity("Brick", 1, 0, 0));
        seeds[d.name] = VistrelFuzzInput(
            eVISTREL_FUZZ_DELTA, kDo, 0,
            model.Write(72, kDo, [&](LcOpElementWriteContext *c) { delta.WriteContents(c); }));
    }
    return seeds;
}

std::string SeedFolder()
{
    const char *dir = std::getenv("ZURENDER_VISTREL_SEED_DIR");
    return dir && *dir ? dir : ZURENDER_FUZZ_CORPUS_DIR "/FuzzVistrelElementRead";
}

std::map<std::string, std::string> ReadSeeds(const std::string &folder)
{
    std::map<std::string, std::string> seeds;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream in(folder + "/" + entry->d_name, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            seeds[entry->d_name] = text.str();
        }
        closedir(dir);
    }
    return seeds;
}

} // namespace

TEST(VistrelElementSeedsTest, SeedsReadCleanAndTheirCutsFail)
{
    const std::string answer = RunWithElement([] {
        VistrelFuzzModel fuzz;
        if (std::getenv("ZURENDER_VISTREL_SEED_DIR"))
            for (const auto &[name, bytes] : WriteSeeds(fuzz))
                WriteFile(SeedFolder() + "/" + name, bytes);
        std::string text;
        for (const auto &[name, bytes] : ReadSeeds(SeedFolder())) {
            const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
            text += name + ": " + std::to_string(VistrelFuzzRead(data, bytes.size(), &fuzz));
            // Archive bodies end padded to eight bytes; a cut inside the
            // padding may leave the record whole.
            size_t readable = 0;
            for (size_t cut = 3; cut < bytes.size(); ++cut)
                if ((cut < 256 || cut + 256 >= bytes.size() || cut % 16 == 0) &&
                    VistrelFuzzRead(data, cut, &fuzz))
                    readable = std::max(readable, bytes.size() - cut);
            text += readable <= 8 ? " cuts fail; " : " a cut of " + std::to_string(readable) + " reads; ";
        }
        return text;
    });
    EXPECT_EQ(answer,
              "delta-1: 1 cuts fail; delta-2: 1 cuts fail; delta-3: 1 cuts fail; delta-4: 1 cuts fail; "
              "delta-5: 1 cuts fail; delta-6: 1 cuts fail; delta-7: 1 cuts fail; delta-7-none: 1 cuts fail; "
              "delta-8: 1 cuts fail; element-37-fileset: 1 cuts fail; element-38-published: 1 cuts fail; "
              "element-53-fileset: 1 cuts fail; element-66-published: 1 cuts fail; "
              "element-72-copy: 1 cuts fail; element-72-fileset: 1 cuts fail; raw-14: 1 cuts fail; "
              "raw-20: 1 cuts fail; raw-38: 1 cuts fail; raw-4: 1 cuts fail; ");
}
