// tkrender's anti-aliasing passes on a published plant: the picture drawn
// with eight jittered passes is the one-pass picture with its edges
// blended (ImageMagick finds many more colours in it and the same size),
// and pass counts outside 1 to 66 are refused on the command line.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../kernel/KernelDocumentTest.h"
#include "TkPlantBuilder.h"
#include "document/LcOpTkdWriter.h"
#include "partition/LcOaPartition.h"

namespace
{

class TkRenderPasses : public KernelDocumentTest
{
protected:
    TkRenderPasses() : KernelDocumentTest("tk-render-passes") {}

    std::string PublishPlant()
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(20000);
        LcOpTkdDocument doc;
        doc.SetPartition(root);
        root->Unref();
        EXPECT_EQ(root->Update(), 1);
        const std::string path = Path("plant.tkd");
        const std::u16string wide(path.begin(), path.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &doc, nullptr),
                  LcOpTkdWriter::eSAVED);
        return path;
    }

    // Runs the built tkrender with args; its exit status.
    static int RunTkRender(std::vector<std::string> args)
    {
        const std::string program = std::string(TK_BINARY_DIR) + "/bin/tkrender";
        args.insert(args.begin(), program);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What ImageMagick prints for a picture (the paths are the test's own).
    static std::string Magick(const std::string &command)
    {
        std::string out;
        if (FILE *pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            pclose(pipe);
        }
        return out;
    }
};

} // namespace

TEST_F(TkRenderPasses, EightPassesBlendTheEdgesOfTheOnePassPicture)
{
    const std::string plant = PublishPlant();
    const std::string one = Path("one.png"), eight = Path("eight.png");
    ASSERT_EQ(RunTkRender({"--size", "160x120", plant, one}), 0);
    ASSERT_EQ(RunTkRender({"--size", "160x120", "--passes", "8", plant, eight}), 0);
    EXPECT_EQ(Magick("identify -format '%wx%h' '" + eight + "'"), "160x120");
    const int coloursOne = std::atoi(Magick("convert '" + one + "' -format '%k' info:").c_str());
    const int coloursEight = std::atoi(Magick("convert '" + eight + "' -format '%k' info:").c_str());
    ASSERT_GT(coloursOne, 10) << "the plant is drawn";
    // Blended edges bring colours that no single pass has.
    EXPECT_GT(coloursEight, 2 * coloursOne);
    // The same picture: the background in the corners of both.
    EXPECT_EQ(Magick("convert '" + one + "' -format '%[pixel:p{0,0}]' info:"),
              Magick("convert '" + eight + "' -format '%[pixel:p{0,0}]' info:"));
    // One pass asked for is the plain picture.
    const std::string plain = Path("plain.png");
    ASSERT_EQ(RunTkRender({"--size", "160x120", "--passes", "1", plant, plain}), 0);
    EXPECT_EQ(Magick("compare -metric AE '" + one + "' '" + plain + "' null: 2>&1"), "0");
}

TEST_F(TkRenderPasses, PassCountsOutsideTheTablesAreRefused)
{
    const std::string picture = Path("never.png");
    for (const char *passes : {"0", "67", "-3", "4x", "", "99999999999"})
        EXPECT_EQ(RunTkRender({"--passes", passes, "/nonexistent.tkd", picture}), 2) << passes;
    EXPECT_EQ(RunTkRender({"/nonexistent.tkd", picture, "--passes"}), 2);
    EXPECT_NE(access(picture.c_str(), F_OK), 0);
}
