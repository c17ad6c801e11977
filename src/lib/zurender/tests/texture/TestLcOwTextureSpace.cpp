// Texture spaces of geometry nodes: projections fitted to real geometry
// nodes (against boxes whose axes and sizes are known exactly), the rules
// of setting a mapping without a shader, the dictionary's records by
// document version and write action read back through its readers, the
// older path-map form, damaged records, and merging.
#include "KitTestRun.h"
#include "texture/TextureTestScene.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"

#include "action/LcOpModelAction.h"
#include "element/LcOpElementWriteContext.h"
#include "pathset/LcOaObjectProtocol.h"
#include "pathset/LcOaPathMap.h"
#include "texture/LcOwProjectionFit.h"
#include "texture/LcOwTextureSpace.h"
#include "texture/LcOwTextureSpaceDict.h"
#include "util/LcOwUtil.h"
#include "vector/LcLUnitVec3f.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string>

namespace
{

using namespace texturetest;
using Action = LcOpElementRWContext::Action;
constexpr Action kOldest = LcOpElementRWContext::eACTION_NONE, kUndo = LcOpElementRWContext::eACTION_DO,
                 kPublished = LcOpElementRWContext::eACTION_TKD, kFileSet = LcOpElementRWContext::eACTION_TKF,
                 kCopy = LcOpElementRWContext::eACTION_COPY;
constexpr double kPi = std::numbers::pi;
constexpr int kMarker = 0x5A5A5A5A;

std::string Text(const LcLVec3f &v)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.9g, %.9g, %.9g)", v[0] + 0.0, v[1] + 0.0, v[2] + 0.0);
    return text;
}

// The shader's type name and, for each argument, its value as text.
std::string Arguments(_LtShader *shader, std::initializer_list<const char *> names)
{
    if (!shader)
        return "no shader";
    const char *type = nullptr;
    LiShaderEnquire(shader, nullptr, &type, nullptr, nullptr);
    std::string text = type ? type : "?";
    for (const char *name : names) {
        LtData value{};
        if (LiShaderGetArg(shader, name, &value) != 0) {
            text += std::string(" ") + name + "=missing";
            continue;
        }
        char number[64];
        if (value.type == LtTypeFloat || value.type == LtTypeDouble) {
            std::snprintf(number, sizeof number, "%.8g", value.value.d);
            text += std::string(" ") + name + "=" + number;
        } else {
            text += std::string(" ") + name + "=" +
                    Text(LcLVec3f(value.value.v[0], value.value.v[1], value.value.v[2]));
        }
    }
    return text;
}

LcLVec3f Argument(_LtShader *shader, const char *name)
{
    LtData value{};
    LiShaderGetArg(shader, name, &value);
    return LcLVec3f(value.value.v[0], value.value.v[1], value.value.v[2]);
}

// 1 when a and b are parallel unit vectors (either sense) within tolerance.
bool Parallel(const LcLVec3f &a, const LcLVec3f &b, double tolerance)
{
    return std::fabs(std::fabs(a.Dot(b)) - 1.0) <= tolerance && a.Cross(b).Length() <= tolerance;
}

// A rotation whose entries are thirds: corners of a box whose half sizes
// are multiples of three land on binary fractions, which the geometry's
// single-precision vertices hold exactly, so the fit can be held to the
// rotation within 1e-9. Its rows are orthonormal and its determinant 1.
const LcLMatrix3f kThirds(2.0 / 3, -1.0 / 3, 2.0 / 3, 2.0 / 3, 2.0 / 3, -1.0 / 3, -1.0 / 3, 2.0 / 3, 2.0 / 3);

TEST(LcOwTextureSpaceTest, ProjectionsFitTheNodesBoxes)
{
    const std::string answer = RunWithModule([] {
        Scene scene;
        LcOaExGeometry *cube = scene.Add(BoxCorners(LcLPos3f(0, 0, 0), LcLVec3f(1, 1, 1), Identity()));
        LcOaExGeometry *slab = scene.Add(BoxCorners(LcLPos3f(1, 2, 3), LcLVec3f(2, 1, 0.05), Identity()));
        if (scene.Update() != 1)
            return std::string("no update");
        LcOwTextureSpaceDict dict;
        std::string text;
        // A cube of side 2 about the origin: f 1.
        text += std::to_string(dict.AddMapping(nullptr, cube, 3, 0)) + " ";
        LcOwTextureSpace *sphere = dict.Find(cube);
        text += std::to_string(sphere ? sphere->GetMapping() : -1) + " " +
                Arguments(sphere ? sphere->GetTextureSpace() : nullptr,
                          {"centre point", "axis direction", "latitude scale", "longitude scale", "origin"}) +
                "; ";
        // A slab 4 by 2 by 0.1 lying along the axes: the plane's normal is
        // z, its origin the centre; the cylinder runs along x from the
        // minimum corner, its radius the mean of 1 and 0.05.
        _LtShader *plane = LcOwProjectionFit::MakeShader(slab, 1);
        text += Arguments(plane, {"normal vector", "up", "origin"}) + "; ";
        if (plane)
            LiShaderDestroy(plane);
        text += std::to_string(dict.AddMapping(nullptr, slab, 2, 0)) + " ";
        text += Arguments(dict.Find(slab) ? dict.Find(slab)->GetTextureSpace() : nullptr,
                          {"centre point", "origin", "axis direction", "scale around axis"}) +
                "; ";
        return text;
    });
    char expected[1024];
    std::snprintf(expected, sizeof expected,
                  "1 3 spherical centre point=(0, 0, 0) axis direction=(0, 0, 1) latitude scale=%.8g "
                  "longitude scale=%.8g origin=(0, 1, 0); "
                  "arbitrary plane normal vector=(0, 0, 1) up=(0, 1, 0) origin=(1, 2, 3); "
                  "1 cylindrical centre point=(1, 2, 3) origin=(-1, 1, 2.95) axis direction=(1, 0, 0) "
                  "scale around axis=%.8g; ",
                  1 / (2 * kPi), 1 / kPi, 1 / (1.05 * kPi));
    EXPECT_EQ(answer, expected);
}

TEST(LcOwTextureSpaceTest, ARotatedBoxFitsItsRotation)
{
    const std::string answer = RunWithModule([] {
        Scene scene;
        // Sizes 12, 6 and 3 along the rotation's rows, about (10, -4, 2.5).
        const LcLPos3f centre(10, -4, 2.5);
        LcOaExGeometry *box = scene.Add(BoxCorners(centre, LcLVec3f(6, 3, 1.5), kThirds));
        if (scene.Update() != 1)
            return std::string("no update");
        std::string text;
        LcLBox3f bounds;
        LcLMatrix3f orientation;
        if (!LcOwProjectionFit::OrientedBox(box, &bounds, &orientation))
            return std::string("no box");
        // Each axis of the fit is one of the rotation's rows, the box's
        // size along it the size along that row.
        const double sizes[3] = {12, 6, 3};
        for (int k = 0; k < 3; ++k) {
            const LcLVec3f axis(orientation[k][0], orientation[k][1], orientation[k][2]);
            int row = -1;
            for (int r = 0; r < 3; ++r)
                if (Parallel(axis, LcLVec3f(kThirds[r][0], kThirds[r][1], kThirds[r][2]), 1e-9))
                    row = r;
            const double size = bounds.GetSize()[k];
            text +=
                "axis " + std::to_string(k) + ": row " + std::to_string(row) +
                (row >= 0 && std::fabs(size - sizes[row]) <= 1e-9 ? " size ok; "
                                                                  : " size " + std::to_string(size) + "; ");
        }
        // The plane's normal is the thinnest row, its origin the centre; the
        // cylinder's axis the longest row, its origin a corner of the box.
        _LtShader *plane = LcOwProjectionFit::MakeShader(box, 1);
        if (!plane)
            return text + "no plane";
        const LcLVec3f normal = Argument(plane, "normal vector"), up = Argument(plane, "up");
        text +=
            std::string("normal ") +
            (Parallel(normal, LcLVec3f(-1.0 / 3, 2.0 / 3, 2.0 / 3), 1e-9) ? "ok" : Text(normal)) + ", up " +
            (std::fabs(up.Length() - 1) <= 1e-12 && std::fabs(up.Dot(normal)) <= 1e-12 ? "ok" : Text(up)) +
            ", origin " +
            (Argument(plane, "origin").Equals(centre.Vec(), 1e-9) ? "ok" : Text(Argument(plane, "origin"))) +
            "; ";
        LiShaderDestroy(plane);
        LcOwTextureSpaceDict dict;
        dict.AddMapping(nullptr, box, 2, 0);
        _LtShader *cylinder = dict.Find(box)->GetTextureSpace();
        const LcLVec3f axis = Argument(cylinder, "axis direction");
        const LcLVec3f corner = Argument(cylinder, "origin") - centre.Vec();
        LcLVec3f local = corner * kThirds.Transpose();
        const bool atCorner = std::fabs(std::fabs(local[0]) - 6) <= 1e-9 &&
                              std::fabs(std::fabs(local[1]) - 3) <= 1e-9 &&
                              std::fabs(std::fabs(local[2]) - 1.5) <= 1e-9;
        text += std::string("axis ") +
                (Parallel(axis, LcLVec3f(2.0 / 3, -1.0 / 3, 2.0 / 3), 1e-9) ? "ok" : Text(axis)) +
                ", centre " + (Argument(cylinder, "centre point").Equals(centre.Vec(), 1e-9) ? "ok" : "off") +
                ", origin " + (atCorner ? "at a corner" : Text(local));
        return text;
    });
    EXPECT_EQ(answer, "axis 0: row 0 size ok; axis 1: row 1 size ok; axis 2: row 2 size ok; "
                      "normal ok, up ok, origin ok; axis ok, centre ok, origin at a corner");
}

TEST(LcOwTextureSpaceTest, MappingsWithoutAShaderFollowTheNodesDefaults)
{
    // Each case starts from what the node has: nothing, a texture space
    // of the model (type 1, a cylinder) or one of the review (type 0, a
    // cylinder); "coords" says the node has texture coordinates.
    struct Case
    {
        const char *before;
        bool coords;
        int mapping;
        bool entity;
        const char *expected;
    } cases[] = {
        {"none", false, 0, false, "1 none"},
        {"none", true, 0, false, "1 0/0 no shader"},
        {"model", false, 0, false, "1 0/0 no shader"},
        {"review", false, 0, false, "1 none"},
        {"none", true, 5, false, "1 none"},
        {"model", false, 5, false, "1 5/0 no shader"},
        {"review", true, 5, false, "1 none"},
        // Fold needs a shader; with one any mapping takes it.
        {"review", false, 4, false, "0 2/0 shader"},
        {"none", false, 4, true, "1 4/0 shader"},
        {"model", false, 0, true, "1 0/0 shader"},
        // Outside the six mappings, and a projection with nothing to fit.
        {"review", false, 6, false, "0 2/0 shader"},
        {"review", false, -1, true, "0 2/0 shader"},
        {"empty", false, 1, false, "0 none"},
        {"empty", false, 2, false, "0 none"},
        {"empty", false, 3, false, "0 none"},
    };
    std::string expected;
    for (const Case &c : cases)
        expected += std::string(c.before) + (c.coords ? "+coords" : "") + " " + std::to_string(c.mapping) +
                    (c.entity ? "+entity" : "") + ": " + c.expected + "; ";
    const std::string answer = RunWithModule([&] {
        Scene scene;
        LcOaExGeometry *cube = scene.Add(BoxCorners(LcLPos3f(0, 0, 0), LcLVec3f(1, 1, 1), Identity()));
        LcOaExGeometry *empty = scene.AddEmpty();
        if (scene.Update() != 1)
            return std::string("no update");
        // A cylinder fitted once, to give the cases their shader.
        LcOwTextureSpaceDict fitted;
        fitted.AddMapping(nullptr, cube, 2, 0);
        _LtEntity *cylinder = fitted.Find(cube)->GetEntity();
        std::string text;
        for (const Case &c : cases) {
            LcOwTextureSpaceDict dict;
            const std::string before = c.before;
            LcOaExGeometry *node = before == "empty" ? empty : cube;
            if (before == "model" || before == "review")
                dict.Enter(node)->SetValue(LcOaVistrelTextureSpace::eMAPPING_2, cylinder);
            if (before == "model")
                dict.Find(node)->SetType(LcOwSerialize::eENTITY_SCENE);
            const int done = dict.AddMapping(c.entity ? cylinder : nullptr, node, c.mapping, c.coords);
            LcOwTextureSpace *after = dict.Find(node);
            text += before + (c.coords ? "+coords" : "") + " " + std::to_string(c.mapping) +
                    (c.entity ? "+entity" : "") + ": " + std::to_string(done) + " ";
            if (!after)
                text += "none; ";
            else
                text += std::to_string(after->GetMapping()) + "/" + std::to_string(after->GetType()) +
                        (after->GetTextureSpace() ? " shader; " : " no shader; ");
        }
        return text;
    });
    EXPECT_EQ(answer, expected);
}

// What a dictionary holds, node by node in the order given: mapping/type
// and whether a kit shader came with it, "-" for no entry.
std::string Contents(LcOwTextureSpaceDict &dict, std::initializer_list<const LcOaExGeometry *> nodes)
{
    std::string text;
    for (const LcOaExGeometry *node : nodes) {
        LcOwTextureSpace *ts = dict.Find(node);
        text += ts ? std::to_string(ts->GetMapping()) + "/" + std::to_string(ts->GetType()) +
                         (ts->GetTextureSpace() ? "s" : "")
                   : std::string("-");
        text += " ";
    }
    return text + std::to_string(dict.Size());
}

// A sphere of the review on a, a cylinder of the model on b, a box
// override on c.
struct Three
{
    Three()
    {
        a = scene.Add(BoxCorners(LcLPos3f(0, 0, 0), LcLVec3f(1, 1, 1), Identity()));
        b = scene.Add(BoxCorners(LcLPos3f(5, 0, 0), LcLVec3f(2, 1, 0.5), Identity()));
        c = scene.Add(BoxCorners(LcLPos3f(0, 5, 0), LcLVec3f(1, 2, 3), Identity()));
        updated = scene.Update() == 1;
        dict.AddMapping(nullptr, a, 3, 0);
        dict.AddMapping(nullptr, b, 2, 0);
        dict.Find(b)->SetType(LcOwSerialize::eENTITY_SCENE);
        dict.AddMapping(nullptr, c, 0, 1);
    }
    Scene scene;
    LcOaExGeometry *a, *b, *c;
    bool updated = false;
    LcOwTextureSpaceDict dict;
};

TEST(LcOwTextureSpaceTest, RecordsFollowTheDocumentVersionAndTheWriteAction)
{
    struct Case
    {
        int version;
        Action write, read;
        const char *expected;
    } cases[] = {
        // From 67 a file set leaves out the model's texture spaces.
        {72, kFileSet, kFileSet, "3/0s - 0/0 2"},
        {67, kFileSet, kFileSet, "3/0s - 0/0 2"},
        // Before 67 no type is stored: every one is written, read as the
        // reader's action implies.
        {66, kFileSet, kFileSet, "3/0s 2/0s 0/0 3"},
        {66, kPublished, kPublished, "3/1s 2/1s 0/0 3"},
        // A published document writes them all as the model's; copies and
        // undo records keep the types.
        {72, kPublished, kPublished, "3/1s 2/1s 0/0 3"},
        {72, kCopy, kCopy, "3/0s 2/1s 0/0 3"},
        {72, kUndo, kUndo, "3/0s 2/1s 0/0 3"},
    };
    std::string expected;
    for (const Case &c : cases)
        expected += std::to_string(c.version) + "/" + std::to_string(c.write) + std::to_string(c.read) +
                    ": " + c.expected + " 0; ";
    const std::string answer = RunWithModule([&] {
        Three three;
        if (!three.updated)
            return std::string("no update");
        std::string text;
        for (const Case &c : cases) {
            const std::string bytes =
                WriteDocument(c.version, three.scene.m_partition, [&](LcUWriteStream *out) {
                    three.dict.WriteContents(out, c.write);
                    out->WriteInt32(kMarker);
                });
            LcOwTextureSpaceDict back;
            // Whatever was there before the read goes.
            back.Enter(three.b);
            int marker = 0;
            const int error = ReadDocument(bytes, three.scene.m_partition, [&](LcUReadStream *in) {
                back.ReadContents(in, c.read);
                marker = in->ReadInt32();
            });
            text += std::to_string(c.version) + "/" + std::to_string(c.write) + std::to_string(c.read) +
                    ": " + Contents(back, {three.a, three.b, three.c}) +
                    (marker == kMarker ? " " : " misread ") + std::to_string(error) + "; ";
        }
        return text;
    });
    EXPECT_EQ(answer, expected);
}

TEST(LcOwTextureSpaceTest, ThePrewritePassChoosesThePartialFormForNewerFileSets)
{
    LcOwTextureSpaceDict dict;
    struct Case
    {
        Action action;
        int version;
        int partial;
    } cases[] = {
        {kFileSet, 72, 1}, {kFileSet, 67, 1}, {kFileSet, 66, 0}, {kPublished, 72, 0}, {kCopy, 72, 0}};
    for (const Case &c : cases) {
        LcUStreamBuffer buffer;
        LcUWriteStream stream(&buffer);
        stream.SetFormatVersion(c.version);
        LcOpElementWriteContext context(&stream, c.action, nullptr, nullptr, nullptr);
        LcOaPathLinkMap map;
        LcOpModelAction prewrite(&map, &context, nullptr);
        dict.UpdateModel(&prewrite);
        EXPECT_EQ(dict.GetDict().GetObjectProtocol()->IsPartialWrite(), c.partial)
            << c.action << " at " << c.version;
        // Any other pass clears it.
        LcOpModelAction validate(LcLTransform3f(), 0);
        dict.UpdateModel(&validate);
        EXPECT_EQ(dict.GetDict().GetObjectProtocol()->IsPartialWrite(), 0);
    }
}

TEST(LcOwTextureSpaceTest, DamagedRecordsFailTheStream)
{
    const std::string answer = RunWithModule([] {
        Three three;
        if (!three.updated)
            return std::string("no update");
        LcOaPartition *partition = three.scene.m_partition;
        std::string text;
        // A mapping outside the six, in the record and in the older form.
        for (unsigned mapping : {6u, 0xFFFFFFFFu}) {
            const std::string bytes = WriteDocument(72, partition, [&](LcUWriteStream *out) {
                out->WriteInt32(0);
                out->WriteInt32(1);
                LcOaBase::GetBaseStreamContext(out)->GetPathLinkMap()->WriteNode(out, three.a);
                out->WriteEnum(mapping);
            });
            LcOwTextureSpaceDict back;
            const int error =
                ReadDocument(bytes, partition, [&](LcUReadStream *in) { back.ReadContents(in, kCopy); });
            text += "mapping " + std::to_string(mapping) + ": " + std::to_string(error) + " " +
                    std::to_string(back.Size()) + "; ";
        }
        // A plane whose record says a kit entity follows, but what follows
        // is none.
        {
            const std::string bytes = WriteDocument(72, partition, [&](LcUWriteStream *out) {
                out->WriteInt32(0);
                out->WriteInt32(1);
                LcOaBase::GetBaseStreamContext(out)->GetPathLinkMap()->WriteNode(out, three.a);
                out->WriteEnum(1);
                out->WriteEnum(LcOwSerialize::eENTITY_USER);
                out->WriteBoolean(1);
                for (int i = 0; i < 8; ++i)
                    out->WriteInt32(0);
            });
            LcOwTextureSpaceDict back;
            const int error =
                ReadDocument(bytes, partition, [&](LcUReadStream *in) { back.ReadContents(in, kCopy); });
            text += "no entity: " + std::to_string(error) + " " + std::to_string(back.Size()) + "; ";
        }
        // An entry on the group, which is no geometry node, is dropped.
        {
            const std::string bytes = WriteDocument(72, partition, [&](LcUWriteStream *out) {
                out->WriteInt32(0);
                out->WriteInt32(1);
                LcOaBase::GetBaseStreamContext(out)->GetPathLinkMap()->WriteNode(out, three.scene.m_group);
                out->WriteEnum(0);
            });
            LcOwTextureSpaceDict back;
            const int error =
                ReadDocument(bytes, partition, [&](LcUReadStream *in) { back.ReadContents(in, kCopy); });
            text += "group: " + std::to_string(error) + " " + std::to_string(back.Size()) + "; ";
        }
        // The older form knows form 1 only.
        for (unsigned form : {0u, 2u}) {
            const std::string bytes = WriteDocument(38, partition, [&](LcUWriteStream *out) {
                out->WriteEnum(form);
                out->WriteInt32(0);
            });
            LcOwTextureSpaceDict back;
            LcOaPathMap map;
            const int error =
                ReadDocument(bytes, partition, [&](LcUReadStream *in) { back.ReadTK3(in, nullptr, &map); });
            text += "form " + std::to_string(form) + ": " + std::to_string(error) + "; ";
        }
        // Every cut inside a whole record fails the read, by the stream's
        // own error (the end of its data, or alignment padding that is not
        // padding) or by the record's: the record lies between what an
        // empty document shares with it at both ends.
        const std::string whole =
            WriteDocument(72, partition, [&](LcUWriteStream *out) { three.dict.WriteContents(out, kCopy); });
        const std::string empty = WriteDocument(72, partition, [](LcUWriteStream *) {});
        size_t first = 0, tail = 0;
        while (first < empty.size() && empty[first] == whole[first])
            ++first;
        while (tail < empty.size() - first &&
               empty[empty.size() - 1 - tail] == whole[whole.size() - 1 - tail])
            ++tail;
        std::set<int> errors;
        // The body is padded to eight bytes, which a cut may leave out.
        for (size_t cut = first; cut + 7 < whole.size() - tail; ++cut) {
            LcOwTextureSpaceDict back;
            errors.insert(ReadDocument(whole.substr(0, cut), partition,
                                       [&](LcUReadStream *in) { back.ReadContents(in, kCopy); }));
        }
        // Which of the two a cut meets depends on where the padding falls,
        // which the kit's archive header (its table of every tag the
        // started modules register) moves: each cut gives one of them.
        text += "cuts " + std::to_string(whole.size() - tail - first > 40) + ":";
        bool stream = !errors.empty();
        for (int error : errors)
            stream = stream && (error == 15 || error == 18);
        text += stream ? " the stream's" : " other";
        return text;
    });
    EXPECT_EQ(answer, "mapping 6: 16 0; mapping 4294967295: 16 0; no entity: 16 0; group: 0 0; form 0: 16; "
                      "form 2: 16; cuts 1: the stream's");
}

TEST(LcOwTextureSpaceTest, TheOlderFormNamesNodesThroughAPathMap)
{
    const std::string answer = RunWithModule([] {
        Three three;
        if (!three.updated)
            return std::string("no update");
        LcOaPartition *partition = three.scene.m_partition;
        const std::string bytes = WriteDocument(38, partition, [&](LcUWriteStream *out) {
            LcOaPathMap map;
            three.dict.WritePathsToPathMapTK3(&map);
            map.WriteContentsImplicit(out, LcOaBasePath::RedundantBitsForVersion(out));
            three.dict.WriteTK3(out, &map);
            // An entry on the group, which is no geometry node, through a
            // path map of its own.
            LcOaPathMap groupMap;
            groupMap.AddPathsBetween(three.scene.m_group);
            groupMap.WriteContentsImplicit(out, LcOaBasePath::RedundantBitsForVersion(out));
            out->WriteEnum(1);
            out->WriteInt32(1);
            groupMap.WritePathsBetween(out, three.scene.m_group);
            LcOwTextureSpace box;
            box.WriteContents(out, kOldest);
            out->WriteInt32(kMarker);
        });
        LcOwTextureSpaceDict back, group;
        int marker = 0;
        const int error = ReadDocument(bytes, partition, [&](LcUReadStream *in) {
            LcOaPathMap map;
            map.ReadContentsImplicit(partition, in, 0);
            back.ReadTK3(in, nullptr, &map);
            LcOaPathMap groupMap;
            groupMap.ReadContentsImplicit(partition, in, 0);
            group.ReadTK3(in, nullptr, &groupMap);
            marker = in->ReadInt32();
        });
        return Contents(back, {three.a, three.b, three.c}) + " | " + std::to_string(group.Size()) +
               (marker == kMarker ? " " : " misread ") + std::to_string(error);
    });
    EXPECT_EQ(answer, "3/0s 2/0s 0/0 3 | 0 0");
}

TEST(LcOwTextureSpaceTest, MergingCopiesEntriesAndPublishingMakesThemTheModels)
{
    const std::string answer = RunWithModule([] {
        Three three;
        if (!three.updated)
            return std::string("no update");
        std::string text;
        // Ours: a box on b, which theirs replaces; theirs keep their own.
        LcOwTextureSpaceDict ours;
        ours.AddMapping(nullptr, three.b, 0, 1);
        ours.AppendContents(three.dict);
        text += Contents(ours, {three.a, three.b, three.c}) + " | " +
                Contents(three.dict, {three.a, three.b, three.c}) + "; ";
        // The copies are deep: each holds a kit entity of its own.
        text +=
            std::string(ours.Find(three.a)->GetEntity() != three.dict.Find(three.a)->GetEntity() ? "own"
                                                                                                 : "shared") +
            "; ";
        text += std::to_string(ours.RemoveOverlayContents()) +
                std::to_string(LcOwTextureSpaceDict().RemoveOverlayContents()) + "; ";
        ours.PostWriteSceneOk();
        text += Contents(ours, {three.a, three.b, three.c}) + "; ";
        // Swap exchanges the entries; the protocols go with them.
        LcOwTextureSpaceDict other;
        other.Enter(three.c);
        other.Swap(ours);
        text += Contents(ours, {three.a, three.b, three.c}) + " | " +
                Contents(other, {three.a, three.b, three.c}) + "; ";
        // A texture space of the model takes its mapping and description,
        // from which its kit shader is made; the type stays.
        LcOaVistrelTextureSpace model;
        LcOaShader description;
        description.SetName("spherical");
        model.SetValue(LcOaVistrelTextureSpace::eMAPPING_3, description);
        LcOwTextureSpace ts;
        ts.SetType(LcOwSerialize::eENTITY_SCENE);
        ts.SetValue(model);
        text += std::to_string(ts.GetMapping()) + "/" + std::to_string(ts.GetType()) + " " +
                Arguments(ts.GetTextureSpace(), {});
        return text;
    });
    EXPECT_EQ(answer, "3/0s 2/1s 0/0 3 | 3/0s 2/1s 0/0 3; own; 01; 3/1s 2/1s 0/1 3; "
                      "- - 0/0 1 | 3/1s 2/1s 0/1 3; 3/1 spherical");
}

} // namespace
