// The filter fuzz target's stored seeds, replayed through its body over
// this program's kit: each runs to its end without a trap.
#include "../fuzz/FilterFuzzBody.h"
#include "FilterFixture.h"

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

TEST_F(FilterTest, StoredFuzzSeedsReplayClean)
{
    const std::string folder =
        std::string(ZURTKIT_SOURCE_DIR) + "/src/lifilter/fuzz/corpus/FuzzFilterShader/";
    DIR *dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr) << folder;
    int seeds = 0;
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream file(folder + e->d_name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(e->d_name);
        filterfuzz::RunOne(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        ++seeds;
    }
    closedir(dir);
    EXPECT_GE(seeds, 4);
}

} // namespace
