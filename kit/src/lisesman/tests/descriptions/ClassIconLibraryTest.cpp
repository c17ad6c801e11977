// The entity class icon library "rlentycl.lob": a count, then pairs of a
// class name and its icon, read from the session's search paths when the
// session manager opens. Libraries are written here by the object stream
// itself and read back into the classes' icons; damaged and cut libraries
// keep the icons read before the damage, answer the reader's status and tell
// the application once with notification 52. An opening with flag 0x2
// loads the application data archive too.
#include "ShadingSessionTest.h"

#include "liobject.h"
#include "sn_api.h"
#include "sn_appl.h"
#include "sn_entty.h"
#include "sn_store.h"
#include "sn_class.h"
#include "sn_notfy.h"
#include "sn_shidx.h"
#include "sn_utils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

struct Told
{
    LtNat32 kind, number;
    std::string text;
};

std::vector<Told> &Notifications()
{
    static std::vector<Told> told;
    return told;
}

int Recorder(void *, LtNat32 kind, LtNat32 number, const char *, LtData *, const LtData *arguments,
             LtNat32 count)
{
    Notifications().push_back(
        {kind, number, count > 0 && arguments[0].type == LtTypeString ? arguments[0].value.str : ""});
    return 0;
}

// An RGB image of that size whose bytes count up from seed.
LtImage Icon(LtNat32 width, LtNat32 height, unsigned char seed)
{
    LtImage image = LiImageCreate();
    image->width = width;
    image->height = height;
    EXPECT_EQ(LiImageAllocateData(image), 0u);
    for (LtNat32 y = 0; y < height; ++y)
        for (LtNat32 i = 0; i < width * 3; ++i)
            image->data[size_t{y} * image->stride + i] = static_cast<unsigned char>(seed + y * width * 3 + i);
    return image;
}

std::vector<unsigned char> Pixels(LtImage image)
{
    std::vector<unsigned char> out;
    for (LtNat32 y = 0; y < image->height; ++y)
        out.insert(out.end(), image->data + size_t{y} * image->stride,
                   image->data + size_t{y} * image->stride + size_t{image->width} * 3);
    return out;
}

class ClassIconLibrary : public ShadingSessionTest
{
public:
    void SetUp() override
    {
        ShadingSessionTest::SetUp();
        char folder[] = "/tmp/class-icons-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        ASSERT_EQ(RlSessionAddSearchPath(0, m_folder.c_str(), 1, nullptr), 0u);
        Notifications().clear();
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder)), 0u);
        for (const char *name : {"light", "material"})
            ASSERT_NE(RlEntityClassFindByName(name), nullptr) << name;
    }
    void TearDown() override
    {
        for (LtImage image : m_icons)
            LiImageDestroy(image);
        ShadingSessionTest::TearDown();
        std::filesystem::remove_all(m_folder);
    }
    std::string Library() const { return m_folder + "/rlentycl.lob"; }
    // Writes the library through the object stream; write adds its objects.
    // The library is an object stream (IO mode 2) whose icons go through
    // the lossless zlib codec, so they read back byte for byte.
    void WriteLibrary(const std::function<void(FILE *)> &write)
    {
        LtData setting{};
        setting.type = LtTypeEnum;
        setting.value.n32 = 2;
        ASSERT_EQ(LiControlSet(0x700004, &setting), 0u);
        ASSERT_EQ(LiControlSet(0x950001, &setting), 0u);
        FILE *file = std::fopen(Library().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(LiObjectOpen(file, 2), 0u);
        write(file);
        ASSERT_EQ(LiObjectClose(file), 0u);
        ASSERT_EQ(std::fclose(file), 0);
        setting.value.n32 = 1;
        ASSERT_EQ(LiControlSet(0x950001, &setting), 0u);
    }
    static void Word(FILE *file, LtNat32 value)
    {
        LtObject object{};
        object.kind = 2;
        object.value.n32 = value;
        ASSERT_EQ(LiObjectWrite(file, &object), 0u);
    }
    static void Text(FILE *file, const char *text)
    {
        LtObject object{};
        object.kind = 6;
        object.value.str = text;
        ASSERT_EQ(LiObjectWrite(file, &object), 0u);
    }
    void Image(FILE *file, LtImage image)
    {
        m_icons.push_back(image);
        LtObject object{};
        object.kind = 37;
        object.value.ptr = image;
        ASSERT_EQ(LiObjectWrite(file, &object), 0u);
    }
    static LtImage IconOf(const char *name) { return RlEntityClassFindByName(name)->icon; }
    std::string m_folder;
    std::vector<LtImage> m_icons;
};

TEST_F(ClassIconLibrary, EachPairReplacesItsClassesIconAndUnknownClassesArePassedOver)
{
    LtImage light = Icon(4, 3, 10), material = Icon(2, 5, 90);
    WriteLibrary([&](FILE *f) {
        Word(f, 3);
        Text(f, "light");
        Image(f, light);
        Text(f, "no such class");
        Image(f, Icon(1, 1, 0));
        Text(f, "material");
        Image(f, material);
    });
    ASSERT_EQ(RlEntityClassIconsLoad(), 0u);
    for (auto [name, image] : {std::pair{"light", light}, std::pair{"material", material}}) {
        SCOPED_TRACE(name);
        LtImage icon = IconOf(name);
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon, image);
        EXPECT_EQ(icon->width, image->width);
        EXPECT_EQ(icon->height, image->height);
        EXPECT_EQ(Pixels(icon), Pixels(image));
    }
    EXPECT_TRUE(Notifications().empty());
}

// A writer other than the kit's may store a class name shared: the name
// reads as the text itself and sets its class's icon. A later pair that
// names the same text again is damage (the first pair's reader took the
// text): the reading ends there with 2, keeps the first icon and tells the
// application once.
TEST_F(ClassIconLibrary, ANameStoredSharedSetsItsIconAndAMentionOfItAgainIsDamage)
{
    LtImage light = Icon(4, 3, 10), other = Icon(1, 1, 0);
    m_icons.push_back(light);
    m_icons.push_back(other);
    LtData setting{};
    setting.type = LtTypeEnum;
    setting.value.n32 = 2;
    ASSERT_EQ(LiControlSet(0x700004, &setting), 0u);
    FILE *file = std::fopen(Library().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(RlObjectStreamSetFile(w, file, false), 0u);
    ASSERT_EQ(RlObjectStreamHeader(w), 0u);
    const LtNat32 count = 2;
    const char *name = "light";
    ASSERT_EQ(LiDataObjectWrite(2, const_cast<LtNat32 *>(&count), w), 0u);
    ASSERT_EQ(LiDataObjectWrite(6 | kObjectPointer, &name, w), 0u);
    ASSERT_EQ(LiDataObjectWrite(37 | kObjectPointer, &light, w), 0u);
    ASSERT_EQ(LiDataObjectWrite(6 | kObjectPointer, &name, w), 0u);
    ASSERT_EQ(LiDataObjectWrite(37 | kObjectPointer, &other, w), 0u);
    ASSERT_EQ(RlObjectStreamWriteEnd(w), 0u);
    RlObjectStreamClose(w, false);
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_EQ(RlEntityClassIconsLoad(), 2u);
    ASSERT_NE(IconOf("light"), nullptr);
    EXPECT_EQ(IconOf("light")->width, light->width);
    EXPECT_EQ(Pixels(IconOf("light")), Pixels(light));
    ASSERT_EQ(Notifications().size(), 1u);
    EXPECT_EQ(Notifications()[0].number, 52u);
}

TEST_F(ClassIconLibrary, OpeningTheSessionManagerReadsTheLibrary)
{
    LtImage light = Icon(5, 4, 3);
    WriteLibrary([&](FILE *f) {
        Word(f, 1);
        Text(f, "light");
        Image(f, light);
    });
    ASSERT_EQ(RlShaderIndexSetFileName(ZURTKIT_SOURCE_DIR "/data/shaders.lob"), 0u);
    ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    ASSERT_NE(IconOf("light"), nullptr);
    EXPECT_EQ(Pixels(IconOf("light")), Pixels(light));
    // The kit runs the start steps again at every update: the library is
    // read at the opening only.
    WriteLibrary([&](FILE *f) {
        Word(f, 1);
        Text(f, "light");
        Image(f, Icon(1, 1, 0));
    });
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    EXPECT_EQ(IconOf("light")->width, light->width);
}

// The application data is loaded at the opening only when its flags ask
// for it (0x2).
TEST_F(ClassIconLibrary, AnOpeningWithFlag2LoadsTheApplicationData)
{
    LtEntity library = LiEntityCreateDirectory("Library", nullptr);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(LiEntitySave(library, (m_folder + "/rltestpre001.rla").c_str()), 0u);
    RlEntityDestroy(library, 0x40000001);
    ASSERT_EQ(RlShaderIndexSetFileName(ZURTKIT_SOURCE_DIR "/data/shaders.lob"), 0u);
    ASSERT_EQ(LiSessionManagerInitialise(0x2), 0u);
    ASSERT_NE(RlApplicationGet(), nullptr);
    EXPECT_NE(RlApplicationGet()->dataArchive, nullptr);
}

TEST_F(ClassIconLibrary, AnOpeningWithoutFlag2LoadsNoApplicationData)
{
    LtEntity library = LiEntityCreateDirectory("Library", nullptr);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(LiEntitySave(library, (m_folder + "/rltestpre001.rla").c_str()), 0u);
    RlEntityDestroy(library, 0x40000001);
    ASSERT_EQ(RlShaderIndexSetFileName(ZURTKIT_SOURCE_DIR "/data/shaders.lob"), 0u);
    ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    ASSERT_NE(RlApplicationGet(), nullptr);
    EXPECT_EQ(RlApplicationGet()->dataArchive, nullptr);
}

TEST_F(ClassIconLibrary, WithoutALibraryTheClassesKeepTheirIconsAndNothingIsAskedOrTold)
{
    LtImage before = IconOf("light");
    EXPECT_EQ(RlEntityClassIconsLoad(), 2u);
    EXPECT_EQ(IconOf("light"), before);
    EXPECT_TRUE(Notifications().empty());
}

// Each damaged library: the status, whether the first pair's icon was taken.
TEST_F(ClassIconLibrary, DamageEndsTheReadingKeepsTheIconsBeforeItAndIsToldOnce)
{
    struct Case
    {
        const char *what;
        std::function<void(ClassIconLibrary &, FILE *)> write;
        LtStatus status;
        bool firstTaken;
    };
    const Case cases[] = {
        {"no count first",
         [](ClassIconLibrary &t, FILE *f) {
             Text(f, "light");
             t.Image(f, Icon(2, 2, 1));
         },
         0x20000012, false},
        {"a count where a name belongs",
         [](ClassIconLibrary &t, FILE *f) {
             Word(f, 2);
             Text(f, "light");
             t.Image(f, Icon(2, 2, 1));
             Word(f, 7);
         },
         0x20000012, true},
        {"a name where the icon belongs",
         [](ClassIconLibrary &t, FILE *f) {
             Word(f, 2);
             Text(f, "light");
             t.Image(f, Icon(2, 2, 1));
             Text(f, "material");
             Text(f, "material");
         },
         0x20000012, true},
        {"fewer pairs than counted",
         [](ClassIconLibrary &t, FILE *f) {
             Word(f, 2);
             Text(f, "light");
             t.Image(f, Icon(2, 2, 1));
         },
         0x20000012, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Notifications().clear();
        LtImage before = LiImageCreate();
        before->width = before->height = 1;
        ASSERT_EQ(LiImageAllocateData(before), 0u);
        ASSERT_EQ(RlEntityClassSetIconByName("light", before), 0u);
        WriteLibrary([&](FILE *f) { c.write(*this, f); });
        EXPECT_EQ(RlEntityClassIconsLoad(), c.status);
        EXPECT_EQ(IconOf("light")->width, c.firstTaken ? 2u : 1u);
        ASSERT_EQ(Notifications().size(), 1u);
        EXPECT_EQ(Notifications()[0].kind, 2u);
        EXPECT_EQ(Notifications()[0].number, 52u);
        EXPECT_EQ(Notifications()[0].text, Library());
    }
}

TEST_F(ClassIconLibrary, ALibraryCutAnywhereKeepsWhatWasReadAndNeverCrashes)
{
    LtImage first = Icon(3, 3, 40);
    WriteLibrary([&](FILE *f) {
        Word(f, 2);
        Text(f, "light");
        Image(f, first);
        Text(f, "material");
        Image(f, Icon(8, 8, 7));
    });
    std::ifstream in(Library(), std::ios::binary);
    const std::vector<char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 64u);
    // A cut inside the second pair leaves its class as it was; any icon
    // taken is whole.
    LtImage materialBefore = IconOf("material");
    for (size_t length : {size_t{0}, size_t{8}, whole.size() / 2, whole.size() - 40, whole.size() - 1}) {
        SCOPED_TRACE(length);
        Notifications().clear();
        std::ofstream(Library(), std::ios::binary | std::ios::trunc)
            .write(whole.data(), std::streamsize(length));
        const LtStatus status = RlEntityClassIconsLoad();
        EXPECT_TRUE(status & 2) << std::hex << status;
        if (length <= whole.size() - 40) {
            EXPECT_EQ(IconOf("material"), materialBefore) << "the cut pair's icon was taken";
        }
        if (LtImage light = IconOf("light"); light && light->width == first->width) {
            EXPECT_EQ(Pixels(light), Pixels(first));
        }
        EXPECT_EQ(Notifications().size(), 1u);
    }
}

// A C stream whose opening the archive module refused (a text archive
// with no parser to read it), given a library whose second name is damaged
// afterwards: the reading answers what the object stream found, as on a
// stream never refused, keeps the first pair's icon and gives back the
// damaged name it read (the sanitized build checks). A refused stream the
// archive module kept under the handle would empty the failed read's
// record, the name with it, and answer for it.
TEST_F(ClassIconLibrary, AStreamRefusedAsAnArchiveReadsALibraryAsAFreshStreamDoes)
{
    const auto written = [&](const char *second) {
        WriteLibrary([&](FILE *f) {
            Word(f, 2);
            Text(f, "light");
            Image(f, Icon(3, 3, 40));
            Text(f, second);
            Image(f, Icon(2, 2, 9));
        });
        std::ifstream in(Library(), std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The two libraries differ first in the second name's last letter: that
    // byte changed fails the name's checksum once its text is read.
    std::vector<char> damaged = written("material");
    const std::vector<char> other = written("materiaX");
    ASSERT_EQ(damaged.size(), other.size());
    size_t at = 0;
    while (at < damaged.size() && damaged[at] == other[at])
        ++at;
    ASSERT_LT(at, damaged.size());
    damaged[at] = static_cast<char>(damaged[at] ^ 0x55);
    const std::vector<unsigned char> first = Pixels(m_icons.front());

    const auto fill = [](FILE *file, const std::string &bytes) {
        ASSERT_EQ(ftruncate(fileno(file), 0), 0);
        std::rewind(file);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        ASSERT_EQ(std::fflush(file), 0);
        std::rewind(file);
    };
    const std::string library(damaged.begin(), damaged.end());
    FILE *fresh = std::tmpfile();
    ASSERT_NE(fresh, nullptr);
    fill(fresh, library);
    const LtStatus expected = RlEntityClassIconsRead(fresh);
    std::fclose(fresh);
    EXPECT_EQ(expected, 2u) << std::hex << expected;
    ASSERT_NE(IconOf("light"), nullptr);
    EXPECT_EQ(Pixels(IconOf("light")), first);

    ASSERT_EQ(RlEntityClassSetIconByName("light", Icon(1, 1, 0)), 0u);
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    fill(file, "<?xml version='1.0'?>\n\n<RLARoot\n");
    EXPECT_EQ(RlEntityClassIconsRead(file), 0x20000006u);
    fill(file, library);
    const LtStatus status = RlEntityClassIconsRead(file);
    EXPECT_EQ(status, expected) << std::hex << status;
    EXPECT_EQ(Pixels(IconOf("light")), first);
    // Nothing is left open under the handle.
    EXPECT_EQ(LiObjectClose(file), 2u);
    std::fclose(file);
}

// The fuzz target's seeds, a library in each stored form as the kit writes
// it, read whole (without the fixture's fixed stream seeds, which would
// change how a stream written elsewhere is read).
TEST_F(ClassIconLibrary, TheFuzzSeedsReadWhole)
{
    ASSERT_EQ(LiCallBackSet(0x700003, nullptr), 0u);
    const std::filesystem::path seeds = ZURTKIT_SOURCE_DIR "/src/lisesman/fuzz/corpus/FuzzClassIconLibrary";
    int read = 0;
    for (const char *name : {"stream-library", "archive-library"}) {
        SCOPED_TRACE(name);
        FILE *file = std::fopen((seeds / name).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(RlEntityClassIconsRead(file), 0u);
        std::fclose(file);
        ASSERT_NE(IconOf("light"), nullptr);
        EXPECT_EQ(IconOf("light")->width, 3u);
        EXPECT_EQ(IconOf("material")->width, 2u);
        ++read;
    }
    EXPECT_EQ(read, 2);
    // Inputs the fuzz target found: a name cut inside the stream and a name
    // stored shared; and a shared name mentioned again by a second pair.
    // Each reads to its end without a leak (the sanitized build checks) and
    // sets whole icons only.
    for (const char *name : {"cut-name", "shared-name", "shared-name-mentioned-again"}) {
        SCOPED_TRACE(name);
        FILE *file = std::fopen((seeds / name).c_str(), "rb");
        ASSERT_NE(file, nullptr);
        RlEntityClassIconsRead(file);
        std::fclose(file);
    }
}

} // namespace
