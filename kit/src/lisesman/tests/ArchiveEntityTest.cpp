// Archive entities over the real session manager and real files in a
// folder of the session's archive search list: records shared by
// entities on one file and by documents read twice, loading on demand and
// never again after a failure, renaming, saving through a synced
// temporary file, the variables, both stored forms with damaged inputs,
// and stored paths that try to leave their folder.
#include <gtest/gtest.h>

#include "../../licrypto/tests/CryptoTestSupport.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "../../lirlaio/tests/CallerStore.h"
#include "ElementEndFixture.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "LcArchiveOptions.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_appl.h"
#include "sn_msgs.h"
#include "sn_arciv.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_updat.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "lipoly.h"

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

std::string g_trace;

void TraceSink(const char *text)
{
    g_trace += text;
}

// The application's answer to every question (2 agrees) and the
// notifications it heard.
int g_answer = 0;
std::vector<LtNat32> g_heard;

int Answering(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *, LtNat32)
{
    g_heard.push_back(number);
    return g_answer;
}

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5EED0000u + i * 0x9E3779B9u;
}

bool Exists(const std::string &path)
{
    struct stat info
    {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::set<std::string> Listing(const std::string &folder)
{
    std::set<std::string> names;
    if (DIR *d = ::opendir(folder.c_str())) {
        while (dirent *e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

void RemoveTree(const std::string &folder)
{
    for (const std::string &name : Listing(folder)) {
        const std::string path = folder + "/" + name;
        struct stat info
        {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            RemoveTree(path);
        else
            ::unlink(path.c_str());
    }
    ::rmdir(folder.c_str());
}

std::string MakeFolder()
{
    char name[] = "/tmp/archive-test-XXXXXX";
    const char *made = ::mkdtemp(name);
    return made ? made : "";
}

class Archives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeFolder();
        outside = MakeFolder();
        ASSERT_FALSE(folder.empty());
        ASSERT_FALSE(outside.empty());
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager, LiEntryView,
              LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
              FakeNeighbourModulesEntry, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        g_answer = 0;
        g_heard.clear();
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Answering)), 0u);
        ASSERT_NE(RlEntityClassFind(1), nullptr);
        ASSERT_EQ(RlEntityRecordsStart(), 0u);
        ASSERT_EQ(RlEntitySetObjectData(RlEntityTreeRoot(), RlEntityListCreate(0, nullptr)), 0u);
        // Archives are found in the archive list's folder.
        ASSERT_EQ(RlSessionAddSearchPath(1, folder.c_str(), 0x10000, nullptr), 0u);
    }
    void TearDown() override
    {
        RlSessionTraceSetSink(nullptr);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            RlEntityDestroy(*it, 0x40000001);
        if (g_rlRegistry)
            LiSystemTerminate();
        RemoveTree(folder);
        RemoveTree(outside);
    }
    // Entities made here that nothing else ends go before the kit does.
    LtEntity Directory(const char *name) { return Made(LiEntityCreateDirectory(name, nullptr)); }
    LtEntity Archive(const char *name, const char *path, LtEntity root)
    {
        return Made(LiEntityCreateArchive(name, path, root));
    }
    LtEntity Made(LtEntity e)
    {
        if (e)
            made.push_back(e);
        return e;
    }
    LtEntity Child(LtEntity container, const char *name)
    {
        LtEntity e = Directory(name);
        EXPECT_EQ(LiEntitySetEntity(container, e, nullptr, 0x20000), 0u);
        return e;
    }
    // A stored tree "Library" holding "Red", in a file of the folder.
    std::string Library(const char *file, const char *top = "Library")
    {
        LtEntity library = Directory(top);
        Child(library, "Red");
        const std::string path = folder + "/" + file;
        EXPECT_EQ(LiEntitySave(library, path.c_str()), 0u);
        RlEntityDestroy(library, 0x40000001);
        ::unlink((path + ".bak").c_str());
        return path;
    }
    static RlArchiveRecord *Record(LtEntity archive) { return RlArchiveRecordOf(archive); }
    static LtEntity Followed(LtEntity archive)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(archive, 0x6, &d), 0u);
        return static_cast<LtEntity>(d.value.ptr);
    }
    static std::string Text(LtEntity archive, LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(archive, code, &d), 0u);
        return d.value.str ? d.value.str : "<none>";
    }
    static LtStatus SetText(LtEntity archive, LtNat32 code, const char *text)
    {
        LtData d{};
        d.type = LtTypeString;
        d.value.str = text;
        return LiEntitySetVariable(archive, code, &d);
    }
    static LtStatus Delete(LtEntity archive) { return LiEntityAction(archive, kRlArchiveDelete, nullptr); }
    static void SetVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    static CallerStore Write(LtEntity e)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(e, &store, StoreWrite, 0), 0u);
        store.at = 0;
        return store;
    }
    static LtEntity Read(CallerStore &store)
    {
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
    // A document "doc" holding an archive entity "shelf" whose record has
    // the path given and no file yet; the entities made to write it are
    // gone again, so the document is the only place the path lives.
    CallerStore Document(const char *path)
    {
        LtEntity doc = Directory("doc");
        LtEntity root = Directory("Stock");
        LtEntity archive = LiEntityCreateArchive("shelf", path, root);
        EXPECT_NE(archive, nullptr);
        EXPECT_EQ(LiEntitySetEntity(doc, archive, nullptr, 0x20000), 0u);
        CallerStore store = Write(doc);
        RlEntityDestroy(doc, 0x40000001);
        EXPECT_EQ(RlArchiveRecordCount(), 0u);
        return store;
    }
    static LtEntity Shelf(LtEntity doc)
    {
        LtEntityRef list = nullptr;
        EXPECT_EQ(LiEntityGetChildren(doc, nullptr, 0, &list), 1);
        LtEntity shelf = list ? list->entity : nullptr;
        LiEntityRefDestroy(list);
        return shelf;
    }
    std::string folder, outside;
    std::vector<LtEntity> made;
};

TEST_F(Archives, TwoEntitiesOnOneFileShareARecordAndDeletingOneKeepsTheFile)
{
    const std::string path = Library("lib.rla");
    LtEntity a = Archive("a", path.c_str(), nullptr);
    LtEntity b = Archive("b", path.c_str(), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(RlArchiveRecordCount(), 1u);
    ASSERT_EQ(Record(a), Record(b));
    EXPECT_EQ(Record(a)->references, 2) << "one count for each entity";
    LtEntity c = Made(LiEntityCopy(b, "c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Record(c), Record(a)) << "a copy shares the record";
    EXPECT_EQ(Record(a)->references, 3);
    EXPECT_EQ(LiEntityDestroy(c), 0u);
    EXPECT_EQ(Record(a)->references, 2);

    EXPECT_EQ(Delete(a), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(a));
    EXPECT_TRUE(Exists(path)) << "the other entity still holds the record";
    ASSERT_EQ(RlArchiveRecordCount(), 1u);
    EXPECT_EQ(Record(b)->references, 1);
    EXPECT_EQ(Delete(b), 0u);
    EXPECT_FALSE(Exists(path)) << "the last one takes the file";
    EXPECT_EQ(RlArchiveRecordCount(), 0u);
}

TEST_F(Archives, ArchivesLoadOnDemandAndPathsBeginWithTheirName)
{
    Library("lib.rla");
    LtEntity a = Archive(nullptr, "lib.rla", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(RlEntityGetName(a), "Library") << "named after the stored tree's top entity";
    EXPECT_EQ(Record(a)->root, nullptr) << "nothing is read before it is reached";
    EXPECT_EQ(Text(a, kRlArchiveName), "lib.rla");

    // An entity path that begins with the archive's name loads it.
    LtEntity red = RlEntityFindByPath(nullptr, "lib.rla/Red");
    ASSERT_NE(red, nullptr);
    LtEntity root = Record(a)->root;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(RlEntityGetParent(red), root);
    EXPECT_EQ(Followed(a), root) << "following the entity gives the loaded root";
    EXPECT_EQ(RlArchiveIsRoot(root), 1);
    EXPECT_EQ(RlArchiveIsRoot(red), 0);
    EXPECT_STREQ(RlArchiveRootGetName(root), "lib.rla");
    EXPECT_STREQ(RlEntityGetPath(red, 0), "/lib.rla/Red");
    EXPECT_EQ(RlArchiveRootGetFlags(root) & (kRlArchiveModified | kRlArchiveProtected), 0u);
    EXPECT_EQ(RlArchiveRootMarkModified(root), 0u);
    EXPECT_EQ(RlArchiveRootGetFlags(root) & kRlArchiveModified, kRlArchiveModified);
    EXPECT_EQ(RlArchiveRootMarkModified(red), 0x20000012u) << "not an archive root";

    g_trace.clear();
    RlSessionTraceSetSink(TraceSink);
    EXPECT_EQ(RlArchiveLookup("nothing"), nullptr);
    EXPECT_EQ(g_trace, "Archive lookup failed for \"nothing\"\n");
    EXPECT_EQ(RlEntityFindByPath(nullptr, "nothing/Red"), nullptr);
}

TEST_F(Archives, AFailedLoadIsNotRetried)
{
    const std::string path = Library("lib.rla");
    LtEntity a = Archive("a", "lib.rla", nullptr);
    ASSERT_NE(a, nullptr);
    // The file is damaged after the entity was made.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a stored tree";
    EXPECT_EQ(Followed(a), nullptr);
    EXPECT_EQ(Record(a)->flags & kRlArchiveLoadFailed, kRlArchiveLoadFailed);
    // A good file in its place is not read: the failure stands.
    Library("lib.rla");
    EXPECT_EQ(Followed(a), nullptr);
    EXPECT_EQ(RlArchiveLookup("lib.rla"), nullptr);
    EXPECT_EQ(RlArchiveLoad(Record(a), false), 2u);
    EXPECT_EQ(Record(a)->root, nullptr);
}

TEST_F(Archives, RenamingToNothingTakesTheRootsName)
{
    LtEntity root = Directory("Library");
    LtEntity a = Archive(nullptr, nullptr, root);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(RlEntityGetName(a), "Library");
    EXPECT_EQ(Record(a)->flags, kRlArchiveNoFile | kRlArchiveModified);
    EXPECT_EQ(Archive("again", nullptr, Directory("Library")), nullptr)
        << "a second archive of the same name";
    LtEntity again = Archive("same", nullptr, root);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Record(again), Record(a)) << "a second entity around the same root shares its record";
    EXPECT_EQ(LiEntityDestroy(again), 0u);
    EXPECT_FALSE(RlEntityIsDestroyed(root));
    ASSERT_EQ(SetText(a, kRlArchiveName, "Shelf"), 0u);
    EXPECT_EQ(Text(a, kRlArchiveName), "Shelf");
    EXPECT_EQ(Record(a)->originalName, nullptr) << "an archive without a file keeps no original name";
    ASSERT_EQ(SetText(a, kRlArchiveName, ""), 0u);
    EXPECT_EQ(Text(a, kRlArchiveName), "Library");
    ASSERT_EQ(SetText(a, kRlArchiveName, nullptr), 0u);
    EXPECT_EQ(Text(a, kRlArchiveName), "Library");

    // Not loaded: the name of the tree stored in the file.
    Library("lib.rla", "Stored");
    LtEntity b = Archive("b", "lib.rla", nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(SetText(b, kRlArchiveName, "Other"), 0u);
    EXPECT_STREQ(Record(b)->originalName, "lib.rla") << "the first rename of an archive with a file";
    EXPECT_STREQ(Record(b)->path, "lib.rla");
    EXPECT_NE(RlArchiveLookup("lib.rla"), nullptr) << "still found by its file";
    EXPECT_NE(RlArchiveLookup("Other"), nullptr);
    ASSERT_EQ(SetText(b, kRlArchiveName, ""), 0u);
    EXPECT_EQ(Text(b, kRlArchiveName), "Stored");

    // Neither a root nor a file to ask.
    LtEntity c = Archive(nullptr, nullptr, Directory("Loose"));
    ASSERT_NE(c, nullptr);
    RlEntityDestroy(Record(c)->root, 0x40000001);
    EXPECT_EQ(SetText(c, kRlArchiveName, ""), 0x20000402u);
}

// Archives are found by every name they answer to, and by none they gave
// up, however many the process holds and however their names changed.
TEST_F(Archives, LookupsFollowEveryNameAnArchiveTakesOrGivesUp)
{
    std::vector<LtEntity> roots, archives;
    for (int i = 0; i < 64; ++i) {
        roots.push_back(Directory(("Shelf " + std::to_string(i)).c_str()));
        archives.push_back(Archive(nullptr, nullptr, roots.back()));
        ASSERT_NE(archives.back(), nullptr) << i;
    }
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(RlArchiveLookup(("Shelf " + std::to_string(i)).c_str()), roots[i]) << i;

    // Renamed: found by the new name only (no file, so no original name).
    ASSERT_EQ(SetText(archives[5], kRlArchiveName, "Moved"), 0u);
    EXPECT_EQ(RlArchiveLookup("Moved"), roots[5]);
    EXPECT_EQ(RlArchiveLookup("Shelf 5"), nullptr);
    // The name given up can be taken by another archive.
    LtEntity taker = Archive(nullptr, nullptr, Directory("Shelf 5"));
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(RlArchiveLookup("Shelf 5"), Record(taker)->root);

    // With a file: the file and the present name find it, a name between
    // the first rename and the last does not; a new path gives up the old
    // one and the name kept from before the first rename.
    Library("lib.rla", "Stored");
    LtEntity b = Archive("b", "lib.rla", nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(SetText(b, kRlArchiveName, "Other"), 0u);
    ASSERT_EQ(SetText(b, kRlArchiveName, "Third"), 0u);
    LtEntity stored = RlArchiveLookup("lib.rla");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored, Record(b)->root);
    EXPECT_EQ(RlArchiveLookup("Third"), stored);
    EXPECT_EQ(RlArchiveLookup("Other"), nullptr);
    Library("new.rla", "Newer");
    ASSERT_EQ(SetText(b, kRlArchivePath, "new.rla"), 0u);
    EXPECT_EQ(RlArchiveLookup("lib.rla"), nullptr);
    EXPECT_EQ(RlArchiveLookup("Third"), Record(b)->root);
    LtEntity c = Archive("c", "new.rla", nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Record(c), Record(b)) << "an entity on the new path shares the record";

    // Destroyed: its names find nothing.
    EXPECT_EQ(LiEntityDestroy(archives[9]), 0u);
    EXPECT_EQ(RlArchiveLookup("Shelf 9"), nullptr);
    EXPECT_EQ(RlArchiveLookup("Shelf 10"), roots[10]);
}

TEST_F(Archives, VariablesAnswerByTheirTable)
{
    LtEntity root = Directory("Library");
    LtEntity a = Archive(nullptr, nullptr, root);
    ASSERT_NE(a, nullptr);
    const LtData word = RlDataNat32(1), flags = RlDataNat32(0x10, LtTypeBitfield);
    LtData empty{};
    empty.type = LtTypeString;
    empty.value.str = "";
    const struct
    {
        LtNat32 code;
        const LtData *value;
        LtStatus status;
    } cases[] = {
        {kRlArchivePath, &empty, 0x20000012},        {kRlArchivePath, &word, 0x20000012},
        {kRlArchiveName, &word, 0x20000012},         {kRlArchiveFlags, &word, 0x20000012},
        {kRlArchiveRootVariable, &word, 0x20000012}, {0x508009, &word, 2},
        {kRlArchivePath | 0x10000, &word, 0},        {kRlArchiveFlags, &flags, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LiEntitySetVariable(a, c.code, c.value), c.status) << std::hex << c.code;
    LtData out{};
    ASSERT_EQ(LiEntityGetVariable(a, kRlArchiveFlags, &out), 0u);
    EXPECT_EQ(out.value.n32, 0x10u) << "the visible bits; the top byte stays inside";
    EXPECT_EQ(Record(a)->flags, kRlArchiveNoFile | 0x10);
    EXPECT_EQ(Text(a, kRlArchivePath), "<none>");
    ASSERT_EQ(SetText(a, kRlArchivePath, "shelf.rla"), 0u);
    EXPECT_EQ(Text(a, kRlArchivePath), "shelf.rla");
    EXPECT_EQ(LiEntityGetVariable(a, 0x508009, &out), 2u);
    g_trace.clear();
    RlSessionTraceSetSink(TraceSink);
    EXPECT_EQ(LiEntityDebug(a, 0x1000200), 0u);
    EXPECT_EQ(g_trace, "-> shelf.rla\n");
}

TEST_F(Archives, SavingWritesTheTreeThroughATemporaryFile)
{
    LtEntity root = Directory("Library");
    Child(root, "Red");
    LtEntity a = Archive("a", (folder + "/new.rla").c_str(), root);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(RlArchiveSave(a, nullptr), 0u);
    EXPECT_EQ(Listing(folder), std::set<std::string>{"new.rla"}) << "no temporary left beside it";
    EXPECT_EQ(Record(a)->flags & (kRlArchiveModified | kRlArchiveNoFile), 0u);
    EXPECT_EQ(std::count(g_heard.begin(), g_heard.end(), 118), 1);
    EXPECT_EQ(RlArchiveSave(a, nullptr), 0u) << "nothing to do while unmodified";
    LtEntity back = Made(LiEntityRestore((folder + "/new.rla").c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(RlEntityGetName(back), "Library");
    EXPECT_NE(RlEntityFindByPath(back, "Red"), nullptr);
    RlEntityDestroy(back, 0x40000001);

    // A protected archive is saved only when the application agrees.
    const LtData protect = RlDataNat32(kRlArchiveProtected, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(a, kRlArchiveFlags, &protect), 0u);
    ASSERT_EQ(RlArchiveRootMarkModified(root), 0u);
    g_answer = 0;
    g_heard.clear();
    EXPECT_EQ(RlArchiveSave(a, nullptr), 0x20000012u);
    EXPECT_EQ(g_heard, std::vector<LtNat32>{120});
    g_answer = 2;
    EXPECT_EQ(RlArchiveSave(a, nullptr), 0u);
    EXPECT_EQ(Listing(folder), (std::set<std::string>{"new.rla", "new.rla.bak"}))
        << "the file as it was stays beside it";
    EXPECT_EQ(RlArchiveSave(Directory("stray"), nullptr), 0x20000012u) << "neither an archive nor a root";
}

// Write access below an archive root follows the archive's protection
// through every way it changes, however deep the entity lies, and the
// kit's answer to "is any archive protected" (which spares the access
// checks their walk to the top while none is) follows it too.
TEST_F(Archives, WritesBelowAnArchiveAreRefusedExactlyWhileItIsProtected)
{
    // The tree goes with the archive, so none of it is in `made`.
    LtEntity root = LiEntityCreateDirectory("Library", nullptr);
    LtEntity leaf = root;
    for (int depth = 0; depth < 40; ++depth) {
        LtEntity below = LiEntityCreateDirectory(("level " + std::to_string(depth)).c_str(), nullptr);
        ASSERT_EQ(LiEntitySetEntity(leaf, below, nullptr, 0x20000), 0u);
        leaf = below;
    }
    LtEntity elsewhere = Directory("Elsewhere");
    LtEntity a = Archive("a", (folder + "/deep.rla").c_str(), root);
    ASSERT_NE(a, nullptr);
    const LtData protect = RlDataNat32(kRlArchiveProtected, LtTypeBitfield);
    const LtData open = RlDataNat32(0, LtTypeBitfield);
    struct Step
    {
        const char *what;
        const LtData *flags; // none: the archive goes
        int anyProtected;
        LtNat32 leafWrite;
    } steps[] = {
        {"made unprotected", nullptr, 0, 2},     {"protected", &protect, 1, 0},
        {"protected again", &protect, 1, 0},     {"opened", &open, 0, 2},
        {"protected once more", &protect, 1, 0},
    };
    for (const Step &step : steps) {
        if (step.flags) {
            ASSERT_EQ(LiEntitySetVariable(a, kRlArchiveFlags, step.flags), 0u) << step.what;
        }
        EXPECT_EQ(RlArchiveAnyProtected(), step.anyProtected) << step.what;
        EXPECT_EQ(RlEntityCheckAccess(leaf, 0x2, 0), step.leafWrite) << step.what;
        EXPECT_EQ(RlEntityCheckAccess(root, 0x2, 0), step.leafWrite) << step.what;
        EXPECT_EQ(RlEntityCheckAccess(leaf, 0x1, 0), 1u) << step.what << ": reading stays";
        EXPECT_EQ(RlEntityCheckAccess(elsewhere, 0x2, 0), 2u) << step.what << ": outside the archive";
    }
    // A protected archive that goes takes its protection with it.
    made.erase(std::remove(made.begin(), made.end(), a), made.end());
    RlEntityDestroy(a, 0x40000001);
    EXPECT_EQ(RlArchiveRecordCount(), 0u);
    EXPECT_EQ(RlArchiveAnyProtected(), 0);
    EXPECT_EQ(RlEntityCheckAccess(elsewhere, 0x2, 0), 2u);
}

// A document's archive entity takes the record of the archive it names: a
// second read of the same document adds a count, no record.
class ArchiveStorage : public Archives, public ::testing::WithParamInterface<LtNat32>
{};

TEST_P(ArchiveStorage, ReadingADocumentTwiceGivesOneRecord)
{
    SetVersion(GetParam());
    Library("lib.rla", "Stock");
    CallerStore first = Document("lib.rla");
    LtEntity one = Made(Read(first));
    ASSERT_NE(one, nullptr);
    LtEntity two = Made(Read(first));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(RlArchiveRecordCount(), 1u);
    RlArchiveRecord *r = Record(Shelf(one));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Record(Shelf(two)), r);
    EXPECT_EQ(r->references, 2);
    EXPECT_STREQ(RlEntityGetName(Shelf(one)), "shelf");
    EXPECT_STREQ(r->path, "lib.rla");
    // Before names were stored the archive is named after the tree in its
    // file; later it keeps the name written, whose own string the path is.
    const bool named = GetParam() != 0x05000300u;
    EXPECT_STREQ(r->name, named ? "lib.rla" : "Stock");
    EXPECT_EQ(r->path == r->name, named);
    CallerStore second = Write(one);
    EXPECT_TRUE(first.bytes == second.bytes);
    // Found in the archive folder when followed.
    LtEntity root = Followed(Shelf(two));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(RlEntityGetName(root), "Stock");
    RlEntityDestroy(one, 0x40000001);
    EXPECT_EQ(r->references, 1);
    RlEntityDestroy(two, 0x40000001);
    EXPECT_EQ(RlArchiveRecordCount(), 0u);
    EXPECT_TRUE(Exists(folder + "/lib.rla")) << "destroying is not deleting";
}

TEST_P(ArchiveStorage, TruncatedAndDamagedDocumentsFailAndLeaveNothing)
{
    SetVersion(GetParam());
    Library("lib.rla", "Stock");
    CallerStore store = Document("lib.rla");
    const LtNat32 live = RlEntityLiveCount();
    for (size_t limit = 0; limit < store.bytes.size(); ++limit) {
        CallerStore cut = store;
        cut.bytes.resize(limit);
        ASSERT_EQ(Read(cut), nullptr) << "cut at " << limit;
        ASSERT_EQ(RlEntityLiveCount(), live) << "cut at " << limit;
        ASSERT_EQ(RlArchiveRecordCount(), 0u) << "cut at " << limit;
    }
    for (size_t at = 0; at < store.bytes.size(); ++at) {
        CallerStore damaged = store;
        damaged.bytes[at] ^= 0x5A;
        if (LtEntity e = Read(damaged))
            RlEntityDestroy(e, 0x40000001);
        ASSERT_EQ(RlEntityLiveCount(), live) << "damaged at " << at;
        ASSERT_EQ(RlArchiveRecordCount(), 0u) << "damaged at " << at;
    }
    EXPECT_EQ(Listing(folder), std::set<std::string>{"lib.rla"}) << "reading never writes or deletes";
}

// Object stream before and after names were stored, and the tagged archive.
INSTANTIATE_TEST_SUITE_P(Forms, ArchiveStorage, ::testing::Values(0x05000300u, 0x07000300u, 0x07040300u));

// Paths a document names are names inside the search folders: what leaves
// them is refused, and an absolute path is looked for by its last part.
TEST_P(ArchiveStorage, StoredPathsStayInsideTheSearchFolders)
{
    SetVersion(GetParam());
    Library("lib.rla", "Stock");
    // Outside the folder: a file, and a link to it and to its folder.
    const std::string victim = outside + "/victim.rla";
    {
        LtEntity tree = Directory("Victim");
        ASSERT_EQ(LiEntitySave(tree, victim.c_str()), 0u);
        RlEntityDestroy(tree, 0x40000001);
    }
    ASSERT_EQ(::symlink(victim.c_str(), (folder + "/link.rla").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "/sub").c_str()), 0);
    ASSERT_EQ(::mkdir((folder + "/dir.rla").c_str(), 0700), 0);

    // An absolute path is its last part, found in the folder.
    {
        CallerStore store = Document((outside + "/lib.rla").c_str());
        LtEntity doc = Made(Read(store));
        ASSERT_NE(doc, nullptr);
        LtEntity root = Followed(Shelf(doc));
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(RlEntityGetName(root), "Stock");
        RlEntityDestroy(doc, 0x40000001);
    }
    // Links that leave the folder and what is no regular file: nothing is
    // read, saving and deleting are refused, nothing outside changes.
    for (const char *path : {"link.rla", "sub/victim.rla", "dir.rla"}) {
        CallerStore store = Document(path);
        LtEntity doc = Made(Read(store));
        ASSERT_NE(doc, nullptr) << path;
        LtEntity shelf = Shelf(doc);
        EXPECT_EQ(Followed(shelf), nullptr) << path;
        EXPECT_EQ(Record(shelf)->flags & kRlArchiveLoadFailed, kRlArchiveLoadFailed) << path;
        EXPECT_EQ(RlArchiveResolvePath(Record(shelf), true), "") << path;
        EXPECT_EQ(Delete(shelf), 0x20000012u) << path;
        EXPECT_EQ(RlArchiveRecordCount(), 0u) << path;
        RlEntityDestroy(doc, 0x40000001);
    }
    // A path that climbs out of its folder fails the document's read.
    for (const char *path : {"../victim.rla", "sub/../../victim.rla"}) {
        CallerStore store = Document(path);
        EXPECT_EQ(Read(store), nullptr) << path;
        EXPECT_EQ(RlArchiveRecordCount(), 0u) << path;
    }
    EXPECT_TRUE(Exists(victim));
    EXPECT_TRUE(Exists(folder + "/dir.rla"));
    EXPECT_EQ(Listing(outside), std::set<std::string>{"victim.rla"});

    // A stored record is saved only inside its folder.
    {
        CallerStore store = Document("link.rla");
        LtEntity doc = Made(Read(store));
        ASSERT_NE(doc, nullptr);
        RlArchiveRecord *r = Record(Shelf(doc));
        LtEntity fresh = Directory("Fresh");
        r->root = fresh;
        r->flags |= kRlArchiveModified;
        EXPECT_EQ(RlArchiveSave(Shelf(doc), nullptr), 0x20000012u);
        EXPECT_EQ(Listing(outside), std::set<std::string>{"victim.rla"});
        RlEntityDestroy(doc, 0x40000001);
    }
}

// The element's end-read on a frame made here: a path with ".." (or a
// name standing for one) is refused with 0x20000012, a missing name with
// 2, and a missing file name is the name.
TEST_F(Archives, TheElementEndReadChecksItsAttributes)
{
    const struct
    {
        const char *name, *path;
        LtStatus out;
        const char *stored;
    } cases[] = {
        {"shelf", "../up.rla", 0x20000012, nullptr},
        {"shelf", "a/../../up.rla", 0x20000012, nullptr},
        {"..", nullptr, 0x20000012, nullptr},
        {nullptr, "lib.rla", 2, nullptr},
        {"", "lib.rla", 2, nullptr},
        {"shelf", "/", 0x20000012, nullptr},
        {"shelf", nullptr, 0, "shelf"},
        {"shelf", "a\\b.rla", 0, "a\\b.rla"},
    };
    for (const auto &c : cases) {
        {
            ElementEnd<RlArchiveRecord> element(0x170010);
            ASSERT_NE(element.frame.tag, nullptr);
            if (c.name) {
                ASSERT_EQ(RlArchiveAttributeSetString(element.frame.attributes, 1, c.name), 0u);
            }
            if (c.path) {
                ASSERT_EQ(RlArchiveAttributeSetString(element.frame.attributes, 2, c.path), 0u);
            }
            EXPECT_EQ(element.End(), c.out) << (c.path ? c.path : "none");
            RlArchiveRecord *r = element.Built();
            EXPECT_EQ(r != nullptr, c.stored != nullptr);
            if (r) {
                EXPECT_STREQ(r->path, c.stored);
                EXPECT_TRUE(r->storedPath);
                EXPECT_EQ(RlArchiveRecordCount(), 1u);
            }
        }
        EXPECT_EQ(RlArchiveRecordCount(), 0u) << "the element frees what it built";
    }
}

// Access checks read the list from other threads while this one makes and
// ends archives.
TEST_F(Archives, TheListIsReadSafelyFromOtherThreads)
{
    LtEntity root = Directory("Fixed");
    LtEntity fixed = Archive(nullptr, nullptr, root);
    ASSERT_NE(fixed, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (RlArchiveRootGetFlags(root) != (kRlArchiveModified) || RlArchiveIsRoot(root) != 1)
                    ++wrong;
                RlArchiveRecordCount();
            }
        });
    for (int i = 0; i < 200; ++i) {
        LtEntity other = Directory(("Other" + std::to_string(i)).c_str());
        LtEntity a = Archive(nullptr, nullptr, other);
        ASSERT_NE(a, nullptr);
        RlArchiveRootMarkModified(other);
        LiEntityDestroy(a);
    }
    stop = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(RlArchiveRecordCount(), 1u);
}

// The application data archive: "rlpda.rla" when the search paths hold
// it, else the merge of the module archives, whose search for a prefix
// stops at the first number missing; loaded as "Manager", whose identity
// is put back after.
TEST_F(Archives, ApplicationDataIsTheDataArchiveOrTheMergeOfTheModuleArchivesUpToTheFirstGap)
{
    size_t prefixes = 0;
    const char *const *prefix = RlApplicationArchivePrefixes(&prefixes);
    ASSERT_EQ(prefixes, 18u);
    EXPECT_STREQ(prefix[0], "rltestpre");
    EXPECT_STREQ(prefix[17], "rltestpost");
    // Library trees holding one child each: 001 and 002, then 004 after a gap.
    auto store = [&](const char *file, const char *child) {
        LtEntity library = Directory("Library");
        Child(library, child);
        EXPECT_EQ(LiEntitySave(library, (folder + "/" + file).c_str()), 0u);
        RlEntityDestroy(library, 0x40000001);
    };
    store("rltestpre001.rla", "Red");
    store("rltestpre002.rla", "Green");
    store("rltestpre004.rla", "Blue");
    store("rltestpost001.rla", "Grey");
    RlApplicationRecord *application = RlApplicationGet();
    ASSERT_NE(application, nullptr);
    const LtNat32 identity = RlSessionCurrentUser();
    ASSERT_NE(identity, 2u | 2u << 22) << "the test needs another user current";
    g_trace.clear();
    RlSessionTraceSetSink(TraceSink);
    ASSERT_EQ(RlApplicationDataLoad(0), 0u);
    RlSessionTraceSetSink(nullptr);
    std::string merged;
    for (size_t at = g_trace.find("Merged"); at != std::string::npos; at = g_trace.find("Merged", at + 1))
        merged += g_trace.substr(at, g_trace.find('\n', at) + 1 - at);
    EXPECT_EQ(merged, "Merged \"rltestpre002.rla\"\nMerged \"rltestpost001.rla\"\n");
    EXPECT_EQ(RlSessionCurrentUser(), identity);
    LtEntity archive = application->dataArchive;
    ASSERT_NE(archive, nullptr);
    LtEntity root = Followed(archive);
    ASSERT_NE(root, nullptr);
    // The merged tree and its archive are named by message 1000's reference
    // (read back as the message's text), no longer by the first tree.
    EXPECT_NE(Text(root, 0x8001), "Library");
    EXPECT_EQ(Text(archive, 0x508001), Text(root, 0x8001));
    for (const char *child : {"Red", "Green", "Grey"})
        EXPECT_NE(RlEntityFindByPath(root, child), nullptr) << child;
    EXPECT_EQ(RlEntityFindByPath(root, "Blue"), nullptr) << "the search went past the gap at 003";
}

TEST_F(Archives, ApplicationDataPrefersRlpdaAndWithoutAnyArchiveThereIsNone)
{
    RlApplicationRecord *application = RlApplicationGet();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(RlApplicationDataLoad(0), 2u);
    EXPECT_EQ(application->dataArchive, nullptr);

    Library("rlpda.rla", "Data");
    LtEntity module = Directory("Library");
    Child(module, "Blue");
    ASSERT_EQ(LiEntitySave(module, (folder + "/rltestpre001.rla").c_str()), 0u);
    ASSERT_EQ(RlApplicationDataLoad(0), 0u);
    ASSERT_NE(application->dataArchive, nullptr);
    LtEntity root = Followed(application->dataArchive);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(RlEntityFindByPath(root, "Red"), nullptr);
    EXPECT_EQ(RlEntityFindByPath(root, "Blue"), nullptr);
    // Flag 0x10 passes the data archive by: the module archives are merged.
    ASSERT_EQ(RlApplicationDataLoad(0x10), 0u);
    root = Followed(application->dataArchive);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(RlEntityFindByPath(root, "Blue"), nullptr);
}

// A damaged module archive ends its prefix's search as a missing one does:
// the trees before it make the data archive.
TEST_F(Archives, ADamagedModuleArchiveEndsItsPrefixsSearch)
{
    LtEntity library = Directory("Library");
    Child(library, "Red");
    ASSERT_EQ(LiEntitySave(library, (folder + "/rltestpre001.rla").c_str()), 0u);
    Child(library, "Green");
    const std::string second = folder + "/rltestpre002.rla", third = folder + "/rltestpre003.rla";
    ASSERT_EQ(LiEntitySave(library, second.c_str()), 0u);
    ASSERT_EQ(LiEntitySave(library, third.c_str()), 0u);
    std::filesystem::resize_file(second, std::filesystem::file_size(second) / 2);
    ASSERT_EQ(RlApplicationDataLoad(0), 0u);
    LtEntity root = Followed(RlApplicationGet()->dataArchive);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(RlEntityFindByPath(root, "Red"), nullptr);
    EXPECT_EQ(RlEntityFindByPath(root, "Green"), nullptr);
}

} // namespace
