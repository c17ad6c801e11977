// Entity trees written through the object stream and read back: byte-equal
// round trips, links sharing one body again, owners, unknown classes, short
// and damaged sources (the IO manager's callbacks always put back), files
// saved over with a backup, and the sessions' writer.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "../../lirlaio/tests/CallerStore.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "LcArchiveOptions.h"
#include "LcDataSourceMemory.h"
#include "LcBinReader.h"
#include "LcElementFrame.h"
#include "LcElementHandler.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_updat.h"
#include "sn_vars.h"
#include "lipoly.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// What an update of the probe entity asked from inside a class reader
// answered.
LtEntity g_probe = nullptr;
LtNat32 g_updateInRead = 0;

// A container class whose private data is a value and its children, which
// it stores as entity references.
struct Box
{
    LtNat32 value = 0;
    std::vector<LtEntity> children;
};

LtStatus BoxFree(LtEntity, void *data, LtNat32)
{
    auto *b = static_cast<Box *>(data);
    // The children go with their container.
    std::vector<LtEntity> children;
    if (b)
        children.swap(b->children);
    delete b;
    for (LtEntity c : children)
        RlEntityDestroy(c, 0xC0000001);
    return 0;
}

int BoxOperation(LtEntity, void *data, LtEntity entity, LtEntity, LtNat32 word)
{
    auto &c = static_cast<Box *>(data)->children;
    if (word & 1)
        return 0;
    if (word & 0x10000)
        c.erase(std::remove(c.begin(), c.end(), entity), c.end());
    else
        c.push_back(entity);
    return 0;
}

int BoxChildren(LtEntity, void *data, void *, LtNat32, LtEntityRef *out)
{
    auto *b = static_cast<Box *>(data);
    *out = nullptr;
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it)
        *out = RlEntityRefAllocate(*it, *out);
    return static_cast<int>(b->children.size());
}

// Writes fail while set; reading the value 999 stands for a conversion.
bool g_failWrites = false;
constexpr LtNat32 kConverted = 999;
// A box of value 998 reads its last child and keeps it nowhere, as a class
// reading a damaged body may leave an entity it met there.
constexpr LtNat32 kDropsLast = 998;
// A box of value 997 fails after reading its children, which it holds (so
// freeing its data destroys them); one of value 996 fails after reading
// them and keeps them nowhere: a body damaged after its last child.
constexpr LtNat32 kFailsHolding = 997, kFailsDropping = 996;

LtStatus BoxWrite(LtEntity, void *data, void *stream)
{
    auto *b = static_cast<Box *>(data);
    if (g_failWrites)
        return 2;
    LtNat32 count = static_cast<LtNat32>(b->children.size());
    LtStatus status = LiDataObjectWrite(2, &b->value, static_cast<RlObjectStream *>(stream));
    status |= LiDataObjectWrite(2, &count, static_cast<RlObjectStream *>(stream));
    for (LtEntity c : b->children)
        status |= RlEntityRefWrite(c, stream);
    return status;
}


LtStatus BoxRead(LtEntity entity, void *stream, void **data)
{
    if (g_probe)
        g_updateInRead = RlEntityUpdate(g_probe, 0, nullptr);
    auto *b = new Box;
    *data = b;
    LtNat32 count = 0;
    LtStatus status = LiDataObjectRead(2, &b->value, static_cast<RlObjectStream *>(stream));
    status |= LiDataObjectRead(2, &count, static_cast<RlObjectStream *>(stream));
    if (status & 2)
        return status;
    if (b->value == kConverted)
        RlEntityMarkChanged(entity);
    for (LtNat32 i = 0; i < count; ++i) {
        LtEntity c = nullptr;
        if (LtStatus s = RlEntityRefRead(&c, stream); s & 2)
            return s;
        if (c)
            b->children.push_back(c);
    }
    if (b->value == kDropsLast && !b->children.empty())
        b->children.pop_back();
    if (b->value == kFailsDropping)
        b->children.clear();
    return b->value == kFailsHolding || b->value == kFailsDropping ? 2 : 0;
}


// The box's own archive element: its value as attribute 1, its children
// as "Entity" elements.
constexpr LtNat32 kBoxTag = 0x170090;

LtStatus BoxTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (g_failWrites)
        return 2;
    auto *n = static_cast<RlEntityNode *>(value);
    auto *b = static_cast<Box *>(n->body->privateData);
    LtData v{};
    v.type = LtTypeNat32;
    v.value.n32 = b->value;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &v, 0);
    status |= RlArchiveWriterBeginElement(writer, kBoxTag, attributes);
    for (LtEntity c : b->children)
        status |= RlEntityElementWrite(c, writer);
    return status | RlArchiveWriterEndElement(writer, kBoxTag);
}

LtStatus BoxTagEnd(LcElementFrame *element, LtStatus status)
{
    if (g_probe)
        g_updateInRead = RlEntityUpdate(g_probe, 0, nullptr);
    if (status & 2)
        return status;
    auto *b = new Box;
    if (LtData *v = RlArchiveElementGetAttribute(element, 1, 1))
        b->value = v->value.n32;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
            if (LtEntity c = RlEntityOfElementValue(static_cast<LtNat32>(v->record.code), v->record.value)) {
                b->children.push_back(c);
                v->record = RlArchiveValue{};
            }
    if (b->value == kFailsHolding || b->value == kFailsDropping) {
        if (b->value == kFailsDropping)
            b->children.clear();
        BoxFree(nullptr, b, 0);
        return 2;
    }
    if (RlArchiveElementReturnValue(element, b) != 0) {
        delete b;
        return 2;
    }
    return 0;
}

void BoxTagFree(RlArchiveValue *record)
{
    delete static_cast<Box *>(record->value);
    record->value = nullptr;
}

_LtEntityClass *RegisterBox(const char *name, LtNat32 number = 0)
{
    _LtEntityClass *c = number ? RlEntityClassCreate(name, number) : LiEntityClassCreate(name);
    LiEntityClassSetCallBack(c, RlClassFree, reinterpret_cast<LtFunc>(BoxFree));
    LiEntityClassSetCallBack(c, RlClassChildOperation, reinterpret_cast<LtFunc>(BoxOperation));
    LiEntityClassSetCallBack(c, RlClassChildren, reinterpret_cast<LtFunc>(BoxChildren));
    LiEntityClassSetCallBack(c, RlClassWrite, reinterpret_cast<LtFunc>(BoxWrite));
    LiEntityClassSetCallBack(c, RlClassRead, reinterpret_cast<LtFunc>(BoxRead));
    if (!RlArchiveTagFind(kBoxTag)) {
        LcTagIntBase *tag = RlArchiveUserTagRegister(kBoxTag, "Box", nullptr, BoxTagEnd, BoxTagWrite,
                                                     BoxTagFree, nullptr, nullptr, nullptr);
        RlArchiveUserTagAddArg(tag, 1, "value", LtTypeNat32);
    }
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(kBoxTag));
    return c;
}

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

std::vector<LtNat32> &Heard()
{
    static std::vector<LtNat32> heard;
    return heard;
}

int Recorder(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *, LtNat32)
{
    Heard().push_back(number);
    return 0;
}

// A source that delivers at most `limit` bytes of a store.
struct ShortStore
{
    CallerStore *store;
    size_t limit;
};

LtStatus ShortRead(void *buffer, LtNat32 length, void *handle)
{
    auto *s = static_cast<ShortStore *>(handle);
    if (s->store->at + length > s->limit)
        return 2;
    return StoreRead(buffer, length, s->store);
}

class EntityStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryView,
              LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
              FakeNeighbourModulesEntry, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        Heard().clear();
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder)), 0u);
        box = RegisterBox("box");
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        SetVersion(0x07000300);
        char folder[] = "/tmp/entity-storage-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        RlSessionSetCurrentUser(0);
        if (g_rlRegistry)
            LiSystemTerminate();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    static void SetVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    LtEntity Make(const char *name, LtNat32 value, _LtEntityClass *c = nullptr)
    {
        auto *b = new Box;
        b->value = value;
        return LiEntityCreate(name, c ? c : box, b);
    }
    LtEntity Child(LtEntity container, const char *name, LtNat32 value)
    {
        LtEntity e = Make(name, value);
        EXPECT_EQ(LiEntitySetEntity(container, e, nullptr, 0x20000), 0u);
        return e;
    }
    static Box *Of(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<Box *>(data);
    }
    // A tree of `folders` folders of `per` boxes each; in every folder the
    // last entry is a link to the first.
    LtEntity Tree(int folders, int per)
    {
        LtEntity top = Make("top", 1);
        for (int f = 0; f < folders; ++f) {
            LtEntity folder = Child(top, ("folder " + std::to_string(f)).c_str(), 100 + f);
            LtData weight{};
            weight.type = LtTypeNat32;
            weight.value.n32 = 7000 + f;
            EXPECT_EQ(LiEntitySetUserData(folder, "weight", 1, &weight), 0u);
            LtEntity first = nullptr;
            for (int i = 0; i < per; ++i) {
                LtEntity e = Child(folder, ("item " + std::to_string(i)).c_str(), 1000 * f + i);
                if (!first)
                    first = e;
            }
            if (first) {
                LtEntity link = LiEntityLink(first, "link");
                EXPECT_EQ(LiEntitySetEntity(folder, link, nullptr, 0x20000), 0u);
            }
        }
        return top;
    }
    CallerStore Write(LtEntity e, LtNat32 flags = 0, LtStatus expected = 0)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, flags), expected);
        store.at = 0;
        return store;
    }
    LtEntity Read(CallerStore &store, LtNat32 flags = 0)
    {
        store.at = 0;
        return LiEntityRead(&store, StoreRead, flags);
    }
    // Every node below and including e: name, value and parent's name.
    std::string Dump(LtEntity e, int depth = 0)
    {
        std::ostringstream out;
        RlEntityNode *n = RlEntityNodeOf(e);
        out << std::string(depth, ' ') << n->name << " " << Of(e)->value << " owner " << n->body->owner
            << " id " << n->body->id;
        // User data travels in the object stream's bodies.
        LtData weight{};
        if (m_userData && LiEntityGetUserData(e, "weight", 0, &weight) == 0)
            out << " weight " << weight.value.n32;
        out << "\n";
        for (LtEntity c : Of(e)->children) {
            EXPECT_EQ(RlEntityGetParent(c), e) << RlEntityGetName(c);
            out << Dump(c, depth + 1);
        }
        return out.str();
    }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    _LtEntityClass *box = nullptr;
    std::string m_folder;
    // Whether the dump shows user data (the stored form carries it).
    bool m_userData = true;
};

// The same bytes again in both forms: the current tagged archive and the
// object stream that kit version 7.0 wrote.

// An element dump of a binary archive: the elements in order as the
// archive's own reader meets them, each as its tag's name (or code), with
// its "name" attribute when it has one.
class ElementDump : public LcElementHandler
{
public:
    LtStatus BeginElement(LtNat32 codeWord, LcTagAttributes *attributes) override
    {
        const LtNat32 code = codeWord & 0xFFFFFF;
        std::string line = code == 0x17000A   ? "Entity"
                           : code == 0x17000C ? "EntityItem"
                           : code == kBoxTag  ? "Box"
                           : code == 0xFFFFFC ? "RLA"
                           : code == 0x17006E ? "UserData"
                                              : std::to_string(code);
        if (attributes && code == 0x17000A)
            if (LtData *name = RlArchiveAttributeGet(attributes, 1, 1); name && name->type == LtTypeString)
                line += std::string(" ") + name->value.str;
        lines.push_back(line);
        delete attributes;
        return 0;
    }
    LtStatus EndElement(int32_t) override { return 0; }
    // A shared element met again (a link's body) is a reference.
    LtStatus BackReference(void *, int32_t, const RlElementHeader &) override
    {
        lines.push_back("reference");
        return 0;
    }
    // The announcement that the next element is shared.
    LtStatus SharedObject(LtNat32, LtNat32, LcDataSource *) override { return 0; }
    std::vector<std::string> lines;
};

std::vector<std::string> DumpElements(const CallerStore &store)
{
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(store.bytes.data(), static_cast<LtNat32>(store.bytes.size()));
    source->Reset();
    ElementDump dump;
    {
        LcBinReader reader(source, &dump);
        EXPECT_EQ(reader.ReadHeader(nullptr), 0u);
        EXPECT_EQ(reader.ReadElements(), 0u);
    }
    source->Release();
    return dump.lines;
}

class EntityStorageForms : public EntityStorage, public ::testing::WithParamInterface<LtNat32>
{};

TEST_P(EntityStorageForms, ATreeWrittenReadAndWrittenAgainGivesTheSameBytes)
{
    SetVersion(GetParam());
    LtEntity top = Tree(100, 99);
    EXPECT_EQ(RlEntityLiveCount() >= 10101u, true);
    CallerStore first = Write(top);
    ASSERT_GT(first.bytes.size(), 1024u);
    const std::string head(first.bytes.begin(), first.bytes.begin() + 16);
    if (GetParam() == 0x07000300) {
        EXPECT_EQ(head.substr(0, 4), "LiOb");
    } else {
        EXPECT_NE(head.find("LiRLA"), std::string::npos) << head;
        const std::vector<std::string> elements = DumpElements(first);
        ASSERT_GE(elements.size(), 8u);
        EXPECT_EQ(std::vector<std::string>(elements.begin(), elements.begin() + 8),
                  (std::vector<std::string>{"RLA", "Entity top", "EntityItem", "Box", "Entity folder 0",
                                            "EntityItem", "UserData", "Box"}));
        // Each folder's link names its body by reference: 100 of them.
        EXPECT_EQ(std::count(elements.begin(), elements.end(), "reference"), 100);
        EXPECT_EQ(std::count(elements.begin(), elements.end(), "Entity link"), 100);
        EXPECT_EQ(std::count(elements.begin(), elements.end(), "UserData"), 100) << "one per folder";
    }
    RlEntityNodeOf(top)->body->flags |= 0x400;
    g_probe = top;
    LtEntity back = Read(first);
    g_probe = nullptr;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RlEntityGetParent(back), nullptr);
    EXPECT_EQ(RlEntityTestFlags(back, 0x400), 0u) << "flag m is clear after reading";
    EXPECT_EQ(Dump(back), Dump(top));
    if (m_userData) {
        EXPECT_NE(Dump(back).find(" weight 7099\n"), std::string::npos);
    }
    EXPECT_EQ(g_updateInRead, 3u) << "no update while the tree is read";
    EXPECT_NE(LiEntityUpdate(top, 0), 3u);
    CallerStore second = Write(back);
    EXPECT_TRUE(first.bytes == second.bytes) << first.bytes.size() << " against " << second.bytes.size();
    // Links share one body again.
    LtEntity folder = Of(back)->children[7];
    LtEntity item = Of(folder)->children.front(), link = Of(folder)->children.back();
    EXPECT_STREQ(RlEntityGetName(link), "link");
    EXPECT_EQ(RlEntityNodeOf(item)->body, RlEntityNodeOf(link)->body);
    Of(item)->value = 4242;
    EXPECT_EQ(Of(link)->value, 4242u);
    LiEntityDestroy(back);
    LiEntityDestroy(top);
}


// Every older form the version table knows reads back what it wrote, and
// writes it again byte for byte: private data straight in the stream or
// as its own object, the empty string, user data, flag s inverted.
TEST_F(EntityStorage, EveryOlderFormRoundTrips)
{
    LtEntity top = Tree(3, 3);
    RlEntityNodeOf(Of(top)->children[1])->body->flags |= 0x20000;
    for (LtNat32 version : {0x05000300u, 0x05050300u, 0x06000300u, 0x06060300u, 0x06062300u, 0x07000300u,
                            0x07010300u, 0x07030300u}) {
        SetVersion(version);
        // Forms before kit 7.0 keep no user data.
        m_userData = version >= 0x07000300;
        CallerStore first = Write(top);
        LtEntity back = Read(first);
        ASSERT_NE(back, nullptr) << std::hex << version;
        EXPECT_EQ(Dump(back), Dump(top)) << std::hex << version;
        EXPECT_EQ(RlEntityTestFlags(Of(back)->children[1], 0x20000), 0x20000u) << std::hex << version;
        EXPECT_EQ(RlEntityTestFlags(Of(back)->children[0], 0x20000),
                  RlEntityTestFlags(Of(top)->children[0], 0x20000))
            << std::hex << version;
        CallerStore second = Write(back);
        EXPECT_TRUE(first.bytes == second.bytes) << std::hex << version;
        LiEntityDestroy(back);
    }
    LiEntityDestroy(top);
}

TEST_P(EntityStorageForms, OwnersAreStoredAsEveryoneAndReadAsTheCurrentUser)
{
    SetVersion(GetParam());
    LtEntity top = Tree(2, 2);
    RlEntityNodeOf(top)->body->owner = 0x1400005;
    const struct
    {
        LtNat32 writeFlags, readFlags, user, owner;
    } cases[] = {
        {0, 0, 0, 0x1400005},               // kept as stored
        {1, 0, 0, 0x800002u}, {1, 1, 7, 7}, // the current user takes them
        {0, 0, 7, 0x1400005},               // stored owners kept unless read flag 1
        {0, 1, 0, 0x1400005},               // user 0 keeps them whatever
    };
    for (const auto &c : cases) {
        CallerStore store = Write(top, c.writeFlags);
        RlSessionSetCurrentUser(c.user);
        LtEntity back = Read(store, c.readFlags);
        RlSessionSetCurrentUser(0);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(RlEntityNodeOf(back)->body->owner, c.owner) << c.writeFlags << c.readFlags << c.user;
        LiEntityDestroy(back);
    }
    LiEntityDestroy(top);
}

TEST_P(EntityStorageForms, AnUnknownClassFailsItsEntityAndTheRead)
{
    SetVersion(GetParam());
    _LtEntityClass *gone = RegisterBox("gone");
    LtEntity top = Make("top", 1);
    Child(top, "kept", 2);
    LtEntity odd = Make("odd one", 3, gone);
    ASSERT_EQ(LiEntitySetEntity(top, odd, nullptr, 0x20000), 0u);
    CallerStore store = Write(top);
    LiEntityDestroy(top);
    ASSERT_EQ(LiEntityClassDestroy(gone), 0u);
    const LtNat32 live = RlEntityLiveCount();
    Heard().clear();
    EXPECT_EQ(Read(store), nullptr);
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), 107u), 1);
    EXPECT_EQ(RlEntityLiveCount(), live) << "every node the read made is freed";
}

TEST_P(EntityStorageForms, ShortAndDamagedSourcesFailAndPutTheCallbacksBack)
{
    SetVersion(GetParam());
    LtEntity top = Tree(2, 3);
    CallerStore store = Write(top);
    LiEntityDestroy(top);
    const LtFunc before = LiCallBackGet(0x950001);
    const LtNat32 live = RlEntityLiveCount();
    for (size_t limit = 0; limit < store.bytes.size(); ++limit) {
        ShortStore cut{&store, limit};
        store.at = 0;
        ASSERT_EQ(LiEntityRead(&cut, ShortRead, 0), nullptr) << "cut at " << limit;
        ASSERT_EQ(LiCallBackGet(0x950001), before) << "cut at " << limit;
        ASSERT_EQ(RlEntityLiveCount(), live) << "cut at " << limit;
    }
    // Every byte after the header damaged in turn: a clean failure or a
    // tree, never a crash or a leak (the checksums catch most).
    for (size_t at = GetParam() == 0x07000300 ? 1040 : 0; at < store.bytes.size(); at += 3) {
        CallerStore damaged = store;
        damaged.bytes[at] ^= 0x5A;
        if (LtEntity e = Read(damaged))
            LiEntityDestroy(e);
        ASSERT_EQ(LiCallBackGet(0x950001), before) << "damaged at " << at;
        ASSERT_EQ(RlEntityLiveCount(), live) << "damaged at " << at;
    }
    ShortStore whole{&store, store.bytes.size()};
    store.at = 0;
    LtEntity back = LiEntityRead(&whole, ShortRead, 0);
    ASSERT_NE(back, nullptr);
    LiEntityDestroy(back);
}

TEST_F(EntityStorage, ClassesAreWrittenOnlyAtVersionsThatKnowThem)
{
    EXPECT_EQ(RlEntityClassWritableAtVersion(24, 23), 0);
    EXPECT_EQ(RlEntityClassWritableAtVersion(23, 22), 0);
    EXPECT_EQ(RlEntityClassWritableAtVersion(23, 23), 1);
    EXPECT_EQ(RlEntityClassWritableAtVersion(1, 1), 1);
    EXPECT_EQ(RlEntityClassWritableAtVersion(24, 0), 1);
    EXPECT_EQ(RlEntityClassWritableAtVersion(600, 2), 1);
    // Plug-in entities (class 24) have no older form at all.
    LtEntity top = Make("top", 1, RegisterBox("plug-in", 24));
    Write(top, 0, 0x20000012);
    LiEntityDestroy(top);
}

TEST_F(EntityStorage, WriteVersionTableSelectsTheRowAndTheFormTheStreamRecords)
{
    const struct
    {
        LtNat32 version, archive;
    } cases[] = {{0x05000300, 2},  {0x050003FF, 2},  {0x05000400, 5},  {0x06060300, 12},
                 {0x07000300, 19}, {0x07030300, 23}, {0x0703F3FF, 23}, {0x07040300, 0}};
    for (const auto &c : cases) {
        ASSERT_EQ(RlEntityWriteVersionApply(c.version), 0u);
        EXPECT_EQ(RlEntityArchiveVersion(), c.archive) << std::hex << c.version;
    }
}

TEST_F(EntityStorage, SavingReplacesTheFileAndKeepsTheOldOneAndRestoreReadsIt)
{
    LtEntity top = Tree(1, 2);
    const std::string path = m_folder + "/tree.lob";
    std::ofstream(path) << "the user's older file\n";
    ASSERT_EQ(LiEntitySave(top, path.c_str()), 0u);
    std::ifstream backup(path + ".bak");
    std::string line;
    std::getline(backup, line);
    EXPECT_EQ(line, "the user's older file");
    LtEntity back = LiEntityRestore(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Dump(back), Dump(top));
    LiEntityDestroy(back);
    EXPECT_EQ(LiEntityRestore((m_folder + "/missing.lob").c_str()), nullptr);
    EXPECT_EQ(LiEntitySave(top, ""), 0x20000012u);
    LiEntityDestroy(top);
}

// An entity read inside a body that its class keeps in no child list is
// not the tree's: the read leaves it out, and destroying the tree leaves
// no entity behind.
TEST_F(EntityStorage, AnEntityNoChildListTookIsNotLeftBehindByTheRead)
{
    const LtNat32 live = RlEntityLiveCount();
    LtEntity top = Make("top", kDropsLast);
    Child(top, "kept", 1);
    LtEntity dropped = Child(top, "dropped", 2);
    Child(dropped, "inside", 3);
    CallerStore store = Write(top);
    LiEntityDestroy(top);
    ASSERT_EQ(RlEntityLiveCount(), live);

    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(Of(back)->children.size(), 1u);
    EXPECT_STREQ(RlEntityGetName(Of(back)->children[0]), "kept");
    EXPECT_EQ(RlEntityLiveCount(), live + 2) << "the top and the child its box kept";
    LiEntityDestroy(back);
    EXPECT_EQ(RlEntityLiveCount(), live);
}

// A subtree whose container fails after its children were read, in both
// forms, with the container holding them or keeping them nowhere: the read
// gives nothing, reports no unreadable entity (the class failed its own
// body, which the session trace records), and every node it made is
// freed children first, so none outlives its parent (under ASan a child
// left with a freed parent shows as a use after free).
TEST_P(EntityStorageForms, ASubtreeThatFailsAfterItsChildrenLeavesNoNodeBehind)
{
    SetVersion(GetParam());
    for (LtNat32 failing : {kFailsHolding, kFailsDropping}) {
        LtEntity top = Make("top", 1);
        Child(top, "kept", 2);
        LtEntity mid = Child(top, "mid", 3);
        LtEntity leaf = Child(mid, "leaf", 4);
        Child(leaf, "inner", 5);
        Child(mid, "last", 6);
        Of(mid)->value = failing;
        CallerStore store = Write(top);
        LiEntityDestroy(top);
        const LtNat32 live = RlEntityLiveCount();
        Heard().clear();
        EXPECT_EQ(Read(store), nullptr) << failing;
        EXPECT_EQ(RlEntityLiveCount(), live) << failing;
        EXPECT_EQ(std::count(Heard().begin(), Heard().end(), 107u), 0) << failing;
        // The kit's entity records are whole afterwards: a new tree builds
        // and goes.
        LtEntity again = Make("again", 7);
        Child(again, "child", 8);
        LiEntityDestroy(again);
        EXPECT_EQ(RlEntityLiveCount(), live) << failing;
    }
}

// A tagged archive on file whose first page index is damaged to a huge
// number and whose pages are cut off: the reader, walking page by page
// through the session's byte source, fails at the file's end with the
// whole read failing and nothing left behind, instead of skipping on for
// ever.
TEST_F(EntityStorage, ARestoreWhosePageIndexPointsPastTheFileEndFails)
{
    RlArchiveBinaryOptions plain;
    plain.pageFlags = 0;
    ASSERT_EQ(RlArchiveSetBinaryOptions(&plain), 0u);
    SetVersion(0x07040300);
    LtEntity top = Tree(1, 2);
    const std::string path = m_folder + "/tree.rla";
    ASSERT_EQ(LiEntitySave(top, path.c_str()), 0u);
    LiEntityDestroy(top);
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // "LiRLA", the pager's header (its length word first), the archive
    // header's length word, its layout word and then the first page's
    // index, all big-endian.
    ASSERT_EQ(bytes.substr(0, 5), "LiRLA");
    auto word = [&](size_t at) {
        return LtNat32{static_cast<unsigned char>(bytes[at])} << 24 |
               LtNat32{static_cast<unsigned char>(bytes[at + 1])} << 16 |
               LtNat32{static_cast<unsigned char>(bytes[at + 2])} << 8 |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    const size_t archiveHeader = 5 + 4 + word(5);
    const size_t firstPage = archiveHeader + 4 + 4;
    const size_t pages = archiveHeader + 4 + word(archiveHeader);
    ASSERT_LT(pages, bytes.size());
    ASSERT_EQ(word(firstPage), 0u);
    bytes.replace(firstPage, 4, "\x7F\xFF\xFF\xF0", 4);
    bytes.resize(pages + 16);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const LtNat32 live = RlEntityLiveCount();
    Heard().clear();
    EXPECT_EQ(LiEntityRestore(path.c_str()), nullptr);
    EXPECT_TRUE(Heard().empty()) << "nothing was read, so nothing was converted";
    EXPECT_EQ(RlEntityLiveCount(), live);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"tree.rla"}));
}

// A file whose reading converted something is written over in the current
// form, the original kept as "<name>.bak"; when that write fails the file
// stays as it was, the application hears 207 and the tree is still given.
TEST_F(EntityStorage, ARestoredFileThatWasConvertedIsWrittenBackSafely)
{
    auto bytesOf = [](const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    LtEntity top = Tree(1, 2);
    Of(Of(Of(top)->children[0])->children[1])->value = kConverted;
    const std::string path = m_folder + "/old.lob";
    ASSERT_EQ(LiEntitySave(top, path.c_str()), 0u);
    const std::string original = bytesOf(path);
    ASSERT_EQ(original.substr(0, 4), "LiOb");
    SetVersion(0x07040300);

    g_failWrites = true;
    Heard().clear();
    LtEntity back = LiEntityRestore(path.c_str());
    g_failWrites = false;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Heard(), (std::vector<LtNat32>{204, 207}));
    EXPECT_EQ(bytesOf(path), original) << "a failed write-back leaves the file";
    EXPECT_FALSE(std::ifstream(path + ".bak").good());
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"old.lob"})) << "no temporary file left";
    EXPECT_EQ(RlEntityTestFlags(back, 0x400), 0u);
    LiEntityDestroy(back);

    Heard().clear();
    back = LiEntityRestore(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Heard(), (std::vector<LtNat32>{204}));
    EXPECT_EQ(bytesOf(path + ".bak"), original);
    EXPECT_NE(bytesOf(path).find("LiRLA"), std::string::npos) << "written back in the current form";
    EXPECT_EQ(Dump(back), Dump(top));
    LiEntityDestroy(back);

    // Nothing converted: the file is only read.
    Of(Of(Of(top)->children[0])->children[1])->value = 5;
    const std::string plain = m_folder + "/plain.lob";
    ASSERT_EQ(LiEntitySave(top, plain.c_str()), 0u);
    Heard().clear();
    back = LiEntityRestore(plain.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(std::ifstream(plain + ".bak").good());
    LiEntityDestroy(back);
    LiEntityDestroy(top);
}

// The stored flags word of a body, read from the stream's own bytes: two
// streams that differ only in flag s (0x20000) of the top entity differ
// first in that word's second byte, which holds the bit as stored. Forms
// before version 20 store s inverted.
TEST_F(EntityStorage, FlagSIsStoredInvertedBeforeBodyVersion20)
{
    auto decoded = [](const CallerStore &store) {
        LtNat32 seeds[256];
        FixedSeeds(0, seeds);
        unsigned char forward[256], inverse[256];
        RlObjectPermutationBuild(seeds, forward, inverse);
        std::vector<unsigned char> plain(store.bytes.begin() + 1040, store.bytes.end());
        for (unsigned char &b : plain)
            b = inverse[b];
        return plain;
    };
    LtEntity top = Make("top", 1);
    for (const auto &[version, storedWhenSet] :
         {std::pair{0x07000300u, 0x00}, std::pair{0x07030300u, 0x02}}) {
        SetVersion(version);
        RlEntityNodeOf(top)->body->flags = 0x2017F;
        const std::vector<unsigned char> set = decoded(Write(top));
        RlEntityNodeOf(top)->body->flags = 0x0017F;
        const std::vector<unsigned char> clear = decoded(Write(top));
        ASSERT_EQ(set.size(), clear.size());
        size_t at = 0;
        while (at < set.size() && set[at] == clear[at])
            ++at;
        ASSERT_GE(at, 2u) << std::hex << version;
        ASSERT_LT(at + 2, set.size());
        EXPECT_EQ(set[at], storedWhenSet) << std::hex << version;
        EXPECT_EQ(clear[at], storedWhenSet ^ 0x02) << std::hex << version;
        // The rest of the word: the permission bits 0x17F.
        EXPECT_EQ(set[at - 1], 0x00);
        EXPECT_EQ(set[at + 1], 0x01);
        EXPECT_EQ(set[at + 2], 0x7F);
    }
    LiEntityDestroy(top);
}

// A tree written as headers only reads back as entities without content:
// their classes and names are there, and content operations refuse them.
TEST_P(EntityStorageForms, AHeaderOnlyTreeHoldsNamesAndClassesWithoutContent)
{
    SetVersion(GetParam());
    LtEntity top = Tree(1, 1);
    CallerStore store = Write(top, 8);
    CallerStore full = Write(top);
    EXPECT_LT(store.bytes.size(), full.bytes.size());
    Heard().clear();
    LtEntity back = Read(store);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(RlEntityGetName(back), "top");
    EXPECT_EQ(RlEntityTestFlags(back, 0x8000), 0x8000u);
    void *data = reinterpret_cast<void *>(1);
    RlEntityGetData(back, &data);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(LiEntityCopy(back, "copy"), nullptr);
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), 111u), 1);
    EXPECT_EQ(LiEntityDestroy(back), 0u);
    LiEntityDestroy(top);
}

// The header of the top entity stored in a file answers its generic
// variables; nothing read stays behind, and an open file keeps its place.
TEST_P(EntityStorageForms, AStoredTopEntityIsQueriedFromItsHeaderAlone)
{
    SetVersion(GetParam());
    LtEntity top = Tree(2, 2);
    RlEntityNodeOf(top)->body->id = 42;
    const std::string path = m_folder + "/query.lob";
    ASSERT_EQ(LiEntitySave(top, path.c_str()), 0u);
    LiEntityDestroy(top);
    const LtNat32 live = RlEntityLiveCount();
    LtData out{};
    ASSERT_EQ(RlArchiveQueryStoredEntity(path.c_str(), nullptr, 0xC, &out), 0u);
    EXPECT_EQ(out.value.n32, 42u);
    ASSERT_EQ(RlArchiveQueryStoredEntity(path.c_str(), nullptr, 0x12, &out), 0u);
    EXPECT_STREQ(out.value.str, "box");
    ASSERT_EQ(RlArchiveQueryStoredEntity(path.c_str(), nullptr, 0x1, &out), 0u);
    EXPECT_STREQ(out.value.str, "top");
    EXPECT_EQ(RlEntityLiveCount(), live);

    FILE *file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(RlArchiveQueryStoredEntity(nullptr, file, 0xC, &out), 0u);
    EXPECT_EQ(out.value.n32, 42u);
    EXPECT_EQ(std::ftell(file), 0L) << "the file keeps its place";
    std::fclose(file);

    EXPECT_EQ(RlArchiveQueryStoredEntity((m_folder + "/none.lob").c_str(), nullptr, 0xC, &out), 2u);
    const std::string damaged = m_folder + "/damaged.lob";
    std::ofstream(damaged) << "no stored tree";
    EXPECT_EQ(RlArchiveQueryStoredEntity(damaged.c_str(), nullptr, 0xC, &out), 0x20000012u);
    EXPECT_EQ(RlEntityLiveCount(), live);
}

INSTANTIATE_TEST_SUITE_P(BothForms, EntityStorageForms, ::testing::Values(0x07040300u, 0x07000300u));

} // namespace
