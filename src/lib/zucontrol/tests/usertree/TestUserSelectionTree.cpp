// User selection trees for scripts: the tree specification (defaults,
// numbers stored as given, its level list), SaveToFile written whole into
// the user's data folder only (unless the host allows any path) and read
// back equal, a failed write that keeps the old file byte for byte, and the
// plug-in wrapper: snapshots from GetTreeSpec, SetTreeSpec reaching the
// plug-in and its open trees, saving under the plug-in's name, the lock
// cases and a script that defines a tab.
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "../values/ValueTestKit.h"
#include "TkTestChildProcess.h"
#include "find/tkOpFindCondition.h"
#include "find/tkOpUserFindSpec.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpUserSelectionTreeInterface.h"
#include "usertree/tkOpUserSelectionTree.h"

namespace
{
// Reading and writing a property share one id and are told apart by the invoke flags, so kTop
// serves both the get and the put. Ids mean something only together with their wrapper:
// kUserString and kName below are the same number on two different objects.
constexpr DISPID kUserString = 1610809344, kTop = 1610809346, kBottom = 1610809348, kSaveToFile = 1610809350,
                 kUserFindSpecs = 1610809351;
constexpr DISPID kName = 1610809344, kVersion = 1610809345, kSetTreeSpec = 1610809346,
                 kGetTreeSpec = 1610809347, kSaveFileToAppSpecDir = 1610809348;

// Returns an empty pointer when the variant holds no object or the object has no IDispatch, so
// callers test the result before they go on.
LcAuPtr<IDispatch> AsDispatch(const LcAuVariant &v)
{
    if (v.vt == VT_DISPATCH)
        return LcAuPtr<IDispatch>(v.pdispVal);
    IDispatch *d = nullptr;
    if (v.vt == VT_UNKNOWN && v.punkVal)
        v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&d));
    // QueryInterface has already counted the reference it hands out, so it is adopted here. If no
    // query ran, d is still null.
    return LcAuPtr<IDispatch>::Adopt(d);
}

// Sends the same call down one of two routes, by dispatch id or by member name. Tests loop over
// byName so that a member whose id and name lead to different places is noticed.
CallResult Call(IDispatch *w, bool byName, DISPID id, const char *name, std::uint16_t flags,
                std::vector<LcAuVariant> args = {})
{
    return byName ? InvokeName(w, name, flags, std::move(args)) : InvokeId(w, id, flags, std::move(args));
}

// Keeps just the low byte of each 16-bit unit, so only ASCII text comes through as it was; a null
// pointer gives an empty string.
std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// Widens byte by byte without decoding UTF-8, so it is right for ASCII only. Text with other
// characters is passed as a u"" literal or through LcAuVariant::Str.
std::u16string Wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

// The pointer belongs to the string passed in. A temporary lives until the end of the full
// expression, which covers a call such as ReadContents(W(Wide(path))), but the result must not be
// kept in a variable.
const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// Binary mode keeps the comparison exact. A file that can't be opened reads as empty, so a test
// that compares two readings must first check that one of them isn't empty.
std::string Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A set makes the comparison independent of the order readdir gives. A folder that can't be opened
// also lists as empty.
std::set<std::string> Listing(const std::string &folder)
{
    std::set<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Deletes depth first, because rmdir takes only an empty folder. An empty name means that SetUp
// stopped before it made that folder, and there is nothing to delete.
void RemoveTree(const std::string &folder)
{
    if (folder.empty())
        return;
    for (const std::string &name : Listing(folder)) {
        const std::string path = folder + "/" + name;
        struct stat info;
        // lstat looks at the entry itself, so a link to a folder is unlinked and not entered. With
        // stat, the link "away" that one test puts into the scratch folder would lead the deletion
        // into m_outside.
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            RemoveTree(path);
        else
            unlink(path.c_str());
    }
    rmdir(folder.c_str());
}

// A level specification with every field away from its default.
LcOpUserFindSpec Level(int seed)
{
    // The seed keeps levels apart. Level(2) is named "Level é 2", has icon 20 + 2 = 22, condition
    // 6 + 2 = 8 and is not continued, while Level(1) has icon 21, condition 7 and is continued.
    // Tests below rely on the 22 and the 7.
    LcOpUserFindSpec spec;
    spec.SetNameMode(LcOpUserFindSpec::eNAME_EXPLICIT);
    spec.SetExplicitName(W(u"Level \u00e9 " + Wide(std::to_string(seed))));
    spec.SetGroupMode(LcOpUserFindSpec::eGROUP_NONE);
    spec.SetTextFormatMode(LcOpUserFindSpec::eTEXT_FORMAT_STANDARD);
    spec.SetExplicitTextFormatValue(1);
    spec.SetIconMode(LcOpUserFindSpec::eICON_STANDARD);
    spec.SetExplicitIconValue(static_cast<unsigned>(20 + seed));
    spec.SetSearchMode(1);
    spec.SetSelectionDisjoint(0);
    spec.SetContinued(seed % 2);
    LcOpFindCondition condition;
    condition.SetCondition(static_cast<unsigned>(6 + seed));
    condition.SetFlags(0x40);
    spec.AddCondition(condition);
    return spec;
}

// A review state, the user's data folder pointed at a private folder when
// the program has not set one, and a private folder inside it.
class UserTree : public ::testing::Test
{
protected:
    // The order matters: the variable is set before the data folder is asked for, and the scratch
    // folder is made inside the folder that comes back. A failed ASSERT here skips the test body,
    // but TearDown still runs.
    void SetUp() override
    {
        const char *old = std::getenv("XDG_DATA_HOME");
        // Unset and set to nothing are different states of the variable, so a flag is kept beside
        // the text for TearDown to restore the right one.
        m_had_xdg = old != nullptr;
        m_old_xdg = old ? old : "";
        std::string home = "/tmp/usertree-data-XXXXXX";
        // mkdtemp writes the final name over the X's, so it needs a buffer it can change. The
        // member is assigned only after success, which keeps an unused template name out of the
        // clean-up.
        ASSERT_NE(mkdtemp(home.data()), nullptr);
        m_home = home;
        setenv("XDG_DATA_HOME", m_home.c_str(), 1);
        // True when the program has named no user search folder of its own. Then the data folder
        // may not exist yet and has to be made below.
        m_own_data = LcUWideString::IsEmpty(LcUResource::GetDataSearchDir(LcUResource::eSearchUser));

        LcUWideStringBuffer data;
        tkOpUserSelectionTreeSpec::UserDataFolder(&data);
        m_data = Narrow(data.GetString());
        ASSERT_FALSE(m_data.empty());
        // The folder under the private XDG_DATA_HOME is made here.
        if (m_own_data)
            mkdir(m_data.c_str(), 0700);
        // mkdtemp creates only the last part of the path, so m_data must exist by now. The scratch
        // folder lies inside the permitted area, and m_outside, made under /tmp, serves as the
        // forbidden one.
        std::string scratch = m_data + "/usertree-test-XXXXXX";
        ASSERT_NE(mkdtemp(scratch.data()), nullptr);
        m_scratch = scratch;
        std::string outside = "/tmp/usertree-outside-XXXXXX";
        ASSERT_NE(mkdtemp(outside.data()), nullptr);
        m_outside = outside;
    }
    void TearDown() override
    {
        // The switch is static and shared by all tree specifications. Resetting it here keeps a
        // test that stopped half way from leaving later tests with every path allowed.
        tkOpUserSelectionTreeSpec::SetAnyPathAllowed(false);
        RemoveTree(m_scratch);
        RemoveTree(m_outside);
        RemoveTree(m_home);
        // The variable goes back to what it was, or is removed if it was not set, so that later
        // tests in this process see the original environment.
        if (m_had_xdg)
            setenv("XDG_DATA_HOME", m_old_xdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

    // The final true gives the new specification to the wrapper, which frees it. The plug-in tests
    // pass false instead, because their plug-ins live on the stack.
    LcAuPtr<IDispatch> NewTree()
    {
        return s.Make<tkOpUserSelectionTreeSpec>(new LcOpUserSelectionTreeSpec, s.Permanent(), true);
    }
    CallResult Save(IDispatch *tree, const std::string &path)
    {
        // Goes by id and returns the whole result, so that callers can check both the HRESULT and
        // the error code.
        return InvokeId(tree, kSaveToFile, DISPATCH_METHOD, {LcAuVariant::Str(path.c_str())});
    }

    ValueState s;
    bool m_had_xdg = false;
    bool m_own_data = false;
    // Each path stays empty until its folder has been made, which is what lets TearDown run after
    // a SetUp that failed early.
    std::string m_old_xdg, m_home, m_data, m_scratch, m_outside;
};
} // namespace

TEST_F(UserTree, ANewSpecificationReadsItsDefaultsAndStoresNumbersAsGiven)
{
    for (bool byName : {false, true}) {
        // Each pass needs a new tree, since the pass before has changed the values whose defaults
        // are read here.
        LcAuPtr<IDispatch> tree = NewTree();
        CallResult title = Call(tree.Get(), byName, kUserString, "UserString", DISPATCH_PROPERTYGET);
        ASSERT_EQ(title.value.vt, VT_BSTR);
        // SysStringLen gives 0 for a null BSTR as well, so the pointer is checked separately: an
        // empty title has to arrive as a real string of length zero.
        EXPECT_NE(title.value.bstrVal, nullptr);
        EXPECT_EQ(SysStringLen(title.value.bstrVal), 0u);
        EXPECT_EQ(Call(tree.Get(), byName, kTop, "Top", DISPATCH_PROPERTYGET).value.lVal, 0);
        EXPECT_EQ(Call(tree.Get(), byName, kBottom, "Bottom", DISPATCH_PROPERTYGET).value.lVal, 0);
        LcAuPtr<IDispatch> specs =
            AsDispatch(Call(tree.Get(), byName, kUserFindSpecs, "UserFindSpecs", DISPATCH_METHOD).value);
        ASSERT_TRUE(specs.Get());
        EXPECT_EQ(InvokeName(specs.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(tree.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  "tkOpUserSelectionTreeSpec");

        // Nothing is clamped or rejected, not even a negative number. Bottom gets value + 1, so
        // the pairs are 7 and 8, -3 and -2, 2 and 3, and a mix-up of the two properties can't go
        // unnoticed.
        for (std::int32_t value : {7, -3, 2}) {
            ASSERT_EQ(
                Call(tree.Get(), byName, kTop, "Top", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(value)}).hr,
                S_OK);
            ASSERT_EQ(Call(tree.Get(), byName, kBottom, "Bottom", DISPATCH_PROPERTYPUT,
                           {LcAuVariant::I4(value + 1)})
                          .hr,
                      S_OK);
            EXPECT_EQ(Call(tree.Get(), byName, kTop, "Top", DISPATCH_PROPERTYGET).value.lVal, value);
            EXPECT_EQ(Call(tree.Get(), byName, kBottom, "Bottom", DISPATCH_PROPERTYGET).value.lVal,
                      value + 1);
        }
        // The text holds a four-byte UTF-8 character, which takes two UTF-16 units in a BSTR. It
        // comes back equal only if both conversions treat the pair as one character.
        const char *text = "Pumps \xF0\x9F\x94\xA7 by type";
        ASSERT_EQ(Call(tree.Get(), byName, kUserString, "UserString", DISPATCH_PROPERTYPUT,
                       {LcAuVariant::Str(text)})
                      .hr,
                  S_OK);
        EXPECT_EQ(
            LcAuNarrowBstr(
                Call(tree.Get(), byName, kUserString, "UserString", DISPATCH_PROPERTYGET).value.bstrVal),
            text);
    }
}

TEST_F(UserTree, SaveToFileWritesWhatTheReaderReadsBack)
{
    LcAuPtr<IDispatch> tree = NewTree();
    LcAuPtr<IDispatch> specs = AsDispatch(InvokeName(tree.Get(), "UserFindSpecs", DISPATCH_METHOD).value);
    // Each level wrapper is released at the end of its pass, so the two levels counted and saved
    // below have to be held by the tree itself.
    for (int seed : {1, 2}) {
        LcAuPtr<IDispatch> level =
            s.Make<tkOpUserFindSpec>(new LcOpUserFindSpec(Level(seed)), s.Permanent(), true);
        ASSERT_EQ(InvokeName(specs.Get(), "Add", DISPATCH_METHOD, {Dispatch(level.Get())}).hr, S_OK);
    }
    InvokeName(tree.Get(), "UserString", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Equipment \xC3\xA9")});
    InvokeName(tree.Get(), "Top", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(2)});
    InvokeName(tree.Get(), "Bottom", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(5)});
    // Unwrap reaches the specification behind the wrapper. It still belongs to the wrapper, so the
    // pointer is good only while tree is held.
    const LcOpUserSelectionTreeSpec *kernel = tkOpUserSelectionTreeSpec::Unwrap(tree.Get(), true);
    ASSERT_EQ(kernel->GetNumSpecs(), 2);

    const std::string path = m_scratch + "/equipment.spc";
    CallResult r = Save(tree.Get(), path);
    ASSERT_EQ(r.hr, S_OK) << r.description;
    // Reading into a separate object makes the comparison go through the file and not through
    // memory the two might share.
    LcOpUserSelectionTreeSpec back;
    ASSERT_EQ(back.ReadContents(W(Wide(path))), 1);
    EXPECT_EQ(back, *kernel);
    // GetSpec counts from 0, so index 1 is the level made with seed 2 and its icon is 20 + 2 = 22.
    // The scripts' Item counts from 1.
    EXPECT_EQ(back.GetSpec(1)->GetExplicitIconValue(), 22u);
    // Written again over the old file, nothing else is left beside it.
    InvokeName(tree.Get(), "Top", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)});
    // The second save goes by name, so both routes to SaveToFile are used in this test.
    ASSERT_EQ(InvokeName(tree.Get(), "SaveToFile", DISPATCH_METHOD, {LcAuVariant::Str(path.c_str())}).hr,
              S_OK);
    ASSERT_EQ(back.ReadContents(W(Wide(path))), 1);
    EXPECT_EQ(back.GetTop(), LcOpUserSelectionTreeSpec::eTOP_FILES);
    EXPECT_EQ(Listing(m_scratch), (std::set<std::string>{"equipment.spc"}));
    // A relative path inside the folder is taken as the process sees it.
    char here[4096];
    // The working folder belongs to the whole process. It is noted first and put back before the
    // final check, so that later tests don't start in a folder that has been deleted.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(m_scratch.c_str()), 0);
    // EXPECT and not ASSERT: a failure here must not skip the chdir that leads back.
    EXPECT_EQ(Save(tree.Get(), "relative.spc").hr, S_OK);
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(Listing(m_scratch), (std::set<std::string>{"equipment.spc", "relative.spc"}));
}

TEST_F(UserTree, SaveToFileRefusesPathsOutsideTheUsersDataFolder)
{
    LcAuPtr<IDispatch> tree = NewTree();
    // Seen as text, a path through this link stays inside the scratch folder. Only resolving the
    // link shows that it ends in m_outside.
    ASSERT_EQ(symlink(m_outside.c_str(), (m_scratch + "/away").c_str()), 0);
    // Going up from the root stays at the root, so surplus ".." steps do no harm. The path starts
    // with the permitted folder and still resolves to up.spc in m_outside, so comparing prefixes
    // is not enough to refuse it.
    const std::string escape = m_scratch + "/../../../../../../../../../../.." + m_outside + "/up.spc";
    const std::string cases[] = {m_outside + "/a.spc",
                                 escape,
                                 m_scratch + "/away/linked.spc", // a link inside that leads out
                                 m_scratch + "/missing/a.spc",   // no such folder
                                 m_scratch + "/",
                                 m_scratch + "/..",
                                 m_scratch + "/.",
                                 "",
                                 "/"};
    // Each refusal must carry the same pair, the HRESULT 0x80040000 and the code 500, whatever the
    // reason. The path is printed because one message would otherwise look like the next.
    for (const std::string &path : cases) {
        CallResult r = Save(tree.Get(), path);
        EXPECT_EQ(r.hr, static_cast<HRESULT>(0x80040000u)) << path;
        EXPECT_EQ(r.code, 500) << path;
    }
    // A NUL inside the name would make the checked path differ from the
    // written one.
    LcAuVariant nul;
    nul.vt = VT_BSTR;
    // The BSTR is built by hand with an explicit length, because a C string would end at the NUL.
    // Code that reads up to the NUL sees a good name ending in "in.spc", while the counted string
    // is two units longer.
    const std::u16string withNul = Wide(m_scratch) + u"/in.spc" + std::u16string(1, u'\0') + u"x";
    nul.bstrVal = SysAllocStringLen(W(withNul), static_cast<unsigned>(withNul.size()));
    EXPECT_EQ(InvokeId(tree.Get(), kSaveToFile, DISPATCH_METHOD, {nul}).code, 500);
    LcAuVariant null;
    null.vt = VT_BSTR;
    null.bstrVal = nullptr;
    // Automation lets a null BSTR stand for an empty string, so it has to be answered with an
    // error and not followed as a pointer.
    EXPECT_EQ(InvokeId(tree.Get(), kSaveToFile, DISPATCH_METHOD, {null}).code, 500);
    // An error code alone doesn't prove that nothing was written. The listings show that no
    // refused path left a file in either folder, not even a temporary one.
    EXPECT_TRUE(Listing(m_outside).empty());
    EXPECT_EQ(Listing(m_scratch), (std::set<std::string>{"away"}));

    // The replace writes through a link of the file's name: a link inside
    // the folder that names a file outside (or nothing) is refused, one
    // that names a file inside is written through and stays a link.
    {
        // The unnamed stream is destroyed at the end of the statement, so the text is flushed and
        // the file closed before Save runs.
        std::ofstream(m_outside + "/target.spc") << "kept";
        ASSERT_EQ(symlink((m_outside + "/target.spc").c_str(), (m_scratch + "/out.spc").c_str()), 0);
        // This link names a file that doesn't exist. Writing through it would create none.spc in
        // m_outside, which the listing below would show.
        ASSERT_EQ(symlink((m_outside + "/none.spc").c_str(), (m_scratch + "/dangling.spc").c_str()), 0);
        EXPECT_EQ(Save(tree.Get(), m_scratch + "/out.spc").code, 500);
        EXPECT_EQ(Save(tree.Get(), m_scratch + "/dangling.spc").code, 500);
        EXPECT_EQ(Bytes(m_outside + "/target.spc"), "kept");
        EXPECT_EQ(Listing(m_outside), (std::set<std::string>{"target.spc"}));
        std::ofstream(m_scratch + "/real.spc") << "old";
        ASSERT_EQ(symlink((m_scratch + "/real.spc").c_str(), (m_scratch + "/in.spc").c_str()), 0);
        ASSERT_EQ(Save(tree.Get(), m_scratch + "/in.spc").hr, S_OK);
        struct stat info;
        // lstat reports on the link and not on its target. Had the save put its new file in place
        // of the name in.spc, this would find a regular file, and real.spc would still say "old".
        ASSERT_EQ(lstat((m_scratch + "/in.spc").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        LcOpUserSelectionTreeSpec back;
        EXPECT_EQ(back.ReadContents(W(Wide(m_scratch + "/real.spc"))), 1);
        // Both folders are cleared of these files because the next checks compare the whole
        // listing of m_outside.
        for (const char *name : {"/out.spc", "/dangling.spc", "/in.spc", "/real.spc"})
            unlink((m_scratch + name).c_str());
        unlink((m_outside + "/target.spc").c_str());
    }

    // The host may allow any path; a folder that does not exist stays refused.
    tkOpUserSelectionTreeSpec::SetAnyPathAllowed(true);
    // The switch also applies to a tree made before it was set, since it is read when saving.
    EXPECT_EQ(Save(tree.Get(), m_outside + "/a.spc").hr, S_OK);
    EXPECT_EQ(Save(tree.Get(), m_outside + "/none/a.spc").code, 500);
    EXPECT_EQ(Listing(m_outside), (std::set<std::string>{"a.spc"}));
    // Switching it off takes effect on the very next save, through the same tree.
    tkOpUserSelectionTreeSpec::SetAnyPathAllowed(false);
    EXPECT_EQ(Save(tree.Get(), m_outside + "/b.spc").code, 500);
}

TEST_F(UserTree, AFailedWriteKeepsTheOldFileByteForByte)
{
    LcAuPtr<IDispatch> tree = NewTree();
    const std::string path = m_scratch + "/kept.spc";
    InvokeName(tree.Get(), "UserString", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("old")});
    ASSERT_EQ(Save(tree.Get(), path).hr, S_OK);
    // The bytes of a good save are the reference. The check that they aren't empty matters,
    // because Bytes also returns an empty string for a missing file, and two missing files would
    // compare equal.
    const std::string old = Bytes(path);
    ASSERT_FALSE(old.empty());

    // The new specification is far larger than the file size the child may
    // write: its write fails part way, as on a full disk.
    const std::string big(200000, 'x');
    InvokeName(tree.Get(), "UserString", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(big.c_str())});
    std::string reason;
    int code = -1;
    // The limit is lowered in a child process, as it holds for the whole process and a lowered
    // hard limit can't normally be raised again. The child sends its error code back through fd;
    // code starts at -1, so a child that reports nothing can't be taken for the expected 500.
    const int ran = TkTestRunInChild(
        [&](int fd) {
            // By default this signal ends the process when a write passes the limit. Ignored, it
            // lets the write fail with an error that Save can handle.
            signal(SIGXFSZ, SIG_IGN);
            // Both the soft and the hard limit are 4096 bytes, while the title alone has 200000
            // characters, so the write can't finish.
            struct rlimit limit = {4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            int got = Save(tree.Get(), path).code;
            TkTestWriteAll(fd, &got, sizeof got);
        },
        [&](int fd) { return TkTestReadAll(fd, &code, sizeof code); }, &reason);
    ASSERT_EQ(ran, 1) << reason;
    EXPECT_EQ(code, 500);
    // The parent reads the file after the child is done, so this is the state on disk and not
    // something the child claims.
    EXPECT_EQ(Bytes(path), old);
    // The temporary is gone.
    EXPECT_EQ(Listing(m_scratch), (std::set<std::string>{"kept.spc"}));
}

TEST_F(UserTree, FreeingATreeSpecificationDetachesItsLevelsAndTheirConditions)
{
    LcAuPtr<IDispatch> tree = NewTree();
    LcOpUserSelectionTreeSpec *kernel = tkOpUserSelectionTreeSpec::Unwrap(tree.Get(), true);
    // Added directly to the specification behind the wrapper; the collection fetched next has to
    // show it, as both work on the same object.
    kernel->AddSpec(Level(1));
    LcAuPtr<IDispatch> specs = AsDispatch(InvokeName(tree.Get(), "UserFindSpecs", DISPATCH_METHOD).value);
    LcAuPtr<IDispatch> level =
        AsDispatch(InvokeName(specs.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    LcAuPtr<IDispatch> conds = AsDispatch(InvokeName(level.Get(), "Conditions", DISPATCH_METHOD).value);
    LcAuPtr<IDispatch> condition =
        AsDispatch(InvokeName(conds.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    // Level(1) sets its condition to 6 + 1 = 7. Reading it first proves that the chain from tree
    // to condition works before it is cut.
    EXPECT_EQ(InvokeName(condition.Get(), "Condition", DISPATCH_PROPERTYGET).value.lVal, 7);
    // The collections hold their owners; once they go, the tree goes.
    conds = LcAuPtr<IDispatch>();
    // The tree is freed only when the last holder lets go, so conds, specs and tree all have to be
    // released. The level and condition wrappers are kept on purpose: they don't keep the tree
    // alive.
    specs = LcAuPtr<IDispatch>();
    tree = LcAuPtr<IDispatch>();
    // A wrapper that outlives its object must answer 513 and not touch the freed memory. The
    // condition is two steps below the tree, so the detaching has to reach further than the
    // levels.
    EXPECT_EQ(InvokeName(level.Get(), "GroupMode", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(condition.Get(), "Condition", DISPATCH_PROPERTYGET).code, 513);
}

// ---------------------------------------------------------------------------
// The plug-in

TEST_F(UserTree, GetTreeSpecGivesIndependentSnapshotsAndSetTreeSpecCopies)
{
    // The plug-in is on the stack and its wrapper is made with false as the last argument, so
    // releasing the wrapper must leave the plug-in alone.
    LcOpUserSelectionTreePlugin plugin("usertree-test");
    LcOpUserSelectionTreeSpec initial;
    initial.SetUserString(W(u"Initial"));
    initial.AddSpec(Level(1));
    plugin.SetSpec(initial);
    LcAuPtr<IDispatch> w = s.Make<tkOpUserSelectionTreePlugin>(&plugin, s.Writable(), false);
    for (bool byName : {false, true}) {
        EXPECT_EQ(LcAuNarrowBstr(Call(w.Get(), byName, kName, "name", DISPATCH_PROPERTYGET).value.bstrVal),
                  "usertree-test");
        EXPECT_EQ(Call(w.Get(), byName, kVersion, "Version", DISPATCH_PROPERTYGET).value.lVal, 1);
    }
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(w.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOpUserSelectionTreePlugin");

    LcAuPtr<IDispatch> a = AsDispatch(InvokeId(w.Get(), kGetTreeSpec, DISPATCH_METHOD).value);
    LcAuPtr<IDispatch> b = AsDispatch(InvokeName(w.Get(), "GetTreeSpec", DISPATCH_METHOD).value);
    ASSERT_TRUE(a.Get() && b.Get());
    EXPECT_EQ(*tkOpUserSelectionTreeSpec::Unwrap(a.Get(), true), initial);
    // A snapshot owns its specification, unlike the wrapper of the plug-in, and frees it with
    // itself.
    EXPECT_EQ(InvokeName(a.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    LcAuPtr<IDispatch> level = s.Make<tkOpUserFindSpec>(new LcOpUserFindSpec(Level(2)), s.Permanent(), true);
    LcAuPtr<IDispatch> aSpecs = AsDispatch(InvokeName(a.Get(), "UserFindSpecs", DISPATCH_METHOD).value);
    ASSERT_EQ(InvokeName(aSpecs.Get(), "Add", DISPATCH_METHOD, {Dispatch(level.Get())}).hr, S_OK);
    // Only the snapshot that was changed grows: a has 2 levels, while b and the plug-in keep 1. If
    // two of them shared a specification, one of the other counts would be 2 too.
    EXPECT_EQ(tkOpUserSelectionTreeSpec::Unwrap(a.Get(), true)->GetNumSpecs(), 2);
    EXPECT_EQ(tkOpUserSelectionTreeSpec::Unwrap(b.Get(), true)->GetNumSpecs(), 1);
    EXPECT_EQ(plugin.GetSpec().GetNumSpecs(), 1);

    // A tree the plug-in made takes the new specification too.
    LcOpSelectionTreeInterface *made = plugin.CreateInterface(&s.state, 0);
    // GetSpec is needed from the derived interface, and the cast also checks that the plug-in made
    // a tree of the right kind.
    auto *open = dynamic_cast<LcOpUserSelectionTreeInterface *>(made);
    ASSERT_NE(open, nullptr);
    InvokeName(a.Get(), "UserString", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Levels")});
    // The second pass sets a specification equal to the one already there, which must succeed as
    // well.
    for (bool byName : {false, true})
        ASSERT_EQ(Call(w.Get(), byName, kSetTreeSpec, "SetTreeSpec", DISPATCH_METHOD, {Dispatch(a.Get())}).hr,
                  S_OK);
    EXPECT_EQ(plugin.GetSpec(), *tkOpUserSelectionTreeSpec::Unwrap(a.Get(), true));
    // The tree that was already open has to follow the plug-in without being made again.
    EXPECT_EQ(open->GetSpec(), plugin.GetSpec());
    LcAuPtr<IDispatch> c = AsDispatch(InvokeName(w.Get(), "GetTreeSpec", DISPATCH_METHOD).value);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(c.Get(), "UserString", DISPATCH_PROPERTYGET).value.bstrVal),
              "Levels");
    // The script's specification stays its own.
    InvokeName(a.Get(), "Top", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(2)});
    // Top was changed to 2 in the script's object after SetTreeSpec, and the plug-in still has its
    // own value, so SetTreeSpec took a copy.
    EXPECT_EQ(plugin.GetSpec().GetTop(), LcOpUserSelectionTreeSpec::eTOP_NONE);
    // The caller owns the tree that CreateInterface made. It is deleted while the plug-in still
    // exists.
    delete made;

    // Refused, the plug-in unchanged: a level specification (505), nothing (500).
    const LcOpUserSelectionTreeSpec before = plugin.GetSpec();
    EXPECT_EQ(InvokeId(w.Get(), kSetTreeSpec, DISPATCH_METHOD, {Dispatch(level.Get())}).code, 505);
    EXPECT_EQ(InvokeId(w.Get(), kSetTreeSpec, DISPATCH_METHOD, {Dispatch(nullptr)}).code, 500);
    EXPECT_EQ(plugin.GetSpec(), before);
    // Copy is not offered.
    CallResult copy = InvokeName(w.Get(), "Copy", DISPATCH_METHOD);
    EXPECT_EQ(copy.code, 506);
    EXPECT_EQ(copy.value.vt, VT_EMPTY);
}

TEST_F(UserTree, PluginLockCases)
{
    LcOpUserSelectionTreePlugin plugin("usertree-locks");
    LcAuPtr<IDispatch> tree = NewTree();
    // Under a read-only lock even reading the name or the version is refused with 503. Only
    // GetTreeSpec answers, and what it gives is a separate copy.
    LcAuPtr<IDispatch> ro = s.Make<tkOpUserSelectionTreePlugin>(&plugin, s.ReadOnly(), false);
    EXPECT_EQ(InvokeId(ro.Get(), kName, DISPATCH_PROPERTYGET).code, 503);
    EXPECT_EQ(InvokeId(ro.Get(), kVersion, DISPATCH_PROPERTYGET).code, 503);
    // A valid tree is passed, so the 503 comes from the lock and not from the argument.
    EXPECT_EQ(InvokeId(ro.Get(), kSetTreeSpec, DISPATCH_METHOD, {Dispatch(tree.Get())}).code, 503);
    EXPECT_EQ(InvokeId(ro.Get(), kSaveFileToAppSpecDir, DISPATCH_METHOD).code, 503);
    EXPECT_EQ(InvokeId(ro.Get(), kGetTreeSpec, DISPATCH_METHOD).hr, S_OK);

    LcOcomLockRef parts(&s.state, 0x1);
    LcAuPtr<IDispatch> locked = s.Make<tkOpUserSelectionTreePlugin>(&plugin, parts, false);
    // This lock is refused by the state at the time of the call, which gives 504, where the
    // read-only wrapper gave 503. The flag must be cleared again before the writable wrappers
    // below are used.
    s.state.m_refuse_writes = true;
    EXPECT_EQ(InvokeId(locked.Get(), kName, DISPATCH_PROPERTYGET).code, 504);
    EXPECT_EQ(InvokeId(locked.Get(), kSetTreeSpec, DISPATCH_METHOD, {Dispatch(tree.Get())}).code, 504);
    s.state.m_refuse_writes = false;

    // After a new scene the plug-in wrapper and the snapshots it gave
    // answer 513; the plug-in itself lives on.
    LcAuPtr<IDispatch> writable = s.Make<tkOpUserSelectionTreePlugin>(&plugin, s.Writable(), false);
    LcAuPtr<IDispatch> snapshot =
        AsDispatch(InvokeName(writable.Get(), "GetTreeSpec", DISPATCH_METHOD).value);
    s.state.NewDocument();
    EXPECT_EQ(InvokeId(writable.Get(), kName, DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeId(writable.Get(), kGetTreeSpec, DISPATCH_METHOD).code, 513);
    // The snapshot owns its data but still expires with the scene, so owning a specification
    // doesn't exempt a wrapper from the 513.
    EXPECT_EQ(InvokeId(snapshot.Get(), kTop, DISPATCH_PROPERTYGET).code, 513);
    // tkInvalidate forgets the plug-in and frees nothing.
    LcAuPtr<IDispatch> fresh = s.Make<tkOpUserSelectionTreePlugin>(&plugin, s.Writable(), false);
    // The wrapper is made after NewDocument because the older ones already answer 513, and
    // tkInvalidate would then show nothing.
    ASSERT_EQ(InvokeName(fresh.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeId(fresh.Get(), kVersion, DISPATCH_PROPERTYGET).code, 513);
    EXPECT_STREQ(plugin.GetName(), "usertree-locks");
}

TEST_F(UserTree, SaveFileToAppSpecDirWritesUnderThePluginsNameOnly)
{
    LcUWideStringBuffer dir;
    LcOpUserSelectionTreePlugin::GetAppSpecDir(&dir);
    const std::string folder = Narrow(dir.GetString());
    struct stat info;
    // Remembered so that the test removes the folder only if it made it, and tests the missing
    // folder only when it really is missing.
    const bool existed = stat(folder.c_str(), &info) == 0;
    // The process id keeps runs at the same time apart and makes it unlikely that the save meets a
    // file already in the folder.
    const std::string name = "usertree-save-" + std::to_string(getpid());
    LcOpUserSelectionTreePlugin plugin(name.c_str());
    LcOpUserSelectionTreeSpec spec;
    spec.SetUserString(W(u"Saved"));
    spec.AddSpec(Level(3));
    plugin.SetSpec(spec);
    LcAuPtr<IDispatch> w = s.Make<tkOpUserSelectionTreePlugin>(&plugin, s.Writable(), false);
    // The folder is not made for it.
    if (!existed) {
        // A missing folder is an error and not a reason to create it. Once mkdir has made it, the
        // same plug-in saves without any other change.
        EXPECT_EQ(InvokeId(w.Get(), kSaveFileToAppSpecDir, DISPATCH_METHOD).code, 500);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    ASSERT_EQ(InvokeName(w.Get(), "SaveFileToAppSpecDir", DISPATCH_METHOD).hr, S_OK);
    // The file name is the plug-in's name with ".spc" added, so the name decides where the file
    // goes.
    const std::string file = folder + "/" + name + ".spc";
    LcOpUserSelectionTreeSpec back;
    EXPECT_EQ(back.ReadContents(W(Wide(file))), 1);
    EXPECT_EQ(back, spec);
    unlink(file.c_str());
    // A name that would leave the folder is never written.
    LcOpUserSelectionTreePlugin hostile("../usertree-evil");
    hostile.SetSpec(spec);
    LcAuPtr<IDispatch> bad = s.Make<tkOpUserSelectionTreePlugin>(&hostile, s.Writable(), false);
    // Joined without a check, this name would give "../usertree-evil.spc", one level above the
    // folder. The call must fail, and m_data must show no such file.
    EXPECT_EQ(InvokeId(bad.Get(), kSaveFileToAppSpecDir, DISPATCH_METHOD).code, 500);
    EXPECT_EQ(Listing(m_data).count("usertree-evil.spc"), 0u);
    if (!existed)
        rmdir(folder.c_str());
}

TEST_F(UserTree, ALuaScriptDefinesATab)
{
    LcOpUserSelectionTreePlugin plugin("usertree-lua");
    LcAuPtr<IDispatch> w = s.Make<tkOpUserSelectionTreePlugin>(&plugin, s.Writable(), false);
    LcAuPtr<IDispatch> level = s.Make<tkOpUserFindSpec>(new LcOpUserFindSpec, s.Permanent(), true);
    const std::string path = m_scratch + "/tab.spc";
    // The script sets the common fields before Copy, so second starts with the same NameMode and
    // then gets its own Continued and GroupMode. A level passed to SetTreeSpec has to raise an
    // error, and so does a save to m_outside; code_of gives an empty string when nothing was
    // raised.
    RunLua({{"plugin", w.Get()}, {"level", level.Get()}},
           "local spec = plugin:GetTreeSpec()\n"
           "assert(spec.UserString == '' and spec.Top == 0 and spec.UserFindSpecs().Count == 0)\n"
           "spec.UserString = 'By system'\n"
           "spec.Top = 1\n"
           "spec.Bottom = 4\n"
           "level.NameMode = 2\n"
           "level.Continued = true\n"
           "local second = level:Copy()\n"
           "second.Continued = false\n"
           "second.GroupMode = 2\n"
           "spec:UserFindSpecs():Add(level)\n"
           "spec:UserFindSpecs():Add(second)\n"
           "assert(spec:UserFindSpecs().Count == 2)\n"
           "assert(spec:UserFindSpecs():Item(2).GroupMode == 2)\n"
           "plugin:SetTreeSpec(spec)\n"
           "assert(plugin:GetTreeSpec().UserString == 'By system')\n"
           "assert(code_of(function() plugin:SetTreeSpec(level) end) ~= '')\n"
           "spec:SaveToFile('" +
               path +
               "')\n"
               "assert(code_of(function() spec:SaveToFile('" +
               m_outside + "/x.spc') end) ~= '')\n");
    const LcOpUserSelectionTreeSpec &got = plugin.GetSpec();
    EXPECT_EQ(Narrow(got.GetUserString().GetString()), "By system");
    // The script writes plain numbers and the checks use the names: Top 1 is eTOP_FILES, Bottom 4
    // is eBOTTOM_ITEMS, NameMode 2 is eNAME_STANDARD and GroupMode 2 is eGROUP_NONE.
    EXPECT_EQ(got.GetTop(), LcOpUserSelectionTreeSpec::eTOP_FILES);
    EXPECT_EQ(got.GetBottom(), LcOpUserSelectionTreeSpec::eBOTTOM_ITEMS);
    ASSERT_EQ(got.GetNumSpecs(), 2);
    EXPECT_EQ(got.GetSpec(0)->GetNameMode(), LcOpUserFindSpec::eNAME_STANDARD);
    EXPECT_EQ(got.GetSpec(0)->IsContinued(), 1);
    EXPECT_EQ(got.GetSpec(1)->GetGroupMode(), LcOpUserFindSpec::eGROUP_NONE);
    // The end of a run is the index after its last level. Level 0 is continued, so the run goes on
    // to level 1, which isn't, and the end is 2.
    EXPECT_EQ(got.GetRunEnd(0), 2);
    LcOpUserSelectionTreeSpec back;
    ASSERT_EQ(back.ReadContents(W(Wide(path))), 1);
    // The file was written from the script's object and got comes from the plug-in, so equality
    // shows that both received the same specification.
    EXPECT_EQ(back, got);
    EXPECT_TRUE(Listing(m_outside).empty());
}
