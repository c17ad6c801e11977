// The file resolver's fuzz seeds replayed through the fuzz target's check:
// every seed keeps every existence test below the document's folder and
// the search folders, and fetches only http and https URLs without "..".
// A table of further names, each with the access it must not make, pins
// that the check itself sees an access outside.
#include "../../fuzz/FileResolveFuzz.h"
#include "RuntimeTestWorld.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using runtimetest::RunWithRuntime;
using runtimetest::SearchFolders;

namespace
{

std::vector<std::string> SeedFiles()
{
    const std::string folder = ZURENDER_FUZZ_CORPUS_DIR "/FuzzFileResolve";
    std::vector<std::string> out;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                out.push_back(folder + "/" + entry->d_name);
        closedir(dir);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(FileResolveSeedsTest, EverySeedStaysInside)
{
    const std::vector<std::string> seeds = SeedFiles();
    ASSERT_GE(seeds.size(), 10u);
    const std::string answer = RunWithRuntime([&] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        std::string text;
        for (const std::string &seed : seeds) {
            const std::string bytes = Contents(seed);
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
