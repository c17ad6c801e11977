// The image file readers' fuzz seeds: pictures of the drivers' own writers
// (and, for the readers of other writers' files, of ImageMagick), stored
// in each fuzz target's corpus folder. The test runs every stored seed
// through the fuzz body, where each must probe and read whole; with
// TK_WRITE_FUZZ_SEEDS set it writes the seeds anew first.
#include "ImageFileTest.h"

#include "../fuzz/FuzzImageFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace
{

std::string Corpus(const std::string &dir, const std::string &target)
{
    return std::string(ZURTKIT_SOURCE_DIR) + "/src/" + dir + "/fuzz/corpus/" + target + "/";
}

std::vector<std::string> Files(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SeedReplayTest : public ImageFileTest
{
protected:
    // Writes the seeds of one target: pictures through the driver, and
    // ImageMagick conversions of a PPM (name, then convert's options).
    void WriteSeeds(const std::string &dir, const std::string &target, const char *driver,
                    const std::vector<std::pair<std::string, std::string>> &magick,
                    const std::vector<std::pair<LtNat32, LtNat32>> &sizes = {{5, 4}, {33, 17}})
    {
        const std::string folder = Corpus(dir, target);
        mkdir(folder.c_str(), 0755);
        for (const auto &[width, height] : sizes) {
            const std::string name = "written-" + std::to_string(width) + "x" + std::to_string(height);
            ASSERT_EQ(Write(driver, MakePicture(width, height), name), 0u);
            WriteText(folder + name, ReadText(folder_ + name));
        }
        WriteText(folder_ + "p.ppm", PpmOf(MakePicture(19, 11)));
        for (const auto &[name, options] : magick)
            ASSERT_EQ(std::system(
                          ("convert '" + folder_ + "p.ppm' " + options + "'" + folder + name + "'").c_str()),
                      0)
                << name;
    }

    void Replay(const std::string &dir, const std::string &target, const char *driver)
    {
        const std::vector<std::string> seeds = Files(Corpus(dir, target));
        EXPECT_GE(seeds.size(), 2u) << target;
        for (const std::string &seed : seeds) {
            SCOPED_TRACE(target + "/" + seed);
            const std::string bytes = ReadText(Corpus(dir, target) + seed);
            const FuzzImageResult result =
                FuzzImageFile(driver, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
            EXPECT_EQ(result.probe, 0u);
            EXPECT_EQ(result.read, 0u);
        }
    }
};

TEST_F(SeedReplayTest, EveryReadersSeedsProbeAndReadWhole)
{
    if (std::getenv("TK_WRITE_FUZZ_SEEDS")) {
        WriteSeeds("lidrvbmp", "FuzzBmpFile", "lidrvbmp",
                   {{"palette-8.bmp", "-type Palette -colors 40 -compress None BMP3:"},
                    {"bilevel.bmp", "-type Bilevel BMP3:"},
                    {"bitfields.bmp", "BMP:"}});
        WriteSeeds("lidrvtif", "FuzzTifFile", "lidrvtif",
                   {{"lzw.tif", "-compress lzw TIFF:"},
                    {"palette.tif", "-type Palette TIFF:"},
                    {"grey-zip.tif", "-colorspace Gray -compress zip TIFF:"}});
        WriteSeeds("lidrvrli", "FuzzRliFile", "lidrvrli", {});
        WriteSeeds("lidrvexr", "FuzzExrFile", "lidrvexr", {});
        LtData value = RlDataNat32(1, LtTypeEnum);
        ASSERT_EQ(LiDriverSetControl(Driver("lidrvexr"), RL_EXR_CONTROL_LAYOUT, &value), 0u);
        value = RlDataNat32(5, LtTypeEnum);
        ASSERT_EQ(LiDriverSetControl(Driver("lidrvexr"), RL_EXR_CONTROL_COMPRESSION, &value), 0u);
        ASSERT_EQ(Write("lidrvexr", MakePicture(130, 20), "tiled"), 0u);
        WriteText(Corpus("lidrvexr", "FuzzExrFile") + "tiled-piz", ReadText(folder_ + "tiled"));
    }
    Replay("lidrvbmp", "FuzzBmpFile", "lidrvbmp");
    Replay("lidrvtif", "FuzzTifFile", "lidrvtif");
    Replay("lidrvrli", "FuzzRliFile", "lidrvrli");
    Replay("lidrvexr", "FuzzExrFile", "lidrvexr");
}

} // namespace
