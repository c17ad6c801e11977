// What a document's link may open: the target is split from its
// parameters (which are dropped), web addresses pass, local files must lie
// inside the model's folder, must not be runnable and must be of a type on
// the list of opened types, and xdg-open gets exactly one argument. A recording xdg-open first on PATH shows what it
// received.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../viewer/ViewerTestSupport.h"
#include "TestQtApplication.h"
#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "registry/LcUSysRegistry.h"
#include "tool/LcOmLinkTarget.h"
#include "tool/LcOmWin32HyperlinkTool.h"

namespace
{

namespace fs = std::filesystem;

// Makes a new private directory under TMPDIR, or under /tmp when that is unset or empty. The
// result is an empty string when the directory cannot be made, which SetUp checks.
std::string Scratch()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-link-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer, and the pattern then holds the real name.
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// The mode matters to the tests: 0755 makes a file a program in the eyes of the resolver, while
// the default 0644 leaves the decision to its type.
void Write(const std::string &path, const std::string &text, mode_t mode = 0644)
{
    // The temporary stream is closed at the end of this statement, so the content is on file
    // before the mode is changed and before a script is run.
    std::ofstream(path) << text;
    // Set explicitly, because the mode given to a newly created file depends on the process's
    // umask.
    chmod(path.c_str(), mode);
}

// A file that does not exist reads as empty text. Tests use this to show that the recording opener
// was not started at all.
std::string Read(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LinkTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = Scratch();
        ASSERT_FALSE(m_root.empty());
        m_model = m_root + "/model";
        m_bin = m_root + "/bin";
        fs::create_directories(m_model + "/docs");
        fs::create_directories(m_bin);
        Write(m_model + "/docs/spec.pdf", "pdf");
        // A script by its suffix but without execute permission, so it is refused for its type.
        // The next file is the opposite: no suffix, but executable.
        Write(m_model + "/run.sh", "echo hi");
        Write(m_model + "/tool", "#!/bin/sh\n", 0755);
        Write(m_root + "/secret.txt", "outside");
        // The link's name lies inside the model folder while the file it reaches lies outside, so
        // a check of the name alone would let it through.
        fs::create_symlink(m_root + "/secret.txt", m_model + "/link.txt");
        // The recording opener: each call appends its argument count and
        // arguments, one per line.
        m_record = m_root + "/record";
        // A call with the single argument x appends "1" and "x" on two lines. An argument that had
        // been split at a space would show up as a higher count. The record's path stands in
        // single quotes in the script, so it must not contain one itself.
        Write(m_bin + "/xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$#\" >> '" + m_record +
                  "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + m_record + "'; done\n",
              0755);
        const char *path = std::getenv("PATH");
        m_old_path = path ? path : "";
        // Put in front of the old path, so the search finds the recording script before any
        // xdg-open of the desktop.
        setenv("PATH", (m_bin + ":" + m_old_path).c_str(), 1);
        // Opening then waits for the opener to end; otherwise a test could read the record before
        // the script had written it.
        LcOmLinkTarget::SetWaitForOpener(1);
        // A refused link tells the user in a box; once any test of the
        // program has made the application, the box would wait for a click.
        m_boxes = 0;
        // The script captures this fixture, so it must be removed before the fixture is gone;
        // TearDown does that first.
        LcOmMessageBox::SetScript([this](const QString &, unsigned) {
            ++m_boxes;
            return int(LcUError::eID_OK);
        });
    }
    // The box script, the waiting and PATH belong to the process and would leak into the tests
    // that follow.
    void TearDown() override
    {
        LcOmMessageBox::SetScript({});
        LcOmLinkTarget::SetWaitForOpener(0);
        setenv("PATH", m_old_path.c_str(), 1);
        // With an error code remove_all does not throw, so a failed clean-up does not fail the
        // test. It removes symbolic links themselves and does not follow them.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    std::string m_root, m_model, m_bin, m_record, m_old_path;
    int m_boxes = 0;
};

// When the text starts with a quote, the target runs to the closing quote, or to the end if there
// is none, and blanks inside the quotes are trimmed as well. What follows the closing quote
// becomes the parameters: "docs/spec.pdf" in quotes followed by -p 3 gives docs/spec.pdf and -p 3.
TEST_F(LinkTargetTest, SplittingDropsQuotesAndKeepsParametersApart)
{
    const struct
    {
        const char *text, *target, *parameters;
    } cases[] = {
        {"  http://a.example/x  ", "http://a.example/x", ""},
        {"\"docs/spec.pdf\" -p 3", "docs/spec.pdf", "-p 3"},
        {"\" spaced name.pdf \"", "spaced name.pdf", ""},
        {"\"unterminated", "unterminated", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        std::string target, parameters;
        LcOmLinkTarget::Split(c.text, &target, &parameters);
        EXPECT_EQ(target, c.target) << c.text;
        EXPECT_EQ(parameters, c.parameters) << c.text;
    }
}

TEST_F(LinkTargetTest, OnlyWebAddressesAndHarmlessFilesInsideTheModelFolderResolve)
{
    const struct
    {
        std::string target;
        LcOmLinkTarget::Result result;
        // What the opener would be given: the address, or the full path with any ".." resolved. It
        // is empty for each refusal.
        std::string argument;
    } cases[] = {
        {"http://a.example/x?q=1", LcOmLinkTarget::eOPENED, "http://a.example/x?q=1"},
        {"HTTPS://A.example/", LcOmLinkTarget::eOPENED, "HTTPS://A.example/"},
        {"ftp://files.example/f", LcOmLinkTarget::eOPENED, "ftp://files.example/f"},
        {"www.example.org", LcOmLinkTarget::eOPENED, "http://www.example.org"},
        {"http://a.example/x y", LcOmLinkTarget::eREFUSED, ""},
        {"http:", LcOmLinkTarget::eREFUSED, ""},
        {"javascript:alert(1)", LcOmLinkTarget::eREFUSED, ""},
        {"smb://host/share", LcOmLinkTarget::eREFUSED, ""},
        {"docs/spec.pdf", LcOmLinkTarget::eOPENED, m_model + "/docs/spec.pdf"},
        {"docs/../docs/spec.pdf", LcOmLinkTarget::eOPENED, m_model + "/docs/spec.pdf"},
        {m_model + "/docs/spec.pdf", LcOmLinkTarget::eOPENED, m_model + "/docs/spec.pdf"},
        {"file://" + m_model + "/docs/spec%2Epdf", LcOmLinkTarget::eOPENED, m_model + "/docs/spec.pdf"},
        {"file://localhost" + m_model + "/docs/spec.pdf", LcOmLinkTarget::eOPENED,
         m_model + "/docs/spec.pdf"},
        {"../secret.txt", LcOmLinkTarget::eOUTSIDE, ""},
        {"link.txt", LcOmLinkTarget::eOUTSIDE, ""},
        {m_root + "/secret.txt", LcOmLinkTarget::eOUTSIDE, ""},
        {"file://" + m_root + "/secret.txt", LcOmLinkTarget::eOUTSIDE, ""},
        {"file://otherhost/etc/passwd", LcOmLinkTarget::eREFUSED, ""},
        {"file://" + m_model + "/docs/spec%2", LcOmLinkTarget::eREFUSED, ""},
        {"run.sh", LcOmLinkTarget::eTYPE_REFUSED, ""},
        {"tool", LcOmLinkTarget::eEXECUTABLE, ""},
        {"docs", LcOmLinkTarget::eNO_FILE, ""},
        {"missing.pdf", LcOmLinkTarget::eNO_FILE, ""},
    };
    for (const auto &c : cases) {
        // Declared inside the loop, so a refused case cannot show the argument of the case before
        // it.
        std::string argument;
        EXPECT_EQ(LcOmLinkTarget::Resolve(c.target, m_model, &argument), c.result) << c.target;
        EXPECT_EQ(argument, c.argument) << c.target;
    }
    std::string argument;
    // Even a file that exists in the model folder is refused when that folder is not known, since
    // nothing can then be inside it.
    EXPECT_EQ(LcOmLinkTarget::Resolve("docs/spec.pdf", "", &argument), LcOmLinkTarget::eOUTSIDE)
        << "a local target needs a model folder";
}

// The list of opened types lets documents and images through and nothing a
// desktop might start, whatever its suffix; names are matched by their last
// suffix in any case, and the real file's name counts, not a link's.
TEST_F(LinkTargetTest, LocalFilesOpenOnlyWhenTheirTypeIsOnTheList)
{
    // Several rows probe how the suffix is found: notes.pdf.jnlp counts as .jnlp and
    // archive.tar.gz as .gz. In ".pdf" the dot begins the name, so there is no suffix, and
    // "trailing." has nothing after its dot. A file without a suffix is refused too.
    const struct
    {
        const char *name;
        LcOmLinkTarget::Result result;
    } cases[] = {
        {"notes.pdf", LcOmLinkTarget::eOPENED},
        {"PLAN.PDF", LcOmLinkTarget::eOPENED},
        {"photo.jpeg", LcOmLinkTarget::eOPENED},
        {"photo.Png", LcOmLinkTarget::eOPENED},
        {"readme.txt", LcOmLinkTarget::eOPENED},
        {"report.docx", LcOmLinkTarget::eOPENED},
        {"sheet.ods", LcOmLinkTarget::eOPENED},
        {"page.html", LcOmLinkTarget::eOPENED},
        {"drawing.tiff", LcOmLinkTarget::eOPENED},
        {"start.jnlp", LcOmLinkTarget::eTYPE_REFUSED},
        {"old.kdelnk", LcOmLinkTarget::eTYPE_REFUSED},
        {"app.flatpakref", LcOmLinkTarget::eTYPE_REFUSED},
        {"tool.pyz", LcOmLinkTarget::eTYPE_REFUSED},
        {"module.mjs", LcOmLinkTarget::eTYPE_REFUSED},
        {"game.x86_64", LcOmLinkTarget::eTYPE_REFUSED},
        {"launch.desktop", LcOmLinkTarget::eTYPE_REFUSED},
        {"setup.sh", LcOmLinkTarget::eTYPE_REFUSED},
        {"notes.pdf.jnlp", LcOmLinkTarget::eTYPE_REFUSED},
        {"archive.tar.gz", LcOmLinkTarget::eTYPE_REFUSED},
        {"README", LcOmLinkTarget::eTYPE_REFUSED},
        {".pdf", LcOmLinkTarget::eTYPE_REFUSED},
        {"trailing.", LcOmLinkTarget::eTYPE_REFUSED},
    };
    for (const auto &c : cases) {
        // The file has to exist, or the answer would be eNO_FILE. It is written with mode 0644, so
        // a refusal here comes from the type and not from execute permission.
        Write(m_model + "/" + c.name, "x");
        std::string argument;
        EXPECT_EQ(LcOmLinkTarget::Resolve(c.name, m_model, &argument), c.result) << c.name;
        EXPECT_EQ(argument, c.result == LcOmLinkTarget::eOPENED ? m_model + "/" + c.name : "") << c.name;
    }
    // A link named like a document to a file of another type is judged by
    // the file it reaches.
    fs::create_symlink(m_model + "/start.jnlp", m_model + "/start.pdf");
    std::string argument;
    EXPECT_EQ(LcOmLinkTarget::Resolve("start.pdf", m_model, &argument), LcOmLinkTarget::eTYPE_REFUSED);
    // The default is written back, for the user to find and edit.
    LcUStringBuffer stored;
    // No default is passed, so a null result would mean that nothing is stored. The Resolve calls
    // above are what must have written the value.
    LcUSysRegistry::GetString(LcOmLinkTarget::kTypesSection, LcOmLinkTarget::kTypesName, nullptr, &stored,
                              LcUSysRegistry::eUser);
    ASSERT_NE(stored.GetString(), nullptr);
    EXPECT_EQ(std::string(stored.GetString()), LcOmLinkTarget::kDefaultTypes);
}

// The user's list replaces the default: entries are trimmed and matched in
// any case, and an empty list opens no local file.
TEST_F(LinkTargetTest, TheUsersListOfTypesReplacesTheDefault)
{
    // The suffix .STEP in capitals is matched below by an entry in small letters, and .pdf by one
    // in capitals with blanks around it.
    Write(m_model + "/notes.pdf", "x");
    Write(m_model + "/start.jnlp", "x");
    Write(m_model + "/part.STEP", "x");
    // The first row shows that the list replaces the default and does not add to it: with .jnlp
    // alone, the PDF is refused and the .jnlp file opens. In the third row the entries lack their
    // dots and match nothing.
    const struct
    {
        const char *types;
        LcOmLinkTarget::Result pdf, jnlp, step;
    } cases[] = {
        {".jnlp", LcOmLinkTarget::eTYPE_REFUSED, LcOmLinkTarget::eOPENED, LcOmLinkTarget::eTYPE_REFUSED},
        {" .PDF ; .step", LcOmLinkTarget::eOPENED, LcOmLinkTarget::eTYPE_REFUSED, LcOmLinkTarget::eOPENED},
        {"pdf;jnlp", LcOmLinkTarget::eTYPE_REFUSED, LcOmLinkTarget::eTYPE_REFUSED,
         LcOmLinkTarget::eTYPE_REFUSED},
        {"", LcOmLinkTarget::eTYPE_REFUSED, LcOmLinkTarget::eTYPE_REFUSED, LcOmLinkTarget::eTYPE_REFUSED},
    };
    const LcUSysRegistry::Mode user = LcUSysRegistry::eUser;
    // The default comes back for the tests that follow, whatever happens here.
    struct Restore
    {
        // Runs on each way out of the test, also when an ASSERT returns early. The setting is
        // stored outside the fixture, and the test before this one compares it with the default.
        ~Restore()
        {
            LcUSysRegistry::SetString(LcOmLinkTarget::kTypesSection, LcOmLinkTarget::kTypesName,
                                      LcOmLinkTarget::kDefaultTypes, LcUSysRegistry::eUser);
        }
    } restore;
    for (const auto &c : cases) {
        // Fatal on failure, because the checks below would otherwise run against the list of the
        // previous case.
        ASSERT_TRUE(LcUSysRegistry::SetString(LcOmLinkTarget::kTypesSection, LcOmLinkTarget::kTypesName,
                                              c.types, user));
        std::string argument;
        EXPECT_EQ(LcOmLinkTarget::Resolve("notes.pdf", m_model, &argument), c.pdf) << c.types;
        EXPECT_EQ(LcOmLinkTarget::Resolve("start.jnlp", m_model, &argument), c.jnlp) << c.types;
        EXPECT_EQ(LcOmLinkTarget::Resolve("part.STEP", m_model, &argument), c.step) << c.types;
    }
    // Web addresses do not depend on the list.
    std::string argument;
    // The address ends in .jnlp, but that ending is not looked at for a web address.
    EXPECT_EQ(LcOmLinkTarget::Resolve("https://a.example/start.jnlp", m_model, &argument),
              LcOmLinkTarget::eOPENED);
}

// Shell_Execute returns 1 when the target was opened and 0 when it was refused. The record at the
// end proves that the refused calls did not reach the opener.
TEST_F(LinkTargetTest, ShellExecuteHandsXdgOpenOneArgumentAndNeverTheRefusedTargets)
{
    // The pointer is into the string passed in. For a literal that is a temporary, which lives
    // until the end of the full expression and so through the call.
    auto text = [](const std::u16string &s) { return reinterpret_cast<const unsigned short *>(s.c_str()); };
    // The quotes keep "p q" together as one target, and an address with a space in it is refused
    // as a whole instead of being cut at the space.
    EXPECT_EQ(LcOmWin32HyperlinkTool::Shell_Execute(text(u"\"https://a.example/p q\" --new-window"), nullptr,
                                                    nullptr),
              0)
        << "a space inside the quoted address refuses it";
    // The target ends at the closing quote, so both words after it become parameters and are
    // dropped; the opener is given the address alone.
    EXPECT_EQ(LcOmWin32HyperlinkTool::Shell_Execute(text(u"\"https://a.example/p\" --new-window evil"),
                                                    nullptr, nullptr),
              1);
    // Without an item there is no model folder, so every local file is refused.
    for (const std::string &bad : {m_model + "/run.sh", m_model + "/tool", "file://" + m_root + "/secret.txt",
                                   std::string("run.sh")}) {
        // Widens byte by byte, which is right only for ASCII paths such as the ones made here.
        std::u16string wide(bad.begin(), bad.end());
        EXPECT_EQ(LcOmWin32HyperlinkTool::Shell_Execute(text(wide), nullptr, nullptr), 0) << bad;
    }
    EXPECT_EQ(Read(m_record), "1\nhttps://a.example/p\n") << "one call, one argument, parameters dropped";

    // The spawn goes to the opener found first on PATH, with the argument
    // as it stands.
    ASSERT_EQ(LcOmLinkTarget::Open(m_model + "/docs/spec.pdf"), LcOmLinkTarget::eOPENED);
    // The script appends, so the entry of the earlier call comes first.
    EXPECT_EQ(Read(m_record), "1\nhttps://a.example/p\n1\n" + m_model + "/docs/spec.pdf\n");
}

// Takes the whole way from a loaded file: the item leads to the folder of its model, and relative
// targets are resolved against that folder.
TEST_F(LinkTargetTest, ARelativeTargetOnALoadedModelOpensInsideTheModelsFolderOnly)
{
    TkStartViewing();
    // Paired with Terminate below. The inner block makes the kernel go away before Terminate is
    // called.
    LcOmWin32KernelEx::Initialise();
    {
        const std::string file = m_model + "/plant.tkd";
        // WritePlant returns an empty string on success. The file is written into the model
        // folder, which is what makes that folder the base for the links.
        ASSERT_EQ(viewertest::WritePlant(file, 200), "");
        LcOmWin32KernelEx kernel;
        std::u16string name(file.begin(), file.end());
        ASSERT_EQ(kernel.LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr), 0);
        const LcOaPathLink *item = kernel.FileToPath(0);
        ASSERT_NE(item, nullptr);
        char real[PATH_MAX];
        // The opener is given the resolved path, which differs from m_model when the temporary
        // folder is itself reached through a symbolic link. ModelFolder is compared with the path
        // as it was given.
        ASSERT_NE(realpath(m_model.c_str(), real), nullptr);
        EXPECT_EQ(LcOmWin32HyperlinkTool::ModelFolder(&kernel, item), m_model);
        // Without an item the folder is empty, and local targets are then refused.
        EXPECT_EQ(LcOmWin32HyperlinkTool::ModelFolder(&kernel, nullptr), "");
        auto text = [](const std::u16string &s) {
            return reinterpret_cast<const unsigned short *>(s.c_str());
        };
        EXPECT_EQ(LcOmWin32HyperlinkTool::Shell_Execute(text(u"docs/spec.pdf"), &kernel, item), 1);
        // One target for each ground of refusal. The last starts in docs and goes up twice, so it
        // ends beside the model folder and not in it.
        for (const char16_t *bad :
             {u"../secret.txt", u"run.sh", u"tool", u"link.txt", u"docs/../../secret.txt"})
            EXPECT_EQ(LcOmWin32HyperlinkTool::Shell_Execute(text(bad), &kernel, item), 0);
        // A single entry: the five refused targets added nothing.
        EXPECT_EQ(Read(m_record), "1\n" + std::string(real) + "/docs/spec.pdf\n");
    }
    LcOmWin32KernelEx::Terminate();
    TkEndViewing();
}

// Every refusal is said in a message box of the window layer that names the
// link's text and why; xdg-open is started for none of them.
TEST_F(LinkTargetTest, ARefusedLinkSaysWhyInABox)
{
    // The refusal is shown through the window layer, which needs the application.
    TestQtApplication();
    TkStartViewing();
    LcOmWin32KernelEx::Initialise();
    {
        const std::string file = m_model + "/plant.tkd";
        ASSERT_EQ(viewertest::WritePlant(file, 200), "");
        Write(m_model + "/start.jnlp", "<jnlp/>");
        LcOmWin32KernelEx kernel;
        std::u16string name(file.begin(), file.end());
        ASSERT_EQ(kernel.LoadFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr), 0);
        const LcOaPathLink *item = kernel.FileToPath(0);
        ASSERT_NE(item, nullptr);
        // The first five rows are refused by the checks on the target. The last passes them and
        // fails only because no opener can be found, so its message blames the desktop and not the
        // link.
        const struct
        {
            const char16_t *link;
            bool opener; // an opener on PATH
            const char *why;
        } cases[] = {
            {u"start.jnlp", true,
             "\"start.jnlp\" is not opened: links open only the file types listed under \"Opened File "
             "Types\" in the Hyperlinks settings."},
            {u"docs/missing.pdf", true, "\"docs/missing.pdf\" is not opened: there is no such file."},
            {u"../secret.txt", true,
             "\"../secret.txt\" is not opened: links open only files in the folder of their model."},
            {u"tool", true, "\"tool\" is not opened: it is a program, and links never start programs."},
            {u"javascript:alert(1)", true,
             "\"javascript:alert(1)\" is not opened: a link opens only an http, https or ftp address or a "
             "file."},
            {u"docs/spec.pdf", false,
             "could not be opened: the desktop's opener (xdg-open) did not start or failed."},
        };
        for (const auto &c : cases) {
            const std::u16string link(c.link);
            // Names the link in each failure message of this pass. The narrowing is harmless
            // because the links are plain ASCII.
            SCOPED_TRACE(std::string(link.begin(), link.end()));
            std::vector<std::pair<QString, unsigned>> boxes;
            // Replaces the fixture's script and writes to a local list, so it has to be removed
            // before the list goes out of scope at the end of the pass.
            LcOmMessageBox::SetScript([&](const QString &text, unsigned style) {
                boxes.emplace_back(text, style);
                return int(LcUError::eID_OK);
            });
            // A folder that does not exist as the whole PATH leaves no xdg-open to find. The
            // normal PATH is put back right after the call, for the next case.
            if (!c.opener)
                setenv("PATH", (m_root + "/nothing").c_str(), 1);
            EXPECT_EQ(LcOmWin32HyperlinkTool::Shell_Execute(
                          reinterpret_cast<const unsigned short *>(link.c_str()), &kernel, item),
                      0);
            setenv("PATH", (m_bin + ":" + m_old_path).c_str(), 1);
            LcOmMessageBox::SetScript({});
            // Exactly one box for each refusal. The check is fatal because the first entry is read
            // next.
            ASSERT_EQ(boxes.size(), 1u);
            const std::string text = boxes[0].first.toStdString();
            // rfind with position 0 can match only at the very start, so a result of 0 means that
            // the text begins with this prefix, including the link as it was written.
            EXPECT_EQ(
                text.rfind("The link could not be followed.\n" + std::string(link.begin(), link.end()) + "\n",
                           0),
                0u)
                << text;
            EXPECT_NE(text.find(c.why), std::string::npos) << text;
            // The style also carries other bits, such as an icon, so only the part that chooses
            // the buttons is compared.
            EXPECT_EQ(boxes[0].second & LcUError::eMB_BUTTONMASK, unsigned(LcUError::eMB_OK));
        }
        // PATH was pointed back at the recording script after each call, and still the record file
        // was not created, which reads as empty text.
        EXPECT_EQ(Read(m_record), "") << "xdg-open is not started";
    }
    LcOmWin32KernelEx::Terminate();
    TkEndViewing();
}

// The address itself is fine, so the result depends on the start of the opener alone: failing to
// find the program must come back to the caller. TearDown restores PATH.
TEST_F(LinkTargetTest, AMissingOpenerIsAFailureNotASuccess)
{
    setenv("PATH", (m_root + "/nothing").c_str(), 1);
    EXPECT_EQ(LcOmLinkTarget::Open("http://a.example/"), LcOmLinkTarget::eSPAWN_FAILED);
}

// A plain TEST without the fixture, because matching works on the two strings alone. Unlike the
// file types above, it tells upper from lower case: "x*" does not match "X".
TEST(LinkPattern, StarsMatchAnywhereAndPlainPatternsOnlyTheWholeTarget)
{
    // A star stands for any run of characters, also an empty one, and the pieces between stars
    // must follow one another without sharing characters. In "a*b*c" against "abxbc" the first b
    // fits at once and the second star covers "xb". "*ab*ab" needs two separate pairs, so "ab"
    // alone fails. Without a star at the end, the last piece must end the target.
    const struct
    {
        const char16_t *pattern, *target;
        int match;
    } cases[] = {
        {u"*.pdf", u"a/b.pdf", 1},
        {u"*.pdf", u"a/b.pdf.txt", 0},
        {u"*.pdf", u"b.pdf.pdf", 1},
        {u"http*", u"http://x", 1},
        {u"http*", u"xhttp", 0},
        {u"spec.pdf", u"spec.pdf", 1},
        {u"spec.pdf", u"spec.pdfx", 0},
        {u"*", u"", 1},
        {u"a*b*c", u"abxbc", 1},
        // The first place of "b" leaves no room for the end; a later one fits.
        {u"*b.pdf", u"ab.pdf/b.pdf", 1},
        {u"*ab*ab", u"ab_ab_ab", 1},
        {u"*ab*ab", u"ab", 0},
        {u"x*", u"X", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcOmWin32HyperlinkTool::MatchPattern(c.pattern, c.target), c.match)
            << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)) << " vs "
            << std::string(c.target, c.target + std::char_traits<char16_t>::length(c.target));
}

} // namespace
