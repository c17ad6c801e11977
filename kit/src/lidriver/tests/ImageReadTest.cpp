// Reading kit images from files through the drivers that read files: the
// driver whose suffix is the name's extension first, then every driver in
// list order; failed reads leave no image and no file open.
#include "ImageFixture.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace
{

// Test drivers over one small format, "KIM <width> <height>\n" then the
// RGB bytes. Each has a suffix answer and may refuse every file or fail
// while reading the pixels; the calls they get are recorded.
struct TestDriver
{
    const char *suffix;
    bool takes;
    bool dataFails;
};
std::vector<TestDriver> g_drivers;
std::vector<std::string> g_calls;

LtNat32 Count()
{
    return static_cast<LtNat32>(g_drivers.size());
}

const char *Suffix(LtNat32 at)
{
    return g_drivers[at].suffix;
}

LtStatus InputTest(LtNat32 at, LtImage image)
{
    g_calls.push_back("test " + std::to_string(at));
    if (!g_drivers[at].takes || !image->file)
        return 2;
    std::rewind(image->file);
    unsigned width = 0, height = 0;
    if (std::fscanf(image->file, "KIM %u %u", &width, &height) != 2 || std::fgetc(image->file) != '\n')
        return 2;
    image->width = width;
    image->height = height;
    image->depth = 24;
    return 0;
}

LtStatus InputData(LtNat32 at, LtImage image)
{
    g_calls.push_back("data " + std::to_string(at));
    if (g_drivers[at].dataFails)
        return 2;
    size_t bytes = size_t{image->stride} * image->height;
    return std::fread(image->data, 1, bytes, image->file) == bytes ? 0 : 2;
}

const RlImageReadPort kPort{Count, Suffix, InputTest, InputData};

size_t OpenFiles()
{
    size_t n = 0;
    for ([[maybe_unused]] auto &e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class ImageReadTest : public ImageTest
{
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        const char *tmp = std::getenv("TMPDIR");
        folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/image-read-XXXXXX";
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
        g_calls.clear();
        RlImageSetReadPort(&kPort);
    }
    void TearDown() override
    {
        RlImageSetReadPort(nullptr);
        std::filesystem::remove_all(folder_);
        ImageTest::TearDown();
    }
    // A 2 x 1 picture of the format under the name.
    std::string Write(const char *name, const std::string &content = std::string("KIM 2 1\n") + "abcdef")
    {
        std::string path = folder_ + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        return path;
    }
    std::string folder_;
};

} // namespace

TEST_F(ImageReadTest, TheDriverOfTheExtensionIsAskedFirst)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> calls;
    } cases[] = {
        // Drivers 0 and 2 both take the file; 2's suffix is the extension's.
        {"picture.KIM", {"test 2", "data 2"}},
        {"picture.kim", {"test 2", "data 2"}},
        // A two-letter extension is no extension: list order.
        {"picture.ki", {"test 0", "data 0"}},
        {"picture", {"test 0", "data 0"}},
    };
    g_drivers = {{"tif", true, false}, {".png", false, false}, {".Kim", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        std::string path = Write(c.name);
        LtImage image = Keep(LiImageReadFromFile(nullptr, path.c_str()));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(image->width, 2u);
        EXPECT_EQ(image->height, 1u);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(image->data), 6), "abcdef");
        EXPECT_STREQ(image->name, path.c_str());
        EXPECT_EQ(image->file, nullptr);
    }
}

// When the extension's driver refuses the file the others are asked in
// list order, that driver among them.
TEST_F(ImageReadTest, ARefusalByTheExtensionsDriverFallsBackToListOrder)
{
    g_drivers = {{"png", false, false}, {"kim", false, false}, {"tga", true, false}};
    std::string path = Write("x.kim");
    LtImage image = Keep(LiImageReadFromFile(nullptr, path.c_str()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"test 1", "test 0", "test 1", "test 2", "data 2"}));
}

TEST_F(ImageReadTest, FailedReadsLeaveNoImageAndNoOpenFile)
{
    struct Case
    {
        const char *what;
        std::vector<TestDriver> drivers;
        std::string content;
        LtNat32 message;
    } cases[] = {
        {"no driver takes it", {{"kim", false, false}}, "KIM 2 1\nabcdef", 518},
        {"no drivers", {}, "KIM 2 1\nabcdef", 518},
        {"the pixels fail", {{"kim", true, true}}, "KIM 2 1\nabcdef", 518},
        {"the pixels are short", {{"kim", true, false}}, "KIM 2 1\nabc", 518},
    };
    size_t files = OpenFiles();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_drivers = c.drivers;
        Recorded().clear();
        std::string path = Write("bad.kim", c.content);
        EXPECT_EQ(LiImageReadFromFile(nullptr, path.c_str()), nullptr);
        EXPECT_EQ(LiveImages(), 0u);
        EXPECT_EQ(OpenFiles(), files);
        ASSERT_EQ(RecordedWith(c.message).size(), 1u);
        EXPECT_EQ(RecordedWith(c.message)[0].status, 0x20000000u);
        EXPECT_STREQ(RecordedWith(c.message)[0].arguments[0].value.str, path.c_str());
    }
    // A size past the limit fails at the allocation, quietly.
    g_drivers = {{"kim", true, false}};
    std::string path = Write("huge.kim", "KIM 65536 65536\n");
    EXPECT_EQ(LiImageReadFromFile(nullptr, path.c_str()), nullptr);
    EXPECT_EQ(LiveImages(), 0u);
    EXPECT_EQ(OpenFiles(), files);
}

TEST_F(ImageReadTest, AMissingFilePostsFiveSeventeen)
{
    g_drivers = {{"kim", true, false}};
    std::string path = folder_ + "/absent.kim";
    EXPECT_EQ(LiImageReadFromFile(nullptr, path.c_str()), nullptr);
    ASSERT_EQ(RecordedWith(517).size(), 1u);
    EXPECT_STREQ(RecordedWith(517)[0].arguments[0].value.str, path.c_str());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(LiImageReadFromFile(nullptr, nullptr), nullptr);
}

// A name whose first match is not a regular file is not opened: a FIFO
// would wait for a writer for ever, a folder or a device is no image. The
// read fails as for a missing file, and a regular file of the same name
// further along the search path is not reached either.
TEST_F(ImageReadTest, OnlyRegularFilesAreOpened)
{
    g_drivers = {{"kim", true, false}};
    const std::string fifo = folder_ + "/pipe.kim", folder = folder_ + "/folder.kim";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const char *const names[] = {fifo.c_str(), folder.c_str(), "/dev/zero"};
    size_t files = OpenFiles();
    for (const char *name : names) {
        SCOPED_TRACE(name);
        Recorded().clear();
        EXPECT_EQ(LiImageReadFromFile(nullptr, name), nullptr);
        ASSERT_EQ(RecordedWith(517).size(), 1u);
        EXPECT_STREQ(RecordedWith(517)[0].arguments[0].value.str, name);
        EXPECT_EQ(LiveImages(), 0u);
        EXPECT_EQ(OpenFiles(), files);
    }
    EXPECT_TRUE(g_calls.empty());
    // The regular file beside them is read.
    std::string path = Write("plain.kim");
    EXPECT_NE(Keep(LiImageReadFromFile(nullptr, path.c_str())), nullptr);
}

// A file the caller opened stays open, and the caller's.
TEST_F(ImageReadTest, AnOpenFileIsReadAndLeftOpen)
{
    g_drivers = {{"kim", true, false}};
    std::string path = Write("open.kim");
    FILE *file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    LtImage image = Keep(LiImageReadFromFile(file, "named.kim"));
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->name, "named.kim");
    EXPECT_EQ(image->file, nullptr);
    EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(file), 'K');
    std::fclose(file);
}

// The file contexts the kit's file opens were handed.
std::vector<void *> g_contexts;

FILE *RecordingOpen(const char *path, LtNat32 mode, void *context)
{
    g_contexts.push_back(context);
    return (mode & 0xF) == 1 ? std::fopen(path, "rb") : nullptr;
}

// Without an image-read callback of its own the module reads through the
// drivers, with the kit's file context set to 1 when none was set.
TEST_F(ImageReadTest, ReadingByNameGoesThroughTheDrivers)
{
    g_drivers = {{"kim", true, false}};
    std::string path = Write("by-name.kim");
    LtFunc previous = LiCallBackGet(0x10012);
    ASSERT_EQ(LiCallBackSet(0x10012, reinterpret_cast<LtFunc>(RecordingOpen)), 0u);
    g_contexts.clear();
    LiFileSetContext(nullptr);
    LtImage image = Keep(LiImageRead(path.c_str()));
    LiCallBackSet(0x10012, previous);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 2u);
    ASSERT_FALSE(g_contexts.empty());
    EXPECT_EQ(g_contexts[0], reinterpret_cast<void *>(uintptr_t{1}));
}
