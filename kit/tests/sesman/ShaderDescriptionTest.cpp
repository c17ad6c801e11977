// Shader descriptions over the real modules and the shader index the kit
// ships: borrowing and owning descriptions, restore points, switching,
// argument entities, the entity actions, and both stored forms with
// damaged streams refused exactly.
#include "TestShaders.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "limemman.h"
#include "ligeom.h"
#include "liitface.h"
#include "liobject.h"
#include "lipoly.h"
#include "lishaddb.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"
#include "si_entry.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_shade.h"
#include "sn_shdes.h"
#include "sn_shidx.h"
#include "sn_store.h"
#include "ss_entry.h"
#include "ss_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Declared by hand because SetUp needs these entries by name; it passes them to LiInstallModule
// with those the headers declare.
LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryObject(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

namespace
{

// Index numbers of the shipped index.
constexpr LtNat32 kPlastic = 41, kMatte = 28, kDiffuse = 43, kAreaProxy = 925, kAreaShader = 926;
// The shader class of both "plastic" and "matte": Plastic() creates with it, and a description
// switched to kMatte still answers it from RlShaderDescGetClass.
constexpr LtNat32 kReflectance = 0x50002;

// One notification as Recorder got it. The LtData are copied by value, so a pointer inside one
// still points at whatever the sender pointed at; the tests here read only the n32 members.
struct Sent
{
    LtNat32 kind, number;
    std::vector<LtData> arguments;
};

// Recorder gets no usable context, so it shares this one list with the tests. The list outlives a
// test: it has to be cleared before any comparison of its whole contents.
std::vector<Sent> &Notes()
{
    static std::vector<Sent> notes;
    return notes;
}

// Installed through a reinterpret_cast to LtFunc, so the compiler does not check this signature
// against the handler the kit calls. A change to the parameter list here still compiles.
int Recorder(void *, LtNat32 kind, LtNat32 number, const char *, LtData *, const LtData *arguments,
             LtNat32 count)
{
    // The kit's diagnostics, told as notification 16, are not what these
    // tests follow.
    if (kind == 0 && number == 16)
        return 0;
    Notes().push_back({kind, number, std::vector<LtData>(arguments, arguments + count)});
    return 0;
}

// Folds each notification into kind * 1000 + number, in order of arrival: kind 1 number 302
// becomes 1302, kind 2 number 113 becomes 2113. The sum is unambiguous while numbers stay below
// 1000.
std::vector<LtNat32> Numbers()
{
    std::vector<LtNat32> out;
    for (const Sent &s : Notes())
        out.push_back(s.kind * 1000 + s.number);
    return out;
}

// Starts the whole kit for each test and takes it down again, so no shader definition or
// description carries over. The count of live descriptions is compared across the test body, which
// makes every test a leak check too.
class ShaderDescriptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This only stores the callable for later; nothing is defined on this line, so it has to
        // come before the system starts.
        TestShadersAtStart() = [] { TestShaderDefineDefaults(); };
        ASSERT_EQ(LiSystemInitialise(), 0u);
        // Modules go in between LiSystemInitialise and LiSystemStart. A failed ASSERT here returns
        // from SetUp, and googletest then skips the test body but still runs TearDown.
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, TestShaderModuleEntry, LiEntryCrypto, LiEntryRLAIO,
              LiEntryObject, LiEntryIOManager, LiEntryDriver, LiEntryDriverJPG, LiEntryPolygons,
              LiEntryGeometry, LiEntryTransforms, LiEntryView, LiEntryVirtualMachine, LiEntryShader,
              LiEntrySuperLiteShaders, LiEntrySessionManager, LiEntryInterfaces})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        // Only bit 2 counts as a failed start. A status such as 0x8000000 has that bit clear and
        // passes.
        ASSERT_EQ(LiSystemStart() & 2, 0u);
        ASSERT_EQ(RlShaderIndexSetFileName(ZURTKIT_SHADER_INDEX), 0u);
        ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
        Notes().clear();
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder)), 0u);
        // Taken last, so descriptions the start itself may have made belong to the baseline and
        // are not reported as left over.
        live_ = RlShaderDescLiveCount();
    }
    // The count is compared while the kit is still up, and with EXPECT, so that a leak does not
    // keep the system from being terminated. The registry test covers a SetUp that failed before
    // there was a system to terminate.
    void TearDown() override
    {
        EXPECT_EQ(RlShaderDescLiveCount(), live_) << "descriptions left";
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // The caller owns the shader until a description created from it takes it over. EXPECT is used
    // because googletest's ASSERT macros return void and cannot stand in a function with a result.
    static LtShader Plastic()
    {
        LtShader s = LiShaderCreate(kReflectance, "plastic");
        EXPECT_NE(s, nullptr);
        return s;
    }
    static double Diffuse(LtShaderDesc d)
    {
        LtData v{};
        EXPECT_EQ(RlShaderDescGetArg(nullptr, d, kDiffuse, 0x170002, 0, &v), 0u);
        return v.value.d;
    }
    // Hands the status back instead of checking it, so that the calling test can stop on a
    // failure. The null first argument stands where a description of an entity passes its owner.
    static LtStatus SetDiffuse(LtShaderDesc d, double x)
    {
        LtData v = RlDataReal(x, LtTypeFloat);
        return RlShaderDescSetArgValue(nullptr, d, kDiffuse, 0, &v);
    }
    LtNat32 live_ = 0;
};

// Ownership is settled at creation. With neither shader nor index the description borrows whatever
// it is given later; with an index it makes and owns a shader; a shader passed to a successful
// create is taken over.
TEST_F(ShaderDescriptions, NeitherShaderNorIndexMakesABorrowingDescription)
{
    LtShaderDesc empty = RlShaderDescCreate(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(RlShaderDescGetShader(empty), nullptr);
    LtShaderDesc owning = RlShaderDescCreate(nullptr, kPlastic);
    ASSERT_NE(owning, nullptr);
    EXPECT_EQ(RlShaderDescGetIndex(owning), kPlastic) << "the shader made from the index entry";
    LtShader shared = Plastic();
    // The refusal leaves the shader with the caller, which is why it can go to the empty
    // description on the next line.
    EXPECT_EQ(RlShaderDescSetShader(owning, shared), 0x20000012u);
    ASSERT_EQ(RlShaderDescSetShader(empty, shared), 0u);
    // The description was created with index 0, so this number was found from the shader alone.
    EXPECT_EQ(RlShaderDescGetIndex(empty), kPlastic);
    // A borrowed copy shares the shader and outlives the original.
    LtShaderDesc copy = nullptr;
    ASSERT_EQ(RlShaderDescCopy(empty, 0, &copy), 0u);
    EXPECT_EQ(RlShaderDescGetShader(copy), shared);
    EXPECT_EQ(RlShaderDescDestroy(empty, 1), 0u);
    // The owning description has its own shader with untouched defaults, so it serves as the
    // reference for a value read through the copy after the original is gone.
    EXPECT_NEAR(Diffuse(copy), Diffuse(owning), 1e-12) << "the shared shader is alive";
    EXPECT_EQ(RlShaderDescDestroy(copy, 1), 0u);
    EXPECT_EQ(LiShaderDestroy(shared), 0u) << "still the caller's";
    // A shader the index does not list cannot be described.
    TestShaderDefine(kReflectance, "unlisted", 1, {});
    LtShader unlisted = LiShaderCreate(kReflectance, "unlisted");
    ASSERT_NE(unlisted, nullptr);
    // A refused create takes nothing over: the shader is still the test's and is destroyed here.
    EXPECT_EQ(RlShaderDescCreate(unlisted, 0), nullptr);
    LiShaderDestroy(unlisted);
    EXPECT_EQ(RlShaderDescDestroy(owning, 1), 0u);
}

// Requests are bits: 0x100 saves, 0x200 restores, and 0x400 added to a restore drops the point.
// The edit state reads 0 without a restore point, 2 with one, and 6 once something has changed
// since the save.
TEST_F(ShaderDescriptions, RestorePointsSaveRestoreAndDrop)
{
    LtShaderDesc d = RlShaderDescCreate(nullptr, kPlastic);
    ASSERT_NE(d, nullptr);
    // Read rather than written as a literal, so the test does not depend on the default the shader
    // is defined with.
    const double before = Diffuse(d);
    EXPECT_EQ(RlShaderDescEditState(d), 0u);
    // The first save answers the same 0x8000000 as the requests below that find nothing to do. The
    // status alone does not tell them apart; the edit state does.
    EXPECT_EQ(RlShaderDescEdit(nullptr, d, 0x100), 0x8000000u) << "saved";
    EXPECT_EQ(RlShaderDescEditState(d), 2u);
    EXPECT_EQ(RlShaderDescEdit(nullptr, d, 0x100), 0x8000000u) << "nothing changed since";
    EXPECT_EQ(RlShaderDescEdit(nullptr, d, 0x200), 0x8000000u) << "nothing to restore";
    ASSERT_EQ(SetDiffuse(d, before + 0.25), 0u);
    EXPECT_EQ(RlShaderDescEditState(d), 6u);
    // A second kind of change on top of the argument: one restore has to bring back the shader and
    // its index as well as the value.
    ASSERT_EQ(RlShaderDescSetIndex(nullptr, d, kMatte), 0u);
    // The switch above posts a 1303 of its own, so the list is emptied to let the restore be
    // compared with exactly one 1302.
    Notes().clear();
    EXPECT_EQ(RlShaderDescEdit(nullptr, d, 0x200), 0u);
    EXPECT_EQ(RlShaderDescGetIndex(d), kPlastic) << "shader and index of the save";
    EXPECT_NEAR(Diffuse(d), before, 1e-12);
    EXPECT_EQ(Numbers(), std::vector<LtNat32>{1302});
    EXPECT_EQ(RlShaderDescEditState(d), 2u) << "a fresh restore point";
    ASSERT_EQ(SetDiffuse(d, before + 0.5), 0u);
    // 0x600 is 0x200 | 0x400. The value goes from before + 0.5 back to before, and the state drops
    // to 0 instead of the 2 that a plain 0x200 leaves.
    EXPECT_EQ(RlShaderDescEdit(nullptr, d, 0x600), 0u);
    EXPECT_NEAR(Diffuse(d), before, 1e-12);
    EXPECT_EQ(RlShaderDescEditState(d), 0u) << "0x600 leaves no restore point";
    EXPECT_EQ(RlShaderDescEdit(nullptr, d, 0x200), 0x8000000u);
    EXPECT_EQ(RlShaderDescEdit(nullptr, d, 0x1000), 0x20000012u) << "an unknown request";
    EXPECT_EQ(RlShaderDescDestroy(d, 1), 0u);
}

TEST_F(ShaderDescriptions, SwitchingPostsTheOldAndNewIndex)
{
    // The description takes over the new shader, so the test keeps no pointer to it and destroys
    // only the description.
    LtShaderDesc d = RlShaderDescCreate(Plastic(), 0);
    ASSERT_NE(d, nullptr);
    // Switching to the index already held is answered with 0x8000000 and not with 0.
    EXPECT_EQ(RlShaderDescSetIndex(nullptr, d, kPlastic), 0x8000000u);
    Notes().clear();
    ASSERT_EQ(RlShaderDescSetIndex(nullptr, d, kMatte), 0u);
    // A fatal check, because the lines below index the first element.
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].kind * 1000 + Notes()[0].number, 1303u);
    // For this switch argument 1 carries the old index, 41, and argument 2 the new one, 28.
    EXPECT_EQ(Notes()[0].arguments[1].value.n32, kPlastic);
    EXPECT_EQ(Notes()[0].arguments[2].value.n32, kMatte);
    EXPECT_EQ(RlShaderDescGetClass(d), kReflectance);
    EXPECT_EQ(RlShaderDescDestroy(d, 1), 0u);
}

// 0x8009 sets an argument and 10 gets it. With 0x20000 or 0x10000 added, the set only answers and
// leaves the value alone; 0x8007 is refused.
TEST_F(ShaderDescriptions, ActionOptionsAskOrRefuseWithoutChanging)
{
    LtShaderDesc d = RlShaderDescCreate(nullptr, kPlastic);
    ASSERT_NE(d, nullptr);
    const double before = Diffuse(d);
    LtData v = RlDataReal(before + 1, LtTypeFloat);
    // The block holds a pointer to the value, not a copy, so v has to outlive the calls. For a set
    // it is the input; for the get below the same field receives the answer.
    RlShaderDescArgBlock block{kDiffuse, 0x170002, &v};
    EXPECT_EQ(RlShaderDescAction(nullptr, d, 0x8009 | 0x20000, &block), 2u);
    EXPECT_EQ(RlShaderDescAction(nullptr, d, 0x8009 | 0x10000, &block), 0u);
    EXPECT_EQ(RlShaderDescAction(nullptr, d, 0x8007, &block), 0x20000012u);
    EXPECT_NEAR(Diffuse(d), before, 1e-12) << "neither changed anything";
    // Still 0, so the calls above have not left a restore point behind either.
    EXPECT_EQ(RlShaderDescEditState(d), 0u);
    ASSERT_EQ(RlShaderDescAction(nullptr, d, 0x8009, &block), 0u);
    EXPECT_NEAR(Diffuse(d), before + 1, 1e-12);
    LtData back{};
    RlShaderDescArgBlock get{kDiffuse, 0x170002, &back};
    ASSERT_EQ(RlShaderDescAction(nullptr, d, 10, &get), 0u);
    EXPECT_NEAR(back.value.d, before + 1, 1e-12);
    EXPECT_EQ(RlShaderDescDestroy(d, 1), 0u);
}

// Argument entities of an "area proxy" light (its "area shader" takes a
// light): the same entity again changes nothing, an entity of another
// parent is copied, and a light whose argument is a link of itself
// prepares once, told with notification 113, with the argument empty.
TEST_F(ShaderDescriptions, ArgumentEntitiesAreBoundCopiedAndPreparedOnce)
{
    // The default of the argument: typed as a shader but with a null pointer, which means no light
    // is bound.
    LtData none{};
    none.type = LtTypeShader;
    // Defined before any light is made, because the lights below ask for this shader by name.
    TestShaderDefine(0x50008, "area proxy", 1, {{"area shader", LtTypeShader, none}});
    auto light = [](const char *name, const char *shader) {
        LtEntity e = LiEntityCreateLight(name, LiShaderCreate(0x50008, shader));
        EXPECT_NE(e, nullptr) << name;
        return e;
    };
    // RlEntityGetData answers the address of the slot that holds the description, not the
    // description itself, hence the extra dereference. The description stays the entity's, so the
    // test never destroys it.
    auto description = [](LtEntity e) {
        void *data = nullptr;
        EXPECT_EQ(RlEntityGetData(e, &data), 0u);
        return data ? *static_cast<LtShaderDesc *>(data) : nullptr;
    };
    LtEntity owner = light("owner", "area proxy"), other = light("other", "area proxy");
    LtEntity spot = light("spot", "spot");
    ASSERT_TRUE(owner && other && spot);
    LtShaderDesc d = description(owner), o = description(other);
    ASSERT_EQ(RlShaderDescGetIndex(d), kAreaProxy);
    LtData value{};
    value.type = LtTypeShader;
    value.value.ptr = spot;
    // Binding also makes the light a child of the entity passed first, as the parent check shows.
    // That parent is what later decides between binding and copying.
    ASSERT_EQ(RlShaderDescSetArgValue(owner, d, kAreaShader, 0, &value), 0u);
    EXPECT_EQ(RlEntityGetParent(spot), owner);
    EXPECT_EQ(RlShaderDescHasArgEntities(d), 1);
    EXPECT_EQ(RlShaderDescSetArgValue(owner, d, kAreaShader, 0, &value), 0x8000000u)
        << "the same entity again";
    // The value still names the spot, which already has the owner as parent. The other light
    // therefore gets a copy, and the owner's binding is left as it was.
    ASSERT_EQ(RlShaderDescSetArgValue(other, o, kAreaShader, 0, &value), 0u);
    EXPECT_EQ(RlEntityGetParent(spot), owner) << "the original stays";
    LtEntityRef list = nullptr;
    // The result is the number of entities, not a status: 1 is the answer wanted here. The list it
    // fills is the caller's to free.
    ASSERT_EQ(RlShaderDescGetArgEntities(o, nullptr, 0, &list), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->entity, spot) << "a copy";
    EXPECT_EQ(RlEntityGetParent(list->entity), other);
    RlEntityRefListFree(list);
    // Preparing the owner takes the spot's render-time shader.
    LtShader render = nullptr;
    LtNat32 state = 0;
    Notes().clear();
    EXPECT_EQ(RlShaderDescPrepare(d, &render, &state), 0u);
    EXPECT_EQ(state, 4u);
    const std::vector<LtNat32> quiet = Numbers();
    // The control for the cycle below: an ordinary argument entity must not raise notification
    // 113.
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), 2113u), 0);
    LiShaderDestroy(render);
    // A link of the owner as its own argument entity: its render-time
    // shader is the owner's, being prepared.
    LtEntity self = LiEntityLink(owner, "self");
    ASSERT_NE(self, nullptr);
    // Only the pointer changes; the type set earlier still holds.
    value.value.ptr = self;
    ASSERT_EQ(RlShaderDescSetArgValue(owner, d, kAreaShader, 0, &value), 0u);
    Notes().clear();
    // The old pointer was destroyed above. It is cleared so that a prepare that fills nothing in
    // cannot pass off a dead shader as its result.
    render = nullptr;
    EXPECT_EQ(RlShaderDescPrepare(d, &render, &state), 0u) << "the cycle is no failure";
    EXPECT_EQ(state, 4u);
    const std::vector<LtNat32> told = Numbers();
    EXPECT_EQ(std::count(told.begin(), told.end(), 2113u), 1) << "told once";
    LtData area{};
    ASSERT_EQ(LiShaderGetArg(render, "area shader", &area), 0u);
    EXPECT_EQ(area.value.ptr, nullptr) << "the argument is empty";
    LiShaderDestroy(render);
    // The link holds the owner's body: it goes first.
    EXPECT_EQ(LiEntityDestroy(self), 0u);
    LiEntityDestroy(owner);
    LiEntityDestroy(other);
}

// Appends each chunk the writer hands over, so the vector ends up with the whole output whatever
// the chunk sizes. The handle must be the vector itself.
LtStatus Sink(const void *buffer, LtNat32 length, void *handle)
{
    auto *out = static_cast<std::vector<uint8_t> *>(handle);
    const auto *bytes = static_cast<const uint8_t *>(buffer);
    out->insert(out->end(), bytes, bytes + length);
    return 0;
}

// A read position in bytes owned by someone else; the vector must outlive the read. The position
// never passes the end, which Read's subtraction relies on.
struct Source
{
    const std::vector<uint8_t> *bytes;
    size_t at;
};

LtStatus Read(void *buffer, LtNat32 length, void *handle)
{
    auto *in = static_cast<Source *>(handle);
    // Compared by subtraction so that a huge length cannot overflow a sum. A request that does not
    // fit is refused whole and the position stays: with 10 bytes, 8 of them read, asking for 4
    // finds 2 left and answers 2.
    if (in->bytes->size() - in->at < length)
        return 2;
    // A null buffer skips: the position moves on without a copy.
    if (buffer)
        std::memcpy(buffer, in->bytes->data() + in->at, length);
    in->at += length;
    return 0;
}

// A light's description with an argument entity through both stored
// forms of a whole tree: the object stream and the tagged archive.
TEST_F(ShaderDescriptions, ALightsDescriptionAndArgumentEntitySurviveBothForms)
{
    LtData none{};
    none.type = LtTypeShader;
    TestShaderDefine(0x50008, "area proxy", 1, {{"area shader", LtTypeShader, none}});
    // Each pass sets the version through control 0x950002 before writing. The read call is passed
    // no version.
    for (LtNat32 version : {0x07010300u, 0x07040300u}) {
        SCOPED_TRACE(version);
        LtEntity owner = LiEntityCreateLight("owner", LiShaderCreate(0x50008, "area proxy"));
        LtEntity area = LiEntityCreateLight("area", LiShaderCreate(0x50008, "spot"));
        ASSERT_TRUE(owner && area);
        void *data = nullptr;
        ASSERT_EQ(RlEntityGetData(owner, &data), 0u);
        LtData value{};
        value.type = LtTypeShader;
        value.value.ptr = area;
        ASSERT_EQ(RlShaderDescSetArgValue(owner, *static_cast<LtShaderDesc *>(data), kAreaShader, 0, &value),
                  0u);
        LtData form = RlDataNat32(version, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950002, &form), 0u);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(LiEntityWrite(owner, &bytes, Sink, 0), 0u);
        // The tree is destroyed before the read, so the name, parent and binding checked below can
        // only come from the bytes.
        ASSERT_EQ(LiEntityDestroy(owner), 0u);
        Source in{&bytes, 0};
        LtEntity back = LiEntityRead(&in, Read, 0);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(RlEntityGetData(back, &data), 0u);
        LtShaderDesc d = *static_cast<LtShaderDesc *>(data);
        EXPECT_EQ(RlShaderDescGetIndex(d), kAreaProxy);
        LtEntityRef list = nullptr;
        ASSERT_EQ(RlShaderDescGetArgEntities(d, nullptr, 0, &list), 1);
        ASSERT_NE(list, nullptr);
        EXPECT_STREQ(RlEntityGetName(list->entity), "area");
        EXPECT_EQ(RlEntityGetParent(list->entity), back);
        LtData bound{};
        EXPECT_EQ(RlShaderDescGetArg(back, d, kAreaShader, 0x170009, 0, &bound), 0u);
        // The stored entity list and the argument's value must lead to one and the same entity,
        // not to two equal ones.
        EXPECT_EQ(bound.value.ptr, list->entity) << "bound to its argument";
        RlEntityRefListFree(list);
        EXPECT_EQ(LiEntityDestroy(back), 0u);
    }
}

// The stream form at data versions 10 (no index-list word) and 12 (a word
// 0 after the argument entities), and its damaged forms.
class ShaderDescriptionStreams : public ShaderDescriptions
{
protected:
    // Writes a description alone, without an entity around it. The expected status is a parameter
    // so that a refused write can be checked too; the stream is ended and closed either way.
    std::vector<unsigned char> WriteBare(LtShaderDesc d, LtNat32 version, LtStatus expected = 0)
    {
        EXPECT_EQ(RlEntityWriteVersionApply(version), 0u);
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(w), 0u);
        EXPECT_EQ(RlShaderDescWrite(d, w), expected);
        EXPECT_EQ(RlObjectStreamWriteEnd(w), 0u);
        // Copied out before the close, since the buffer belongs to the stream.
        std::vector<unsigned char> out(RlObjectStreamBuffer(w),
                                       RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        return out;
    }
    // Taken by value, so the stream has bytes it can point into until it is closed. When the
    // header already fails, the output is left untouched, so callers start it at null.
    LtStatus ReadBare(std::vector<unsigned char> bytes, LtShaderDesc *out)
    {
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        LtStatus status = RlObjectStreamHeader(r);
        if (status == 0)
            status = RlShaderDescRead(nullptr, r, out);
        RlObjectStreamClose(r, false);
        return status;
    }
};

TEST_F(ShaderDescriptionStreams, WrittenDescriptionsReadBackAtBothVersions)
{
    for (LtNat32 version : {0x060003FFu, 0x060503FFu}) {
        SCOPED_TRACE(version);
        LtShaderDesc d = RlShaderDescCreate(nullptr, kPlastic);
        ASSERT_NE(d, nullptr);
        // 0.125 is exact in binary, so being stored as a float adds no rounding to the comparison.
        ASSERT_EQ(SetDiffuse(d, 0.125), 0u);
        const std::vector<unsigned char> bytes = WriteBare(d, version);
        LtShaderDesc back = nullptr;
        ASSERT_EQ(ReadBare(bytes, &back), 0u);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(RlShaderDescGetIndex(back), kPlastic);
        EXPECT_NEAR(Diffuse(back), 0.125, 1e-12);
        RlShaderDescDestroy(back, 1);
        RlShaderDescDestroy(d, 1);
    }
    // Before data version 3 nothing is written.
    LtShaderDesc d = RlShaderDescCreate(nullptr, kPlastic);
    WriteBare(d, 0x050003FF, 0x20000012);
    RlShaderDescDestroy(d, 1);
}

TEST_F(ShaderDescriptionStreams, EveryCutFailsAndLeavesNoDescription)
{
    LtShaderDesc d = RlShaderDescCreate(nullptr, kPlastic);
    ASSERT_NE(d, nullptr);
    const std::vector<unsigned char> bytes = WriteBare(d, 0x060503FF);
    RlShaderDescDestroy(d, 1);
    // Counted after the written description is gone, so anything above it comes from a failed
    // read.
    const LtNat32 live = RlShaderDescLiveCount();
    size_t failed = 0;
    // Cuts that lose four bytes or fewer are not tried: for 100 bytes the last cut is 95. Adding
    // to the cut instead of subtracting from the size keeps the unsigned arithmetic from wrapping.
    for (size_t cut = 0; cut + 4 < bytes.size(); ++cut) {
        LtShaderDesc part = nullptr;
        const LtStatus status =
            ReadBare(std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut), &part);
        if (status & 2) {
            ++failed;
            EXPECT_EQ(part, nullptr) << cut;
        } else if (part) {
            // A cut read without bit 2 may still hand out a description, which then has to be
            // destroyed for the count below to hold.
            RlShaderDescDestroy(part, 1);
        }
        EXPECT_EQ(RlShaderDescLiveCount(), live) << cut;
    }
    // Keeps the test from passing emptily: if most cuts read without failing, the checks inside
    // the loop would prove little.
    EXPECT_GT(failed, bytes.size() / 2);
}

// Counts written by hand after a real shader object: one the stream cannot
// hold is refused before anything is read for it, and a missing
// index-list word at version 12 fails the read.
TEST_F(ShaderDescriptionStreams, StoredCountsAndTheHeaderWordAreChecked)
{
    // The count is the number of argument entities to claim; the flag says whether the index-list
    // word follows it; the status is compared after masking.
    struct Case
    {
        const char *what;
        LtNat32 count;
        bool header;
        LtStatus status;
    } cases[] = {{"a billion argument entities", 0x40000000, true, 2},
                 {"no index-list word", 0, false, 2},
                 {"an index list longer than the stream", 0, true, 2},
                 {"a whole record", 0, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RlEntityWriteVersionApply(0x060503FF), 0u);
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        ASSERT_EQ(RlObjectStreamHeader(w), 0u);
        // The shader is written directly and not through a description, so that the count and the
        // word after it can be set to values a real write would not produce.
        LtShader s = Plastic();
        ASSERT_EQ(RlShaderWriteDataObject(s, w), 0u);
        LiShaderDestroy(s);
        LtNat32 count = c.count;
        ASSERT_EQ(LiDataObjectWrite(2, &count, w), 0u);
        if (c.header) {
            // The length is picked by the word "longer" in the case's text, so rewording that text
            // changes what is tested. The other cases with this word write 0.
            LtNat32 header = std::string(c.what).find("longer") != std::string::npos ? 0xFFFF : 0;
            ASSERT_EQ(LiDataObjectWrite(2, &header, w), 0u);
        }
        ASSERT_EQ(RlObjectStreamWriteEnd(w), 0u);
        std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                         RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        LtShaderDesc d = nullptr;
        // The mask keeps the low 28 bits, so flags in the top four do not count: 0x80000002 would
        // compare as 2.
        EXPECT_EQ(ReadBare(bytes, &d) & 0xFFFFFFFu, c.status);
        EXPECT_EQ(d != nullptr, c.status == 0);
        if (d)
            RlShaderDescDestroy(d, 1);
    }
}

// A description reloads the image its shader's "file name" names into the
// shader's "image" argument, read by the driver module through the JPEG
// driver: the image held before is given back, mode 0x2 keeps it, mode 0x1
// keeps the name, and a name that reads no image is refused.
constexpr LtNat32 kColour = 0x50001, kPlainColourIndex = 20;
constexpr LtStatus kRefusedImage = 0x20000012;

// Holds at most one description at a time, which owns its shader. The image in the shader's
// argument is not covered by that and is given back by Release.
class ShaderDescImage : public ShaderDescriptions
{
protected:
    void SetUp() override
    {
        ShaderDescriptions::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function. Without this
        // check the files would be written with a kit that did not start.
        if (HasFatalFailure())
            return;
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/kit-shdes-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // The two files differ in size and in grey, so a test can tell from the loaded image which
        // one was read.
        WriteJpeg(m_folder + "/grey.jpg", 4, 90);
        WriteJpeg(m_folder + "/wide.jpg", 8, 200);
        // FF D8 is the JPEG start-of-image marker, so the file begins like a JPEG and fails only
        // after that.
        std::ofstream(m_folder + "/damaged.jpg", std::ios::binary) << "\xFF\xD8 not a picture";
    }
    void TearDown() override
    {
        // Before the base TearDown, which counts the live descriptions and then shuts down the kit
        // this needs.
        Release();
        std::system(("rm -rf '" + m_folder + "'").c_str());
        ShaderDescriptions::TearDown();
    }
    // Does nothing when no description is held, so Describe and TearDown can both call it freely.
    void Release()
    {
        if (m_desc) {
            // The image argument holds an image of the test's: given back
            // here, the description then destroys its shader.
            LtShader shader = RlShaderDescGetShader(m_desc);
            LtData held{};
            if (LiShaderGetArg(shader, "image", &held) == 0 && held.value.ptr) {
                // The argument is emptied before the image is destroyed, so the shader never holds
                // a pointer to a freed image.
                LtData none{};
                none.type = LtTypeGenericPtr;
                LiShaderSetArg(shader, "image", &none);
                LiImageDestroy(static_cast<LtImage>(held.value.ptr));
            }
            RlShaderDescDestroy(m_desc, 1);
            m_desc = nullptr;
        }
    }
    // A size x size JPEG file of one grey, coded by the kit's JPEG driver.
    static void WriteJpeg(const std::string &path, LtNat32 size, unsigned char grey)
    {
        LtImage image = LiImageCreate();
        ASSERT_NE(image, nullptr);
        image->width = image->height = size;
        ASSERT_EQ(LiImageAllocateData(image), 0u);
        // Fills whole rows, stride included, with one byte value. The cast widens the product
        // before it can overflow 32 bits.
        std::memset(image->data, grey, size_t{image->stride} * image->height);
        void *bytes = nullptr;
        LtNat32 length = 0;
        ASSERT_EQ(LiDriverJPGCompress(image, &bytes, &length), 0u);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anything reads it.
        std::ofstream(path, std::ios::binary)
            .write(static_cast<const char *>(bytes), std::streamsize(length));
        LiDeallocate(bytes);
        LiImageDestroy(image);
    }
    // Replaces the description held so far. The shader passes to the new one, or is destroyed here
    // if none could be made.
    LtShaderDesc Describe(const char *name)
    {
        Release();
        LtShader shader = LiShaderCreate(kColour, name);
        EXPECT_NE(shader, nullptr) << name;
        if (!shader)
            return nullptr;
        // The shipped index has no entry for an image colour: the
        // description takes the plain colour's number, which the reload
        // never reads.
        m_desc = RlShaderDescCreate(shader, kPlainColourIndex);
        EXPECT_NE(m_desc, nullptr) << name;
        if (!m_desc)
            LiShaderDestroy(shader);
        return m_desc;
    }
    // Callers pass temporary strings, so the tests rely on the shader keeping a copy of its own.
    void SetName(const std::string &name)
    {
        LtData value{};
        value.type = LtTypeString;
        value.value.str = name.c_str();
        ASSERT_EQ(LiShaderSetArg(RlShaderDescGetShader(m_desc), "file name", &value), 0u);
    }
    std::string Name() const
    {
        LtData value{};
        EXPECT_EQ(LiShaderGetArg(RlShaderDescGetShader(m_desc), "file name", &value), 0u);
        // A null string reads as empty, so a cleared name compares the same in either form.
        return value.value.str ? value.value.str : "";
    }
    LtImage Held() const
    {
        LtData value{};
        EXPECT_EQ(LiShaderGetArg(RlShaderDescGetShader(m_desc), "image", &value), 0u);
        return static_cast<LtImage>(value.value.ptr);
    }
    std::string m_folder;
    LtShaderDesc m_desc = nullptr;
};

TEST_F(ShaderDescImage, TheNamedImageIsReadIntoTheImageArgumentByMode)
{
    // The modes are two bits, so all four combinations are run. Nothing is held yet in any of
    // them, since each starts with a new description, and 2 and 3 therefore load as well.
    const struct
    {
        LtNat32 mode;
        bool keepsName;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NE(Describe("wrapped image"), nullptr);
        const std::string file = m_folder + "/grey.jpg";
        SetName(file);
        ASSERT_EQ(RlShaderDescReloadImage(nullptr, m_desc, c.mode), 0u);
        LtImage image = Held();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 4u);
        EXPECT_EQ(image->height, 4u);
        // JPEG is lossy, so the grey may come back a step or two off.
        EXPECT_NEAR(static_cast<const unsigned char *>(image->data)[0], 90, 2);
        EXPECT_EQ(Name(), c.keepsName ? file : "");
    }
}

TEST_F(ShaderDescImage, AHeldImageIsReplacedUnlessModeTwoKeepsIt)
{
    ASSERT_NE(Describe("wrapped image"), nullptr);
    SetName(m_folder + "/grey.jpg");
    ASSERT_EQ(RlShaderDescReloadImage(nullptr, m_desc, 0), 0u);
    // Kept to compare by pointer: an equal picture read again would be a different image.
    LtImage first = Held();
    ASSERT_NE(first, nullptr);
    // Mode 0x2 with an image held changes nothing, the new name included.
    SetName(m_folder + "/wide.jpg");
    EXPECT_EQ(RlShaderDescReloadImage(nullptr, m_desc, 2), 0u);
    EXPECT_EQ(Held(), first);
    EXPECT_EQ(Name(), m_folder + "/wide.jpg");
    // Without it the new file replaces the image, and the old one is given
    // back (the sanitized build reports a leak otherwise).
    EXPECT_EQ(RlShaderDescReloadImage(nullptr, m_desc, 0), 0u);
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Held()->width, 8u);
    EXPECT_NEAR(static_cast<const unsigned char *>(Held()->data)[0], 200, 2);
}

TEST_F(ShaderDescImage, ANameThatReadsNoImageIsRefusedAndTheHeldImageStays)
{
    ASSERT_NE(Describe("wrapped image"), nullptr);
    SetName(m_folder + "/grey.jpg");
    ASSERT_EQ(RlShaderDescReloadImage(nullptr, m_desc, 0), 0u);
    LtImage held = Held();
    // An empty name, a missing file, a file that does not decode and a folder: four ways to get no
    // image, all with the same answer. Mode 0 empties the name after a successful load, but a
    // refusal leaves it.
    for (const std::string &name :
         {std::string(), m_folder + "/missing.jpg", m_folder + "/damaged.jpg", m_folder}) {
        SCOPED_TRACE(name);
        SetName(name);
        EXPECT_EQ(RlShaderDescReloadImage(nullptr, m_desc, 0), kRefusedImage);
        EXPECT_EQ(Held(), held);
        EXPECT_EQ(Name(), name);
    }
    EXPECT_EQ(RlShaderDescReloadImage(nullptr, nullptr, 0), kRefusedImage);
}

TEST_F(ShaderDescImage, AShaderWithoutAnImageArgumentAnswersTheArgumentsStatus)
{
    ASSERT_NE(Describe("plain"), nullptr);
    LtData probe{};
    // The expected status is asked of the shader itself, so the test follows whatever a missing
    // argument answers. The check below makes sure it is not simply 0.
    const LtStatus missing = LiShaderGetArg(RlShaderDescGetShader(m_desc), "image", &probe);
    ASSERT_NE(missing, 0u);
    EXPECT_EQ(RlShaderDescReloadImage(nullptr, m_desc, 0), missing);
}

} // namespace
