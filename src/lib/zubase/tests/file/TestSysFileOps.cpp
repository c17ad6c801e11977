// File and folder operations of LcUSysFile on real files: listings, copies,
// times, non-ASCII names and starting programs without a shell.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <utime.h>

#include "error/LcUError.h"
#include "file/FileTestUtil.h"
#include "file/LcUSysDirHandle.h"
#include "file/LcUSysFile.h"
#include "file/LcUSysFileHandle.h"

namespace
{

// Checks LcUSysFile on real files by doing each job through its UTF-16 interface and looking at
// the result with plain POSIX or stream calls. Paths start as UTF-8 strings below a ScratchFolder,
// pass through W and U into the calls, and come back through T for comparison. U only casts the
// pointer, so the u16string behind it is kept in a named variable for as long as the call needs
// it. Directory and file handles are closed explicitly by the test that opened them. The
// RunExecutableTest cases share a script that records its arguments, which shows exactly what a
// started program received.
void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, so a comparison with expected text fails
// instead of throwing.
std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sets access and modification time alike, so tests can put files in a known order without waiting
// for the clock.
void SetTime(const std::string &path, time_t t)
{
    struct utimbuf times = {t, t};
    utime(path.c_str(), &times);
}

} // namespace

TEST(SysFileOps, ListingSkipsDotsAndDanglingLinksAndSharesItsRecord)
{
    ScratchFolder folder;
    WriteText(folder / "one.txt", "1");
    WriteText(folder / "two.txt", "22");
    ASSERT_EQ(mkdir((folder / "sub").c_str(), 0700), 0);
    // The target is never created, so the link dangles; it is the one created entry missing from
    // the expected names.
    ASSERT_EQ(symlink((folder / "nowhere").c_str(), (folder / "dangling").c_str()), 0);

    std::u16string dir = W(folder.Path());
    LcUSysDirHandle *listing = LcUSysFile::OpenDirW(U(dir.c_str()));
    ASSERT_NE(listing, nullptr);
    std::set<std::string> names;
    LcUWideStringBuffer name;
    ASSERT_TRUE(listing->IsValid());
    LcUSysFileHandle *first = listing->OpenFile();
    ASSERT_NE(first, nullptr);
    // Keeps the name from the latest round for the checks after the loop, because the order in
    // which a folder lists its entries is not fixed.
    std::string last;
    for (; listing->IsValid(); listing->Next()) {
        LcUSysFileHandle *entry = listing->OpenFile();
        entry->GetNameW(&name);
        last = T(name);
        names.insert(last);
        LcUWideStringBuffer full;
        entry->GetFullNameW(&full);
        EXPECT_EQ(T(full), folder / last);
        // Only a regular file has a size known in advance: two.txt holds 2 bytes, while a folder's
        // size depends on the file system.
        if (last == "two.txt") {
            EXPECT_EQ(entry->GetFileSize(), 2u);
        }
        // Closing this handle must leave the shared record intact, as first still reads from it on
        // the next line.
        LcUSysFile::CloseFile(entry);
        // The handle taken before the walk shows the current entry.
        first->GetNameW(&name);
        EXPECT_EQ(T(name), last);
    }
    EXPECT_EQ(names, (std::set<std::string>{"one.txt", "two.txt", "sub"}));
    // Past the last entry there is nothing to open, so the answer is null and not a handle on the
    // last entry.
    EXPECT_EQ(listing->OpenFile(), nullptr);
    EXPECT_EQ(LcUSysFile::CloseDir(listing), 1);
    // The early handle outlives the listing, showing the last entry it saw.
    first->GetNameW(&name);
    EXPECT_EQ(T(name), last);
    LcUSysFile::CloseFile(first);

    // An empty folder gives a handle that is invalid at once; a missing one none.
    std::u16string sub = W(folder / "sub"), missing = W(folder / "missing");
    LcUSysDirHandle *empty = LcUSysFile::OpenDirW(U(sub.c_str()));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->IsValid());
    LcUSysFile::CloseDir(empty);
    EXPECT_EQ(LcUSysFile::OpenDirW(U(missing.c_str())), nullptr);
    EXPECT_EQ(LcUSysFile::OpenDirW(nullptr), nullptr);
}

TEST(SysFileOps, FileHandleTakenFromListingFollowsNext)
{
    ScratchFolder folder;
    // Two files, so that Next still has an entry to go to. Either may come first; the test only
    // needs the two names to differ.
    WriteText(folder / "a", "");
    WriteText(folder / "b", "");
    std::u16string dir = W(folder.Path());
    LcUSysDirHandle *listing = LcUSysFile::OpenDirW(U(dir.c_str()));
    ASSERT_NE(listing, nullptr);
    LcUSysFileHandle *taken = listing->OpenFile();
    LcUWideStringBuffer before, after, current;
    // Copies the name out before Next moves the record on; afterwards the handle no longer shows
    // it.
    taken->GetNameW(&before);
    listing->Next();
    ASSERT_TRUE(listing->IsValid());
    taken->GetNameW(&after);
    LcUSysFileHandle *now = listing->OpenFile();
    now->GetNameW(&current);
    EXPECT_NE(T(before), T(after));
    EXPECT_EQ(T(after), T(current));
    LcUSysFile::CloseFile(now);
    LcUSysFile::CloseFile(taken);
    LcUSysFile::CloseDir(listing);
}

TEST(SysFileOps, OpenFileFindsEntriesByNameOrPattern)
{
    ScratchFolder folder;
    WriteText(folder / "model.tkd", "12345");
    // Only one file matches *.tkd, so the pattern has a single possible answer whatever the
    // listing order.
    std::u16string exact = W(folder / "model.tkd"), pattern = W(folder / "*.tkd"), none = W(folder / "*.xyz");
    LcUSysFileHandle *h = LcUSysFile::OpenFileW(U(exact.c_str()));
    ASSERT_NE(h, nullptr);
    LcUWideStringBuffer full;
    h->GetFullNameW(&full);
    EXPECT_EQ(T(full), folder / "model.tkd");
    EXPECT_EQ(h->GetFileSize(), 5u);
    LcUSysFile::CloseFile(h);
    h = LcUSysFile::OpenFileW(U(pattern.c_str()));
    ASSERT_NE(h, nullptr);
    h->GetFullNameW(&full);
    EXPECT_EQ(T(full), folder / "model.tkd");
    LcUSysFile::CloseFile(h);
    EXPECT_EQ(LcUSysFile::OpenFileW(U(none.c_str())), nullptr);
}

TEST(SysFileOps, NonAsciiNamesReachTheFileSystemAsUtf8)
{
    ScratchFolder folder;
    // e-acute, a CJK character and a character outside the BMP (a surrogate pair).
    std::u16string name = u"caf\u00e9_\u6f22_\U0001F600.txt";
    // Joined in UTF-16 so that the name does not pass through W; the byte check below then tests
    // the conversion in LcUSysFile on its own.
    std::u16string path = W(folder.Path()) + u"/" + name;
    FILE *f = LcUSysFile::fopenW(U(path.c_str()), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // Looks for the name by its raw bytes: U+00E9 is C3 A9, U+6F22 is E6 BC A2, and the surrogate
    // pair for U+1F600 becomes the single four-byte sequence F0 9F 98 80.
    EXPECT_EQ(access((folder / "caf\xc3\xa9_\xe6\xbc\xa2_\xf0\x9f\x98\x80.txt").c_str(), F_OK), 0);
    EXPECT_EQ(LcUSysFile::ExistsW(U(path.c_str())), 1);

    std::u16string dir = W(folder.Path());
    LcUSysDirHandle *listing = LcUSysFile::OpenDirW(U(dir.c_str()));
    ASSERT_NE(listing, nullptr);
    ASSERT_TRUE(listing->IsValid());
    LcUSysFileHandle *entry = listing->OpenFile();
    LcUWideStringBuffer got;
    entry->GetNameW(&got);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(got.GetString())), name);
    LcUSysFile::CloseFile(entry);
    LcUSysFile::CloseDir(listing);

    // A lone surrogate cannot be written in UTF-8: it becomes U+FFFD.
    std::string native = LcUSysFilePosix::ToNative(U(u"a\xd800z"));
    EXPECT_EQ(native, "a\xef\xbf\xbdz");
    std::u16string back;
    // FF can never occur in UTF-8, and C3 needs a continuation byte but is followed by z. Each
    // becomes one U+FFFD, and the z must survive.
    LcUSysFilePosix::FromNative("a\xff\xc3z", &back);
    EXPECT_EQ(back, u"a\ufffd\ufffdz");
}

TEST(SysFileOps, CopyRenameRemoveAndTimes)
{
    ScratchFolder folder;
    WriteText(folder / "src", "payload");
    SetTime(folder / "src", 1000000000);
    std::u16string src = W(folder / "src"), dst = W(folder / "dst"), moved = W(folder / "moved");

    EXPECT_EQ(LcUSysFile::CopyFileW(U(src.c_str()), U(dst.c_str()), 1), 1);
    EXPECT_EQ(ReadText(folder / "dst"), "payload");
    // failIfExists refuses an existing target; without it the target is replaced.
    WriteText(folder / "src", "payload2");
    // The source now holds a different text, so a copy made in spite of the refusal would change
    // dst and be noticed.
    EXPECT_EQ(LcUSysFile::CopyFileW(U(src.c_str()), U(dst.c_str()), 1), 0);
    EXPECT_EQ(ReadText(folder / "dst"), "payload");
    EXPECT_EQ(LcUSysFile::CopyFileW(U(src.c_str()), U(dst.c_str()), 0), 1);
    EXPECT_EQ(ReadText(folder / "dst"), "payload2");
    // Copying a file onto itself fails and leaves it whole.
    EXPECT_EQ(LcUSysFile::CopyFileW(U(src.c_str()), U(src.c_str()), 0), 0);
    EXPECT_EQ(ReadText(folder / "src"), "payload2");

    long time = 0;
    uint64_t size = 0;
    // Writing and copying have changed the times since they were first set, so both are set again,
    // with dst 500 seconds later than src.
    SetTime(folder / "src", 1000000000);
    SetTime(folder / "dst", 1000000500);
    EXPECT_EQ(LcUSysFile::Stat(U(src.c_str()), &time, &size), 1);
    EXPECT_EQ(time, 1000000000);
    EXPECT_EQ(size, 8u);
    // The answer is 1 when the second file is the later one: src has 1000000000 and dst
    // 1000000500. A missing first file also gives 1, a missing second file 0.
    EXPECT_EQ(LcUSysFile::IsNewerW(U(src.c_str()), U(dst.c_str())), 1);
    EXPECT_EQ(LcUSysFile::IsNewerW(U(dst.c_str()), U(src.c_str())), 0);
    EXPECT_EQ(LcUSysFile::IsNewerW(U(moved.c_str()), U(dst.c_str())), 1); // missing file
    EXPECT_EQ(LcUSysFile::IsNewerW(U(src.c_str()), U(moved.c_str())), 0); // missing other
    EXPECT_EQ(LcUSysFile::IsNewerW(nullptr, U(dst.c_str())), 0);

    EXPECT_EQ(LcUSysFile::RenameW(U(dst.c_str()), U(moved.c_str())), 1);
    EXPECT_EQ(LcUSysFile::ExistsW(U(dst.c_str())), 0);
    // Made read-only first, so RemoveW with 1 has to delete a file that its owner may not write.
    chmod((folder / "moved").c_str(), 0400);
    EXPECT_EQ(LcUSysFile::RemoveW(U(moved.c_str()), 1), 1);
    EXPECT_EQ(LcUSysFile::ExistsW(U(moved.c_str())), 0);
    EXPECT_EQ(LcUSysFile::RemoveW(U(moved.c_str()), 0), 0);
    EXPECT_EQ(LcUSysFile::Stat(U(moved.c_str()), &time, &size), 0);

    std::u16string sub = W(folder / "sub");
    EXPECT_EQ(LcUSysFile::CreateDirW(U(sub.c_str())), 1);
    // An existing folder counts as a failure here, so a caller cannot read 0 as proof that the
    // folder is absent.
    EXPECT_EQ(LcUSysFile::CreateDirW(U(sub.c_str())), 0);
    EXPECT_EQ(LcUSysFile::RemoveW(U(sub.c_str()), 1), 0); // not a file
}

TEST(SysFileOps, FwriteReportsAShortWriteInTheLog)
{
    // Only the real device: opening a missing /dev/full for writing would create a file there.
    struct stat device;
    if (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode))
        GTEST_SKIP() << "/dev/full is not the full device here";
    // The r+ mode never creates a file, unlike the w modes, should the device vanish after the
    // check above.
    FILE *full = fopen("/dev/full", "r+b");
    if (!full)
        GTEST_SKIP() << "/dev/full is not available";
    // Without a buffer the device's error shows up in the write itself; otherwise stdio could hold
    // data back and fail only at fclose.
    setvbuf(full, nullptr, _IONBF, 0);
    std::string data(10000, 'x');
    // Empties the log so that the message searched for below can only come from this write.
    LcUError::ClearLogBuffer();
    EXPECT_LT(LcUSysFile::fwrite(data.data(), data.size(), full), data.size());
    fclose(full);
    std::string log;
    // The text is handed to the callback, which appends it to the string passed as user; a lambda
    // without captures is needed to convert to a plain function pointer.
    LcUError::OutputLogBuffer([](const char *text, void *user) { *static_cast<std::string *>(user) += text; },
                              &log);
    // The message shows the data going out in blocks of 4096, with the first one already refused:
    // 0 of 10000 bytes written.
    EXPECT_NE(log.find("LcUSysFile::fwrite(4096) returned 0 after writing 0 of 10000 bytes"),
              std::string::npos)
        << log;

    ScratchFolder folder;
    std::u16string path = W(folder / "big");
    FILE *f = LcUSysFile::fopenW(U(path.c_str()), "wb");
    ASSERT_NE(f, nullptr);
    // 10000 is no multiple of 4096, so a complete write also has to handle a last block of 1808
    // bytes.
    EXPECT_EQ(LcUSysFile::fwrite(data.data(), data.size(), f), data.size());
    fclose(f);
    EXPECT_EQ(ReadText(folder / "big"), data);
}

TEST(SysFileOps, CurrentDirectoryAndExecutable)
{
    ScratchFolder folder;
    LcUWideStringBuffer saved, now, exe;
    ASSERT_EQ(LcUSysFile::GetCurrentDirectoryW(&saved), 1);
    std::u16string dir = W(folder.Path());
    ASSERT_EQ(LcUSysFile::SetCurrentDirectoryW(U(dir.c_str())), 1);
    LcUSysFile::GetCurrentDirectoryW(&now);
    char real[PATH_MAX];
    // The system reports the current folder with links resolved, and the temporary folder may lie
    // behind one, so the expected path is resolved too.
    ASSERT_NE(realpath(folder.Path().c_str(), real), nullptr);
    EXPECT_EQ(T(now), real);
    // The current folder belongs to the whole process. It is put back before ScratchFolder deletes
    // the one in use and before later tests resolve relative paths.
    ASSERT_EQ(LcUSysFile::SetCurrentDirectoryW(saved.GetString()), 1);
    LcUSysFile::GetExecutablePathW(&exe);
    EXPECT_EQ(LcUSysFile::IsAbsoluteW(exe.GetString()), 1);
    EXPECT_EQ(LcUSysFile::ExistsW(exe.GetString()), 1);
    // The leading slash makes the comparison cover the whole file name and not just its ending.
    // The variable is an extension of the GNU C library.
    std::string name = std::string("/") + program_invocation_short_name;
    EXPECT_EQ(T(exe).substr(T(exe).size() - name.size()), name);
}

// A program that writes each of its arguments on a line of $OUT.
class RunExecutableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        m_out = m_folder / "args.txt";
        m_script = m_folder / "record";
        // The quoted "$@" keeps each argument whole, and printf puts it on a line of its own. The
        // > empties the file on each run, so it shows the latest call only.
        WriteText(m_script,
                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + m_out + "\"\n");
        // The script is started directly as a program, which requires the execute bit.
        chmod(m_script.c_str(), 0700);
    }

    ScratchFolder m_folder;
    std::string m_out;
    std::string m_script;
};

TEST_F(RunExecutableTest, ProgramArgumentsAreSplitWithoutAShell)
{
    std::u16string program = W(m_script);
    // Double quotes group words and are dropped, \" gives a plain quote, and text touching a
    // closing quote joins the same argument: the last one becomes a "b" c;x. Single quotes, $( and
    // ; have no meaning, so $(touch and the path after it arrive as two arguments.
    std::u16string params =
        W("\"first arg\" second $(touch " + m_folder / "pwned" + ") 'q' \"a \\\"b\\\" c\";x");
    // The output is read straight afterwards, so with 1 the call must not return before the script
    // has finished.
    ASSERT_EQ(LcUSysFile::RunExecutable(U(program.c_str()), U(params.c_str()), 1), 1);
    EXPECT_EQ(ReadText(m_out), "first arg\nsecond\n$(touch\n" + m_folder / "pwned" + ")\n'q'\na \"b\" c;x\n");
    // A shell would have run the touch command and created this file.
    EXPECT_NE(access((m_folder / "pwned").c_str(), F_OK), 0);
}

TEST_F(RunExecutableTest, DocumentsGoToXdgOpenAsOneArgument)
{
    // A stand-in xdg-open first in PATH records what it is given.
    WriteText(m_folder / "xdg-open", "#!/bin/sh\nexec \"" + m_script + "\" \"$@\"\n");
    chmod((m_folder / "xdg-open").c_str(), 0700);
    const char *oldPath = getenv("PATH");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (m_folder.Path() + ":" + savedPath).c_str(), 1);
    // Passed through a shell, this name would fall apart at the spaces and the semicolon; it must
    // arrive as one argument.
    WriteText(m_folder / "report; rm -rf x.pdf", "%PDF");
    std::u16string document = W(m_folder / "report; rm -rf x.pdf");
    int started = LcUSysFile::RunExecutable(U(document.c_str()), U(u"ignored"), 1);
    std::u16string dash = W("-help.html");
    int startedDash = 0;
    std::string dashArgs;
    if (started) {
        // Read before the second start, which overwrites the same file.
        dashArgs = ReadText(m_out);
        startedDash = LcUSysFile::RunExecutable(U(dash.c_str()), nullptr, 1);
    }
    // Restored before the first ASSERT, since a failing ASSERT leaves the test at once and later
    // tests would inherit the changed PATH.
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(started, 1);
    EXPECT_EQ(dashArgs, m_folder / "report; rm -rf x.pdf" + "\n");
    ASSERT_EQ(startedDash, 1);
    // A name that begins with a dash would be read as an option, so it must be passed with ./ in
    // front.
    EXPECT_EQ(ReadText(m_out), "./-help.html\n");
}

TEST_F(RunExecutableTest, MissingProgramIsNotStarted)
{
    const char *oldPath = getenv("PATH");
    std::string savedPath = oldPath ? oldPath : "";
    // With only the scratch folder in PATH, neither the missing document nor an opener for it can
    // be found.
    setenv("PATH", m_folder.Path().c_str(), 1); // no xdg-open here
    std::u16string missing = W(m_folder / "missing.pdf");
    int started = LcUSysFile::RunExecutable(U(missing.c_str()), nullptr, 1);
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(LcUSysFile::RunExecutable(nullptr, nullptr, 0), 0);
}
