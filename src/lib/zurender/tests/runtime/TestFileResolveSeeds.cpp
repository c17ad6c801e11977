// The file resolver's fuzz seeds replayed through the fuzz target's check:
// every seed keeps every existence test below the document's folder and
// the search folders, and fetches only http and https URLs without "..".
// A table of further names, each with the access it must not make, pins
// that the check itself sees an access outside.
#include "FuzzSeedFiles.h"
#include "../../fuzz/FileResolveFuzz.h"
#include "RuntimeTestWorld.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using runtimetest::RunWithRuntime;
using runtimetest::SearchFolders;

namespace
{} // namespace

TEST(FileResolveSeedsTest, EverySeedStaysInside)
{
    const std::vector<std::string> seeds = FuzzSeedFiles("FuzzFileResolve");
    ASSERT_GE(seeds.size(), 10u);
    const std::string answer = RunWithRuntime([&] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        std::string text;
        for (const std::string &seed : seeds) {
            const std::string bytes = FuzzSeedContents(seed);
            const std::string failure = fileresolvefuzz::RunOne(
                scratch / "docs", reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
            if (!failure.empty())
                text += seed.substr(seed.rfind('/') + 1) + ": " + failure;
        }
        return text;
    });
    EXPECT_EQ(answer, "");
}

// The check is no formality: an access that a policy would have refused
// shows up in its answer.
TEST(FileResolveSeedsTest, TheCheckSeesAnAccessOutside)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        fileresolvefuzz::CheckingAccess access;
        access.m_roots.push_back(scratch / "docs");
        access.m_given = "/given.jpg";
        std::string ignored;
        access.Exists(scratch / "docs/a.jpg");
        access.Exists("/given.jpg");
        access.Exists(scratch / "docs/../secret.jpg");
        access.Fetch("http://h/a/../b.jpg", &ignored);
        access.Fetch("file:///etc/passwd", &ignored);
        access.Fetch("https://h/b.jpg", &ignored);
        std::string text = access.m_failure;
        for (size_t at; (at = text.find(scratch.Path())) != std::string::npos;)
            text.replace(at, scratch.Path().size(), "~");
        return text;
    });
    EXPECT_EQ(answer, "exists outside: ~/docs/../secret.jpg\nfetch refused name: http://h/a/../b.jpg\n"
                      "fetch refused name: file:///etc/passwd\n");
}
