// The material dictionary: which materials and assignments each kind of
// document keeps and how they read back, second saves byte for byte,
// damaged records, unique names, appending and overlaying another
// dictionary, and material library lists.
#include "KitTestRun.h"
#include "MaterialTestModel.h"
#include "ZurenderTestStreams.h"

#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"

#include "dictionary/LcOwMaterialDict.h"
#include "material/LcOwMaterial.h"
#include "object/LcOaBaseStreamContext.h"
#include "path/LcOaBasePath.h"
#include "path/LcOaPathLinkMap.h"
#include "pathset/LcOaPathMap.h"
#include "string/LcUWideStringBuffer.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Action = LcOpElementRWContext::Action;
constexpr Action kPublished = LcOpElementRWContext::eACTION_TKD, kFileSet = LcOpElementRWContext::eACTION_TKF,
                 kCopy = LcOpElementRWContext::eACTION_COPY;

LcOaVistrelMaterial Plain(double r, double g, double b)
{
    LcOaVistrelMaterial description;
    auto *colour = new LcOaShader;
    colour->SetName("plain");
    colour->AddColorArg("colour", r, g, b);
    description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
    return description;
}

// A described material of that name and type, appended to dict.
LcOwMaterial *Add(LcOwMaterialDict *dict, const char *name, LcOwSerialize::EntityType type,
                  const LcOaVistrelMaterial &description = Plain(1, 0, 0))
{
    LcOwMaterial *material = dict->AddTKMaterial(W(U16(name)), description);
    material->SetType(type);
    return material;
}

// "Name/type ..." then "| item>material ..." sorted, "-" for no material.
std::string Show(const LcOwMaterialDict &dict, const MaterialTestModel &model)
{
    std::string text;
    for (int i = 0; i < dict.GetNumMaterials(); ++i)
        text += Utf8(dict.GetMaterial(i)->GetWideName()) + "/" +
                std::to_string(dict.GetMaterial(i)->GetType()) + " ";
    std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
    dict.GetMappings(&mappings);
    std::vector<std::string> items;
    for (const auto &m : mappings)
        items.push_back(model.NameOf(m->GetPath() ? static_cast<const void *>(m->GetPath()) : m->GetNode()) +
                        (m->IsAllInstances() ? "*" : "") + ">" +
                        (m->GetMaterial() ? Utf8(m->GetMaterial()->GetWideName()) : "-"));
    std::sort(items.begin(), items.end());
    text += "|";
    for (const std::string &item : items)
        text += " " + item;
    return text;
}

// Scene material Slate on every instance of b, user material Brick on a,
// no material on c.
void Fill(LcOwMaterialDict *dict, const MaterialTestModel &model)
{
    LcOwMaterial *slate = Add(dict, "Slate", LcOwSerialize::eENTITY_SCENE);
    LcOwMaterial *brick = Add(dict, "Brick", LcOwSerialize::eENTITY_USER, Plain(0.5, 0.25, 0));
    dict->AddMaterialMapping(static_cast<const LcOaNode *>(model.m_b), slate);
    dict->AddMaterialMapping(model.Link(model.m_a), brick);
    dict->AddMaterialMapping(model.Link(model.m_c), nullptr);
}

// What a record holds: "materials, path assignments, node assignments".
std::string Written(const MaterialTestModel &model, const std::string &bytes, Action action)
{
    std::string text;
    model.Read(bytes, action, [&](LcOpElementReadContext *context) {
        LcUReadStream *in = context->GetStream();
        const int count = in->ReadInt32();
        for (int i = 0; i < count && !in->IsError(); ++i) {
            LcOwMaterial material;
            material.ReadContents(in, action, LcOwSerialize::eHINT_SINGLE);
        }
        LcOaPathLinkMap *map = LcOaBase::GetBaseStreamContext(in)->GetPathLinkMap();
        const int paths = in->ReadInt32();
        for (int i = 0; i < paths && !in->IsError(); ++i) {
            map->ReadPathLink(in, nullptr);
            in->ReadInt32();
        }
        const int nodes = in->ReadInt32();
        text = std::to_string(count) + " " + std::to_string(paths) + " " + std::to_string(nodes);
    });
    return text;
}

TEST(LcOwMaterialDictTest, EachDocumentKeepsItsMaterialsAndAssignmentsAndASecondSaveIsTheSame)
{
    struct Case
    {
        int version;
        Action action;
        const char *written, *expected;
    } cases[] = {
        // A file set stubs the scene material, drops its assignment and
        // keeps the one to no material.
        {72, kFileSet, "2 2 0", "Brick/0 | a>Brick c>-"},
        {67, kFileSet, "2 2 0", "Brick/0 | a>Brick c>-"},
        // A published document keeps every material, as the scene's, and
        // no assignment to nothing.
        {72, kPublished, "2 1 1", "Slate/1 Brick/1 | a>Brick b*>Slate"},
        // Before 67 nothing is stubbed and no assignment to nothing kept.
        {66, kFileSet, "2 1 1", "Slate/0 Brick/0 | a>Brick b*>Slate"},
        {66, kPublished, "2 1 1", "Slate/1 Brick/1 | a>Brick b*>Slate"},
        // A copy keeps everything.
        {72, kCopy, "2 2 1", "Slate/1 Brick/0 | a>Brick b*>Slate c>-"},
    };
    MaterialTestModel model;
    for (const Case &c : cases) {
        LcOwMaterialDict written;
        Fill(&written, model);
        const std::string first = model.Write(c.version, c.action, [&](LcOpElementWriteContext *context) {
            written.WriteContents(context->GetStream(), c.action);
        });
        ASSERT_FALSE(first.empty()) << c.version;
        EXPECT_EQ(Written(model, first, c.action), c.written) << c.version << "/" << c.action;
        LcOwMaterialDict read;
        EXPECT_EQ(model.Read(first, c.action,
                             [&](LcOpElementReadContext *context) {
                                 read.ReadContents(context->GetStream(), c.action);
                             }),
                  0);
        EXPECT_EQ(Show(read, model), c.expected) << c.version << "/" << c.action;
        // What was read saves the same way twice.
        const std::string second = model.Write(c.version, c.action, [&](LcOpElementWriteContext *context) {
            read.WriteContents(context->GetStream(), c.action);
        });
        LcOwMaterialDict again;
        model.Read(second, c.action, [&](LcOpElementReadContext *context) {
            again.ReadContents(context->GetStream(), c.action);
        });
        const std::string third = model.Write(c.version, c.action, [&](LcOpElementWriteContext *context) {
            again.WriteContents(context->GetStream(), c.action);
        });
        EXPECT_EQ(second, third) << c.version << "/" << c.action;
        if (c.action == kCopy) {
            EXPECT_EQ(first, second);
        }
    }
}

// The older form as its element writes it: the path map, then the record.
std::string WriteOld(const MaterialTestModel &model, LcOwMaterialDict *dict, Action action)
{
    return model.Write(38, action, [&](LcOpElementWriteContext *context) {
        LcOaPathMap map;
        dict->WritePathsToPathMapTK3(&map);
        map.WriteContentsImplicit(context->GetStream(),
                                  LcOaBasePath::RedundantBitsForVersion(context->GetStream()));
        dict->WriteTK3(context->GetStream(), context, &map);
    });
}

int ReadOld(const MaterialTestModel &model, const std::string &bytes, LcOwMaterialDict *dict, Action action)
{
    return model.Read(bytes, action, [&](LcOpElementReadContext *context) {
        LcOaPathMap map;
        map.ReadContentsImplicit(model.m_partition, context->GetStream(), 0);
        dict->ReadTK3(context->GetStream(), context, &map);
    });
}

TEST(LcOwMaterialDictTest, TheOlderFormKeepsAssignmentsToMaterialsThroughThePathMap)
{
    MaterialTestModel model;
    LcOwMaterialDict written;
    Fill(&written, model);
    const std::string bytes = WriteOld(model, &written, kFileSet);
    ASSERT_FALSE(bytes.empty());
    LcOwMaterialDict read;
    EXPECT_EQ(ReadOld(model, bytes, &read, kFileSet), 0);
    EXPECT_EQ(Show(read, model), "Slate/0 Brick/0 | a>Brick b*>Slate")
        << "no place for an assignment to nothing";

    // Another form, or an index outside the list, fails the read.
    for (int damage : {0, 1}) {
        const std::string bad = model.Write(38, kFileSet, [&](LcOpElementWriteContext *context) {
            LcUWriteStream *out = context->GetStream();
            LcOaPathMap map;
            map.AddPath(model.Link(model.m_a));
            map.WriteContentsImplicit(out, LcOaBasePath::RedundantBitsForVersion(out));
            out->WriteInt32(damage == 0 ? 3 : 2);
            out->WriteInt32(1);
            written.GetMaterial(1)->WriteContents(out, LcOpElementRWContext::eACTION_NONE,
                                                  LcOwSerialize::eHINT_SINGLE);
            out->WriteInt32(1);
            out->WriteInt32(0);
            map.WritePathContents(out, model.Link(model.m_a));
            out->WriteInt32(1);
        });
        LcOwMaterialDict damaged;
        EXPECT_EQ(ReadOld(model, bad, &damaged, kFileSet), LcUStream::ePARSE_ERROR) << damage;
        EXPECT_EQ(damaged.GetNumMappings(), 0) << damage;
    }
}

TEST(LcOwMaterialDictTest, AnAssignmentToAMaterialOutsideTheListFailsTheRead)
{
    MaterialTestModel model;
    for (int index : {2, -2, 1 << 30}) {
        LcOwMaterialDict written;
        Add(&written, "Brick", LcOwSerialize::eENTITY_USER);
        const std::string bytes = model.Write(72, kCopy, [&](LcOpElementWriteContext *context) {
            LcUWriteStream *out = context->GetStream();
            out->WriteInt32(1);
            written.GetMaterial(0)->WriteContents(out, kCopy, LcOwSerialize::eHINT_SINGLE);
            out->WriteInt32(1);
            LcOaBase::GetBaseStreamContext(out)->GetPathLinkMap()->WritePathLink(out, model.Link(model.m_a));
            out->WriteInt32(index);
            out->WriteInt32(0);
        });
        LcOwMaterialDict read;
        EXPECT_EQ(model.Read(bytes, kCopy,
                             [&](LcOpElementReadContext *context) {
                                 read.ReadContents(context->GetStream(), kCopy);
                             }),
                  LcUStream::ePARSE_ERROR)
            << index;
        EXPECT_EQ(Show(read, model), "Brick/0 |") << index;
    }
}

TEST(LcOwMaterialDictTest, ACutOrInflatedRecordEndsWithTheStreamAndKeepsWhatWasRead)
{
    MaterialTestModel model;
    LcOwMaterialDict written;
    Fill(&written, model);
    const std::string bytes = model.Write(72, kCopy, [&](LcOpElementWriteContext *context) {
        written.WriteContents(context->GetStream(), kCopy);
    });
    // Every cut ends in an error, never a crash or a hang.
    for (size_t cut = 8; cut + 8 < bytes.size(); cut += 8) {
        LcOwMaterialDict read;
        const int error = model.Read(bytes.substr(0, cut), kCopy, [&](LcOpElementReadContext *context) {
            read.ReadContents(context->GetStream(), kCopy);
        });
        EXPECT_NE(error, 0) << cut;
    }
    // A count of a million with one record behind it: room for at most
    // the cap, one material, then the end of the data.
    const std::string inflated = model.Write(72, kCopy, [&](LcOpElementWriteContext *context) {
        LcUWriteStream *out = context->GetStream();
        out->WriteInt32(1000000);
        written.GetMaterial(1)->WriteContents(out, kCopy, LcOwSerialize::eHINT_SINGLE);
    });
    LcOwMaterialDict read;
    EXPECT_EQ(
        model.Read(inflated, kCopy,
                   [&](LcOpElementReadContext *context) { read.ReadContents(context->GetStream(), kCopy); }),
        LcUStream::eEND_OF_DATA);
    EXPECT_EQ(read.GetNumMaterials(), 1);
}

TEST(LcOwMaterialDictTest, UniqueNamesCountOnAndTakeTheQualifierFirst)
{
    LcOwMaterialDict dict;
    struct Case
    {
        const char *name, *qualifier;
        int changed;
        const char *result;
        bool add;
    } cases[] = {
        {"Lamp", nullptr, 0, "Lamp", false},
        {"Brick", "source", 0, "Brick", true},
        {"Brick", "source", 1, "Brick (source)", true},
        {"Brick", "source", 1, "Brick (source) (1)", true},
        {"Brick", nullptr, 1, "Brick (1)", true},
        {"Brick (1)", nullptr, 1, "Brick (2)", false},
        // An empty name is free until taken; taken, it counts on as "???".
        {"", nullptr, 0, "", true},
        {"", nullptr, 1, "??? (1)", true},
        {"", nullptr, 1, "??? (2)", false},
    };
    for (const Case &c : cases) {
        LcUWideStringBuffer result;
        const std::u16string qualifier = c.qualifier ? U16(c.qualifier) : std::u16string();
        EXPECT_EQ(dict.MakeUniqueName(&result, W(U16(c.name)), c.qualifier ? W(qualifier) : nullptr),
                  c.changed)
            << c.name;
        EXPECT_EQ(Utf8(result.GetString()), c.result) << c.name;
        if (c.add)
            Add(&dict, c.result, LcOwSerialize::eENTITY_USER);
    }
}

TEST(LcOwMaterialDictTest, AppendingRenamesDifferentMaterialsAndFoldsEqualOnes)
{
    const std::string answer = RunWithModule([] {
        MaterialTestModel model;
        LcOwMaterialDict ours;
        Add(&ours, "Brick", LcOwSerialize::eENTITY_USER, Plain(1, 0, 0));
        std::string text;
        // A different Brick on a, an equal one on every instance of b, a new
        // Slate on c; then another different Brick.
        LcOwMaterialDict theirs;
        theirs.AddMaterialMapping(model.Link(model.m_a),
                                  Add(&theirs, "Brick", LcOwSerialize::eENTITY_USER, Plain(0, 0, 1)));
        LcOwMaterialDict equal;
        equal.AddMaterialMapping(static_cast<const LcOaNode *>(model.m_b),
                                 Add(&equal, "Brick", LcOwSerialize::eENTITY_USER, Plain(1, 0, 0)));
        equal.AddMaterialMapping(model.Link(model.m_c), Add(&equal, "Slate", LcOwSerialize::eENTITY_USER));
        LcOwMaterialDict third;
        Add(&third, "Brick", LcOwSerialize::eENTITY_USER, Plain(0, 1, 0));
        for (LcOwMaterialDict *other : {&theirs, &equal, &third}) {
            ours.AppendContents(other, W(U16("source")));
            text += Show(ours, model) + " [" + std::to_string(other->GetNumMaterials()) +
                    std::to_string(other->GetNumMappings()) + "]; ";
        }
        return text;
    });
    EXPECT_EQ(answer,
              "Brick/0 Brick (source)/0 | a>Brick (source) [00]; "
              "Brick/0 Brick (source)/0 Slate/0 | a>Brick (source) b*>Brick c>Slate [00]; "
              "Brick/0 Brick (source)/0 Slate/0 Brick (source) (1)/0 | a>Brick (source) b*>Brick c>Slate "
              "[00]; ");
}

TEST(LcOwMaterialDictTest, AnOverlayCoveringEveryAssignmentOfASceneMaterialRemovesIt)
{
    MaterialTestModel model;
    struct Case
    {
        bool coverB;
        const char *expected;
    } cases[] = {{true, "Wood/0 | a>Wood b*>Wood"}, {false, "Slate/1 Wood/0 | a>Wood b*>Slate"}};
    for (const Case &c : cases) {
        LcOwMaterialDict scene;
        LcOwMaterial *slate = Add(&scene, "Slate", LcOwSerialize::eENTITY_SCENE);
        Add(&scene, "Unused", LcOwSerialize::eENTITY_SCENE);
        scene.AddMaterialMapping(model.Link(model.m_a), slate);
        scene.AddMaterialMapping(static_cast<const LcOaNode *>(model.m_b), slate);
        scene.RemoveMaterial(scene.GetMaterial(W(U16("Unused"))));
        EXPECT_EQ(scene.RemoveOverlayContents(), 1);
        LcOwMaterialDict overlay;
        LcOwMaterial *wood = Add(&overlay, "Wood", LcOwSerialize::eENTITY_USER);
        overlay.AddMaterialMapping(model.Link(model.m_a), wood);
        if (c.coverB)
            overlay.AddMaterialMapping(static_cast<const LcOaNode *>(model.m_b), wood);
        scene.OverlayContents(&overlay, W(U16("review")));
        EXPECT_EQ(Show(scene, model), c.expected);
        EXPECT_EQ(overlay.GetNumMaterials() + overlay.GetNumMappings(), 0);
        EXPECT_EQ(scene.RemoveOverlayContents(), 0) << "the review's own material would be lost";
        scene.PostWriteSceneOk();
        EXPECT_EQ(scene.RemoveOverlayContents(), 1);
    }
}

TEST(LcOwMaterialDictTest, AssignmentsAreFoundFromTheLinkUpAndFollowTheirMaterial)
{
    MaterialTestModel model;
    LcOwMaterialDict dict;
    LcOwMaterial *brick = Add(&dict, "Brick", LcOwSerialize::eENTITY_USER);
    LcOwMaterial *slate = Add(&dict, "Slate", LcOwSerialize::eENTITY_USER);
    dict.AddMaterialMapping(static_cast<const LcOaNode *>(model.m_a), brick);
    dict.AddMaterialMapping(model.Link(model.m_b), slate);
    dict.AddMaterialMapping(model.Link(model.m_b), brick);
    EXPECT_EQ(dict.GetNumMappings(), 2) << "a second assignment replaces the first";
    EXPECT_EQ(dict.FindMaterial(model.Link(model.m_a)), brick) << "the node's assignment";
    EXPECT_EQ(dict.FindMaterial(model.Link(model.m_c)), nullptr);
    EXPECT_EQ(dict.MaterialIsMapped(slate), 0);
    dict.SwitchMappingsBetweenMaterials(brick, slate);
    EXPECT_EQ(Show(dict, model), "Brick/0 Slate/0 | a*>Slate b>Slate");
    EXPECT_EQ(dict.EstimateWriteSize(), 2 * 36 + 2 * 8);
    dict.RemoveMaterial(slate);
    EXPECT_EQ(Show(dict, model), "Brick/0 |");
    EXPECT_EQ(dict.RemoveMaterialMapping(model.Link(model.m_b)), 0);
}

TEST(LcOwMaterialDictTest, MaterialsAreFoundByKitNameAndAddedOnlyWhenNew)
{
    const std::string answer = RunWithModule([] {
        MaterialTestModel model;
        LcOwMaterialDict dict;
        std::string text;
        // Described materials get their kit entities when looked up by kit
        // name.
        LcOwMaterial *brick = Add(&dict, "Brick", LcOwSerialize::eENTITY_USER);
        text += std::string(brick->IsEntityRep() ? "entity " : "described ");
        const bool found = dict.FindMaterialHandle("Brick") == brick;
        text +=
            std::string(found ? "found " : "missed ") + (brick->IsEntityRep() ? "entity; " : "described; ");
        text += std::string(dict.FindMaterialHandle("Slate") ? "found; " : "none; ");
        // A description equal to Brick's is Brick; another one is new under
        // a qualified name.
        text += std::string(
            dict.AddTKMaterialNonLossy(W(U16("Brick")), Plain(1, 0, 0), W(U16("model"))) == brick ? "same "
                                                                                                  : "new ");
        LcOwMaterial *other = dict.AddTKMaterialNonLossy(W(U16("Brick")), Plain(0, 1, 0), W(U16("model")));
        text += Utf8(other->GetWideName()) + "/" + std::to_string(other->GetType()) + "; ";
        // An entity of a name we have adds nothing; of a new name, a copy.
        LtEntity slate = LiEntityCreateMaterial("Slate", nullptr);
        text += std::string(dict.AddEntity(slate, "Brick") == brick ? "kept " : "added ");
        LcOwMaterial *added = dict.AddEntity(slate);
        char *kitName = dict.GetMaterialName(added);
        text += Utf8(added->GetWideName()) + "=" + (kitName ? kitName : "?") + " " +
                (added->GetEntity() != slate ? "copy" : "shared") + "; ";
        if (kitName)
            LiGStringDestroy(kitName);
        // Replacing: the old name's material takes the entity and the new
        // name, unless that name was taken.
        text += std::to_string(dict.ReplaceMaterial("Oak", "Pine", slate)) + " ";
        const int renamed = dict.ReplaceMaterial("Slate", "Pine", slate);
        text += std::to_string(renamed) + " " + Utf8(added->GetWideName()) + " ";
        // Brick's name is taken: the material keeps the entity's own.
        const int kept = dict.ReplaceMaterial("Pine", "Brick", slate);
        text += std::to_string(kept) + " " + Utf8(added->GetWideName());
        LiEntityDestroy(slate);
        dict.AddMaterialMapping(model.Link(model.m_a), added);
        kitName = dict.GetMaterialName(model.Link(model.m_a));
        text += std::string("; a ") + (kitName ? kitName : "?");
        if (kitName)
            LiGStringDestroy(kitName);
        return text;
    });
    EXPECT_EQ(answer, "described found entity; none; same Brick (model)/1; kept Slate=Slate copy; 0 1 Pine 1 "
                      "Slate; a Slate");
}

TEST(LcOwMaterialDictTest, MaterialListsAppendUnderUniqueNamesAndMergeByName)
{
    const std::string answer = RunWithModule([] {
        MaterialTestModel model;
        std::string text;
        // An older list (read version 53) holds its entities with the hints
        // its writer used: alone first, then as first of a sequence.
        LcOwMaterialDict source;
        for (const char *name : {"Brick", "Slate", "Oak"})
            Add(&source, name, LcOwSerialize::eENTITY_USER)->RequireEntity();
        // Our own writer's list, read back by merging at the version it was
        // written at: names we have take the entity, others are added. It
        // is read before the older list below, whose last entity leaves the
        // kit's object sequence open.
        const std::string ours =
            WriteStreamBytes(72, [&](LcUWriteStream *out) { source.WriteMaterialList(out); });
        LcOwMaterialDict merged;
        Add(&merged, "Slate", LcOwSerialize::eENTITY_USER)->RequireEntity();
        const int mergedError =
            ReadStreamBytes(ours, 72, [&](LcUReadStream *in) { merged.ReadMergeMaterialList(in); });
        const std::string mergedText = Show(merged, model) + " " + std::to_string(mergedError) + "; ";
        const std::string old = WriteStreamBytes(53, [&](LcUWriteStream *out) {
            out->WriteInt32(1);
            out->WriteInt32(3);
            for (int i = 0; i < 3; ++i)
                LcOwUtil::WriteEntity(out, source.GetMaterial(i)->GetEntity(),
                                      i == 0 ? LcOwSerialize::eHINT_SINGLE : LcOwSerialize::eHINT_FIRST);
        });
        LcOwMaterialDict library;
        Add(&library, "Brick", LcOwSerialize::eENTITY_USER)->RequireEntity();
        int error = ReadStreamBytes(
            old, 53, [&](LcUReadStream *in) { library.ReadAppendMaterialList(in, W(U16("library"))); });
        text += Show(library, model) + " " + std::to_string(error) + "; ";
        text += mergedText;
        // Another form number is not read at all.
        const std::string other = WriteStreamBytes(53, [](LcUWriteStream *out) {
            out->WriteInt32(2);
            out->WriteInt32(5);
        });
        LcOwMaterialDict none;
        ReadStreamBytes(other, 53, [&](LcUReadStream *in) { none.ReadMergeMaterialList(in); });
        text += std::to_string(none.GetNumMaterials()) + "; ";
        // A count of a million before bytes the kit cannot read: the list
        // ends at the first, failed.
        const std::string garbage = WriteStreamBytes(72, [](LcUWriteStream *out) {
            out->WriteInt32(1);
            out->WriteInt32(1000000);
            for (int i = 0; i < 64; ++i)
                out->WriteNat8((unsigned char)(0x3C + i));
        });
        for (int version : {53, 72}) {
            LcOwMaterialDict broken;
            error = ReadStreamBytes(garbage, version,
                                    [&](LcUReadStream *in) { broken.ReadMergeMaterialList(in); });
            text += std::to_string(broken.GetNumMaterials()) + " " + std::to_string(error) + " ";
        }
        return text;
    });
    EXPECT_EQ(answer,
              "Brick/0 Brick (library)/0 Slate/0 Oak/0 | 0; Slate/0 Brick/0 Oak/0 | 0; 0; 0 16 0 16 ");
}

} // namespace

// Look-ups by name go through an index the materials keep current: every
// way a name changes, a material leaves, or lists trade materials must be
// seen by the next look-up.
TEST(LcOwMaterialDictTest, LookUpsByNameFollowEveryRenameRemovalAndMove)
{
    const std::string answer = RunWithModule([] {
        LcOwMaterialDict dict;
        std::string text;
        const auto has = [&text](const LcOwMaterialDict &d, const char *name) {
            const LcOwMaterial *byKit = d.FindMaterialHandle(name);
            const LcOwMaterial *byWide = d.GetMaterial(W(U16(name)));
            text += std::string(name) + (byKit ? "+" : "-") + (byKit == byWide ? "" : "!") + " ";
        };
        LcOwMaterial *brick = Add(&dict, "Brick", LcOwSerialize::eENTITY_USER);
        LcOwMaterial *slate = Add(&dict, "Slate", LcOwSerialize::eENTITY_USER);
        brick->SetWideName(W(U16("Clay")));
        has(dict, "Brick");
        has(dict, "Clay");
        slate->RequireEntity();
        slate->SetName("Stone");
        has(dict, "Slate");
        has(dict, "Stone");
        LtEntity oak = LiEntityCreateMaterial("Oak", nullptr);
        slate->SetEntity(oak);
        LiEntityDestroy(oak);
        has(dict, "Stone");
        has(dict, "Oak");
        text += "| ";
        // The kit entity renamed behind the list's back is not found under
        // its old name.
        const LtData renamed = RlDataText("Elm");
        LiEntitySetVariable(slate->GetEntity(), 0x8001, &renamed);
        has(dict, "Oak");
        text += "| ";
        dict.RemoveMaterial(brick);
        has(dict, "Clay");
        // Two of one name (as a read list may hold): the first is found, and
        // the second once the first is gone.
        LcOwMaterialDict other;
        LcOwMaterial *first = Add(&other, "Twin", LcOwSerialize::eENTITY_USER);
        LcOwMaterial *second = Add(&other, "Pine", LcOwSerialize::eENTITY_USER);
        second->SetWideName(W(U16("Twin")));
        text += std::string(other.GetMaterial(W(U16("Twin"))) == first ? "first " : "second ");
        text += std::to_string(other.GetMaterialIndex(W(U16("Twin")))) + " ";
        other.RemoveMaterial(first);
        text += std::string(other.GetMaterial(W(U16("Twin"))) == second ? "second " : "none ");
        text += std::to_string(other.GetMaterialIndex(W(U16("Twin")))) + " | ";
        // Swapped and appended lists answer for the materials they now hold.
        dict.Swap(other);
        has(dict, "Twin");
        has(other, "Twin");
        other.AppendContents(&dict, W(U16("model")));
        has(dict, "Twin");
        has(other, "Twin");
        text += std::to_string(other.GetNumMaterials());
        return text;
    });
    EXPECT_EQ(answer, "Brick- Clay+ Slate- Stone+ Stone- Oak+ | Oak-! | Clay- first 0 second 0 | Twin+ Twin- "
                      "Twin- Twin+ 2");
}
