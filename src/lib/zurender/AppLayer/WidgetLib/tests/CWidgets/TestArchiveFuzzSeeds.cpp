// The archive fuzz target's seeds, cut and damaged forms of them, and the
// large cases built here (a name of 100,000 characters, a directory that
// holds itself, 50,000 entities): each is refused or shown, never a fault.
#include "../../fuzz/ArchiveFuzz.h"

#include "ArchiveWidgetFixture.h"

#include <fstream>
#include <iterator>

namespace
{
class ArchiveFuzzSeeds : public ArchiveWidgetTest
{
protected:
    std::vector<std::uint8_t> Bytes(const std::string &path) const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int Run(const std::vector<std::uint8_t> &bytes)
    {
        return WlFuzzArchives(bytes.data(), bytes.size(), folder);
    }
    // The bytes of a tree saved by the kit (the tree destroyed after).
    std::vector<std::uint8_t> Saved(_LtEntity *tree)
    {
        const std::string path = Path("built.rla");
        EXPECT_EQ(LiEntitySave(tree, path.c_str()), 0u);
        LiEntityDestroy(tree);
        return Bytes(path);
    }
};
} // namespace

TEST_F(ArchiveFuzzSeeds, SeedsAndTheirDamagedFormsAreRefusedOrShown)
{
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(WIDGETLIB_FUZZ_CORPUS "/FuzzArchives")) {
        const std::vector<std::uint8_t> bytes = Bytes(entry.path());
        ++seeds;
        EXPECT_EQ(Run(bytes), 0) << entry.path();
        const std::size_t step = bytes.size() / 40 + 1;
        for (std::size_t cut = 0; cut < bytes.size(); cut += step)
            EXPECT_EQ(Run({bytes.begin(), bytes.begin() + cut}), 0) << entry.path() << " cut " << cut;
        std::vector<std::uint8_t> damaged = bytes;
        for (std::size_t i = 0; i < damaged.size(); i += step) {
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0x5A);
            EXPECT_EQ(Run(damaged), 0) << entry.path() << " byte " << i;
        }
    }
    EXPECT_EQ(seeds, 3);
}

TEST_F(ArchiveFuzzSeeds, AGoodArchiveIsShownAndClosedAgain)
{
    // The walk's rules hold on an archive that opens; bytes that are no
    // archive are refused by both windows.
    const std::vector<std::uint8_t> bytes = Bytes(ArchiveFile("good.rla"));
    int shown = -1;
    EXPECT_EQ(WlFuzzArchives(bytes.data(), bytes.size(), folder, &shown), 0);
    EXPECT_EQ(shown, 2);
    const std::vector<std::uint8_t> junk(bytes.begin(), bytes.begin() + bytes.size() / 2);
    EXPECT_EQ(WlFuzzArchives(junk.data(), junk.size(), folder, &shown), 0);
    EXPECT_EQ(shown, 0);
}

TEST_F(ArchiveFuzzSeeds, ALongNameASelfContainingDirectoryAndManyEntities)
{
    const std::string longName(100000, 'n');
    EXPECT_EQ(Run(Saved(Directory("Top", {Directory(longName.c_str())}))), 0)
        << "a name of 100,000 characters";

    _LtEntity *loop = Directory("Loop");
    _LtEntity *inner = Directory("Inner");
    LiEntitySetEntity(loop, inner, nullptr, 0x30000);
    LiEntitySetEntity(inner, LiEntityCreateReference("back", loop), nullptr, 0x30000);
    EXPECT_EQ(Run(Saved(Directory("Top", {loop}))), 0) << "a directory that holds itself";

    _LtEntity *many = Directory("Many");
    for (int i = 0; i < 50000; ++i)
        LiEntitySetEntity(many, LiEntityCreateDirectory(("e" + std::to_string(i)).c_str(), nullptr), nullptr,
                          0x30000);
    EXPECT_EQ(Run(Saved(Directory("Top", {many}))), 0) << "50,000 entities";
}
