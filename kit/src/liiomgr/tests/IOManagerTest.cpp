// The IO manager routes object calls between two recording back ends that
// stand in for the object stream (module 112) and the archive (module 150).
#include "TestImage.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "VmTestProgram.h"
#include "../../lisystem/tests/KitTestFixture.h"
#include "liiomgr.h"

#include <string>
#include <vector>
#include <zlib.h>

namespace
{

// What each fake back end was asked, as "<module>:<operation>".
std::vector<std::string> &Calls()
{
    // Both back ends append to this one list, so it shows the order of calls across them as well
    // as what each was asked. It outlives a test, which is why Start clears it.
    static std::vector<std::string> calls;
    return calls;
}

// Per back end: the status its read-like operations answer.
LtStatus g_answer[2] = {0, 0};
// Status of the stream's count alone; the archive's count answers 0 whatever this holds. Keeping
// it apart from g_answer lets a test vary the count without touching the reads.
LtStatus g_countAnswer = 0;
// Counts codec registrations from both back ends together, so a test that wants one back end's
// number must install only that one.
LtNat32 g_codecSets = 0;

// The back end is a template argument because the slots are plain function pointers with no
// context to carry it. Each instantiation therefore has its own functions and its own byte slots.
template <int M>
struct FakeBackEnd
{
    static constexpr LtNat32 kNumber = M == 0 ? 0x70 : 0x96;
    static const char *Tag() { return M == 0 ? "stream" : "archive"; }
    // Logs before answering, so a call that is refused still appears in Calls.
    static LtStatus Record(const char *op, LtStatus status)
    {
        Calls().push_back(std::string(Tag()) + ":" + op);
        return status;
    }
    static LtStatus Write(void *, const LtObject *) { return Record("write", 0); }
    static LtStatus Open(void *, LtNat32 flags)
    {
        // Bit 2 of the flags decides the name: flags 2 log "open-write", flags 1 log "open-read".
        // The answer is g_answer in both cases.
        return Record(flags & 2 ? "open-write" : "open-read", g_answer[M]);
    }
    static LtStatus Close(void *) { return Record("close", g_answer[M]); }
    static LtStatus Read(void *, LtObject *) { return Record("read", g_answer[M]); }
    static LtStatus Count(void *, LtNat32 *) { return Record("count", M == 0 ? g_countAnswer : 0); }
    static LtStatus CodecSet(LtNat32, LtImageEncodeFunc, LtImageDecodeFunc)
    {
        ++g_codecSets;
        return 0;
    }
    // Maps the low half of a callback code to a function: 0x70041D asks the stream for slot 0x041D
    // and gets Open. Both count slots share Count, and both codec slots share CodecSet.
    static LtFunc Slot(LtNat32 low)
    {
        switch (low) {
        case 0x0007:
            return reinterpret_cast<LtFunc>(Write);
        case 0x041D:
            return reinterpret_cast<LtFunc>(Open);
        case 0x041C:
            return reinterpret_cast<LtFunc>(Close);
        case 0x0008:
            return reinterpret_cast<LtFunc>(Read);
        case 0x001B:
        case 0x0442:
            return reinterpret_cast<LtFunc>(Count);
        case 0x0403:
        case 0x0405:
            return reinterpret_cast<LtFunc>(CodecSet);
        default:
            return nullptr;
        }
    }
    // Byte-function slots 1 and 2, settable as the real back ends' are.
    static LtFunc &ByteSlot(LtNat32 low)
    {
        // CallBacks lets only 1 to 5 through, so the remainder equals the slot number and index 0
        // stays unused. Start does not reset these slots; a value set in one test remains for the
        // next.
        static LtFunc slots[6] = {};
        return slots[low % 6];
    }
    // The value is read when set is nonzero and written otherwise. Slots 1 to 5 take any function;
    // the others are read only and refuse a set with 0x20000012. Reading a slot that Slot does not
    // know stores null and answers 2.
    static LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
    {
        LtNat32 low = code & 0xFFFF;
        if (low >= 1 && low <= 5) {
            if (set)
                ByteSlot(low) = *value;
            else
                *value = ByteSlot(low);
            return 0;
        }
        if (set)
            return 0x20000012;
        *value = Slot(low);
        return *value ? 0 : 2;
    }
    static LtStatus Initialise() { return 0; }
    // Answers just the queries this fake needs: 3, 4, 5 and 12. The rest get a null-typed answer
    // with status 0, so a missing feature does not look like a failure.
    static LtStatus Entry(LtNat32 query, LtData *answer)
    {
        switch (query) {
        case 3:
            answer->type = LtTypeNat32;
            answer->value.n32 = 8;
            break;
        case 4:
            answer->type = LtTypeNat32;
            answer->value.n32 = kNumber;
            break;
        case 5:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(Initialise);
            break;
        case 12:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(CallBacks);
            break;
        default:
            answer->type = LtTypeNull;
            break;
        }
        return 0;
    }
};

using Stream = FakeBackEnd<0>;
using Archive = FakeBackEnd<1>;

class IOManagerTest : public ::testing::Test
{
protected:
    // Installs the back ends before the IO manager, which does not initialise when neither is
    // there. A failed ASSERT in here returns from Start only, and the calling test runs on.
    void Start(bool stream, bool archive, bool interpreter = false, bool jpeg = false)
    {
        Calls().clear();
        g_answer[0] = g_answer[1] = 0;
        g_countAnswer = 0;
        g_codecSets = 0;
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        if (interpreter) {
            ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        }
        if (stream) {
            ASSERT_EQ(LiInstallModule(Stream::Entry), 0u);
        }
        if (archive) {
            ASSERT_EQ(LiInstallModule(Archive::Entry), 0u);
        }
        ASSERT_EQ(LiInstallModule(LiEntryIOManager), 0u);
        // The JPEG codec compresses through the JPEG driver.
        if (jpeg) {
            ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
            ASSERT_EQ(LiInstallModule(LiEntryDriverJPG), 0u);
        }
        LiSystemStart();
    }
    void TearDown() override
    {
        // Skips the termination when no registry stands, as after a Start that failed at its first
        // step.
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // Hands the status back unchecked, since several tests expect a refusal.
    static LtStatus SetControl(LtNat32 code, LtNat32 value)
    {
        LtData d = Nat(value, LtTypeEnum);
        return LiControlSet(code, &d);
    }
    static LtNat32 Mode()
    {
        // Zeroed first, so a failed read yields 0, which is not a mode the manager accepts.
        LtData d{};
        EXPECT_EQ(LiControlGet(0x950001, &d), 0u);
        return d.value.n32;
    }
};

// Mode 1 chooses by version: 0x0702FFFF is the last that goes to the stream and 0x07030000 the
// first for the archive. Modes 2 and 3 fix the back end, so their cases use versions that mode 1
// would send the other way.
TEST_F(IOManagerTest, WritesGoToTheBackEndTheVersionAndModeChoose)
{
    Start(true, true);
    ASSERT_EQ(LiModuleIsInitialised(149, 0), 0u);
    EXPECT_EQ(Mode(), 1u);
    LtData version{};
    ASSERT_EQ(LiControlGet(0x950002, &version), 0u);
    EXPECT_EQ(version.value.n32, 0x07040300u);
    struct Case
    {
        LtNat32 mode, version;
        const char *expected;
    } cases[] = {
        {1, 0x0702FFFF, "stream:write"},
        {1, 0x07030000, "archive:write"},
        {2, 0x07040300, "stream:write"},
        {3, 0x07000300, "archive:write"},
    };
    LtObject object{};
    // Only its address is used, as the handle; the fakes never look at it.
    int handle = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        ASSERT_EQ(SetControl(0x950001, c.mode), 0u);
        ASSERT_EQ(SetControl(0x950002, c.version), 0u);
        Calls().clear();
        EXPECT_EQ(LiObjectWrite(&handle, &object), 0u);
        EXPECT_EQ(LiObjectOpen(&handle, 2), 0u);
        ASSERT_EQ(Calls().size(), 2u);
        EXPECT_EQ(Calls()[0], c.expected);
        // Derives the second expectation from the first call by replacing the five letters of
        // "write": "stream:write" becomes "stream:open-write". Opening for writing must thus pick
        // the same back end as the write.
        EXPECT_EQ(Calls()[1], std::string(Calls()[0]).replace(Calls()[0].find(':') + 1, 5, "open-write"));
    }
}

TEST_F(IOManagerTest, ReadsTryTheObjectStreamFirstAndFallThroughOnlyInAutomaticMode)
{
    Start(true, true);
    int handle = 0;
    LtObject object{};
    // The stream refuses and the archive accepts, so the archive's 0 is what the caller sees.
    g_answer[0] = 2;
    EXPECT_EQ(LiObjectRead(&handle, &object), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stream:read", "archive:read"}));

    Calls().clear();
    g_answer[1] = 0x20000012;
    EXPECT_EQ(LiObjectOpen(&handle, 1), 0x20000012u) << "the last answer comes back";
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stream:open-read", "archive:open-read"}));

    // In mode 2 the stream's 2 comes back at once and the archive is not asked.
    ASSERT_EQ(SetControl(0x950001, 2), 0u);
    Calls().clear();
    EXPECT_EQ(LiObjectClose(&handle), 2u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stream:close"}));

    ASSERT_EQ(SetControl(0x950001, 3), 0u);
    Calls().clear();
    g_answer[1] = 0;
    EXPECT_EQ(LiObjectRead(&handle, &object), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"archive:read"}));
}

TEST_F(IOManagerTest, CountStopsAtTheObjectStreamsNotCountedAnswer)
{
    Start(true, true);
    int handle = 0;
    LtNat32 count = 0;
    // 256 is an answer in its own right and ends the search, while the 2 set further down sends
    // the call on to the archive.
    g_countAnswer = 256;
    EXPECT_EQ(LiObjectGetStoredObjectsCount(&handle, &count), 256u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stream:count"}));
    g_countAnswer = 2;
    Calls().clear();
    EXPECT_EQ(LiObjectGetStoredObjectsCount(&handle, &count), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stream:count", "archive:count"}));
}

TEST_F(IOManagerTest, ModesNeedTheirBackEnd)
{
    Start(true, false);
    // 258 is 256 + 2. The refused set leaves the mode as it was, which the next line checks.
    EXPECT_EQ(SetControl(0x950001, 3), 258u);
    EXPECT_EQ(Mode(), 1u);
    // The modes run from 1 to 3, so 0 and 4 test both sides of the range. They get another status
    // than a valid mode whose back end is absent.
    EXPECT_EQ(SetControl(0x950001, 0), 0x20000012u);
    EXPECT_EQ(SetControl(0x950001, 4), 0x20000012u);
    EXPECT_EQ(SetControl(0x950001, 2), 0u);
    EXPECT_EQ(SetControl(0x950001, 2), 0u);
    // Back to mode 1, so that the default version 0x07040300 picks the missing archive for the
    // write below.
    EXPECT_EQ(SetControl(0x950001, 1), 0u);
    EXPECT_EQ(SetControl(0x950009, 1), 2u);
    // With the archive absent, a write chosen for it has no entry.
    int handle = 0;
    LtObject object{};
    // Write and open refuse with different statuses, and neither falls back to the stream that is
    // present.
    EXPECT_EQ(LiObjectWrite(&handle, &object), 0x40000012u);
    EXPECT_EQ(LiObjectOpen(&handle, 2), 0x20000012u);
    EXPECT_TRUE(Calls().empty());
}

// Start still requires the install call to answer 0, so the missing back ends show only in the
// module's initialised state.
TEST_F(IOManagerTest, NeitherBackEndMeansNoIOManager)
{
    Start(false, false);
    EXPECT_NE(LiModuleIsInitialised(149, 0), 0u);
}

// Without the object stream, the rows only it serves refuse instead of
// calling through an empty entry.
TEST_F(IOManagerTest, ObjectStreamOnlyCallsRefuseWithoutTheObjectStream)
{
    Start(false, true);
    int handle = 0;
    // The version query is the exception here: it succeeds without the stream, while the calls
    // that set or declare refuse.
    EXPECT_EQ(LiObjectGetVersion(&handle, 5), 0u);
    EXPECT_EQ(LiObjectSetVersion(5, 2), 0x40000012u);
    EXPECT_EQ(LiObjectDeclare(5, 2, nullptr, nullptr, nullptr, nullptr), 0x40000012u);
    EXPECT_EQ(LiObjectSetFunc(5, 1, nullptr), 0x40000012u);
    EXPECT_EQ(LiObjectGetFunc(5, 1), nullptr);
    EXPECT_EQ(LiObjectGetReadStatus(&handle), 0x40000012u);
    LtImageEncodeFunc enc = nullptr;
    LtImageDecodeFunc dec = nullptr;
    EXPECT_EQ(LiImageCodecGetCallBack(1, &enc, &dec), 2u);
    EXPECT_EQ(g_codecSets, 3u) << "the three built-in codecs reach the archive";
}

TEST_F(IOManagerTest, UserCallBacksSetBothBackEndsAndTellWhenTheyDiffer)
{
    Start(true, true);
    // The plus sign turns each lambda into a plain function pointer, which the cast needs. Only
    // the addresses are compared.
    auto fn = reinterpret_cast<LtFunc>(+[](void) {});
    auto other = reinterpret_cast<LtFunc>(+[](int) {});
    // One set through the manager's slot 1 lands in slot 2 of both back ends.
    ASSERT_EQ(LiCallBackSet(0x950001, fn), 0u);
    EXPECT_EQ(LiCallBackGet(0x700002), fn);
    EXPECT_EQ(LiCallBackGet(0x960002), fn);
    LtCallBackFunc callBacks = nullptr;
    LtData answer{};
    // Fetches the manager's callback function through query 12, because LiCallBackGet returns only
    // the function and the test also needs the status.
    LiEntryIOManager(12, &answer);
    callBacks = reinterpret_cast<LtCallBackFunc>(answer.value.func);
    LtFunc got = nullptr;
    EXPECT_EQ(callBacks(0, 0x950001, &got), 0u);
    EXPECT_EQ(got, fn);
    // Changes the stream's slot alone. The archive still holds fn, so the manager reports
    // 0x20000000 and hands back the stream's function.
    ASSERT_EQ(LiCallBackSet(0x700002, other), 0u);
    EXPECT_EQ(callBacks(0, 0x950001, &got), 0x20000000u);
    EXPECT_EQ(got, other);
    ASSERT_EQ(LiCallBackSet(0x950003, fn), 0u);
    EXPECT_EQ(LiCallBackGet(0x960003), fn);
    EXPECT_EQ(LiCallBackGet(0x95041D), reinterpret_cast<LtFunc>(LiObjectOpen));
    EXPECT_EQ(callBacks(1, 0x95041D, &got), 0x20000012u);
    EXPECT_EQ(callBacks(0, 0x950100, &got), 2u);
}

TEST_F(IOManagerTest, StartRegistersTheSeventeenNamesOnce)
{
    Start(true, true, true);
    // The system module's 300 names come first, then the memory module's
    // five and ours.
    ASSERT_EQ(VmTestNames().size(), 300u + 5u + 17u);
    EXPECT_EQ(VmTestNames()[300 + 5].first, "LiEntryIOManager");
    EXPECT_EQ(VmTestNames().back().first, "LiObjectWrite");
    // A second start must not add the names again: the total stays 300 + 5 + 17 = 322.
    LiSystemStart();
    EXPECT_EQ(VmTestNames().size(), 322u);
    // Every stub of ours refuses and calls nothing: the entry's answer in
    // the arena keeps its type.
    VmTestProgram program;
    // The type 77 is a marker. Each stub gets query 4 and this answer's arena address, so a stub
    // that really called the entry would overwrite it.
    LtData answer{};
    answer.type = 77;
    const LtNat32 at = program.Put(answer);
    for (size_t i = 300 + 5; i < VmTestNames().size(); ++i) {
        LtData result{};
        EXPECT_EQ(program.Call(reinterpret_cast<RlVmStub>(VmTestNames()[i].second),
                               {VmWord(4), VmWord(at), VmWord(0), VmWord(0), VmWord(0), VmWord(0)}, &result),
                  kRlVmRefused)
            << VmTestNames()[i].first;
    }
    EXPECT_EQ(program.Get<LtData>(at).type, 77u);
}

TEST_F(IOManagerTest, BuiltInCodecsRoundTripAndZlibIsPlainZlib)
{
    Start(true, true);
    // A width of 33 at 3 bytes a pixel gives 99 bytes a row, not a multiple of four, so a stride
    // rounded up to words would differ from the row length.
    LtImage image = TestImageCreate(33, 17, 24);
    // Slowly rising bytes with repeats, which wrap to 0 at i = 476, where 476 * 7 / 13 is 256.
    for (size_t i = 0; i < TestImageBytes(image); ++i)
        image->data[i] = static_cast<unsigned char>(i * 7 / 13);
    const std::vector<unsigned char> original = TestImagePixels(image);
    const LtNat32 bytes = static_cast<LtNat32>(original.size());
    struct Codec
    {
        LtImageEncodeFunc encode;
        LtImageDecodeFunc decode;
    } codecs[] = {{RlImageCodecCopyEncode, RlImageCodecCopyDecode},
                  {RlImageCodecZlibEncode, RlImageCodecZlibDecode}};
    for (int id = 0; id < 2; ++id) {
        void *buffer = nullptr;
        LtNat32 length = 0;
        ASSERT_EQ(codecs[id].encode(image, bytes, &buffer, &length), 0u);
        if (id == 0) {
            EXPECT_EQ(length, bytes);
        } else {
            // Unpacking with zlib itself shows that the buffer is a bare zlib stream, with no
            // header of the codec's own.
            std::vector<unsigned char> plain(bytes);
            uLongf size = bytes;
            ASSERT_EQ(uncompress(plain.data(), &size, static_cast<Bytef *>(buffer), length), Z_OK);
            EXPECT_EQ(plain, original);
            // A damaged stream is refused, the pixels left as zlib left them.
            static_cast<unsigned char *>(buffer)[length / 2] ^= 0x55;
            // The same XOR undoes the damage afterwards, which must happen before the next checks
            // use the buffer. Dropping the last byte then cuts into the checksum that ends a zlib
            // stream.
            EXPECT_EQ(codecs[id].decode(buffer, length, image, bytes), 2u);
            static_cast<unsigned char *>(buffer)[length / 2] ^= 0x55;
            EXPECT_EQ(codecs[id].decode(buffer, length - 1, image, bytes), 2u);
        }
        // Blanked so that a decode that does nothing cannot pass on pixels left from before.
        std::fill_n(image->data, TestImageBytes(image), 0);
        ASSERT_EQ(codecs[id].decode(buffer, length, image, bytes), 0u);
        EXPECT_EQ(TestImagePixels(image), original);
        // The encoder's buffer belongs to the caller and is released through the memory module.
        LiDeallocate(buffer);
    }
    // The source holds only bytes bytes, so the length has to be refused before anything is
    // copied.
    EXPECT_EQ(RlImageCodecCopyDecode(original.data(), bytes + 1, image, bytes), 2u)
        << "longer than the pixels";
    LiImageDestroy(image);
}

} // namespace

namespace
{

TEST_F(IOManagerTest, JpegCodecGoesThroughTheImageDrivers)
{
    Start(true, true, false, true);
    LtImage image = TestImageCreate(64, 48, 24);
    for (LtNat32 y = 0; y < 48; ++y)
        for (LtNat32 x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                image->data[(y * 64 + x) * 3 + c] = static_cast<unsigned char>(x * 3 + y * 2 + c * 20);
    const std::vector<unsigned char> original = TestImagePixels(image);
    void *buffer = nullptr;
    LtNat32 length = 0;
    ASSERT_EQ(RlImageCodecJpegEncode(image, static_cast<LtNat32>(original.size()), &buffer, &length), 0u);
    auto *b = static_cast<unsigned char *>(buffer);
    // Guards the indexing from the end below. A JPEG stream opens with the marker FF D8 and closes
    // with FF D9.
    ASSERT_GT(length, 4u);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xD8);
    EXPECT_EQ(b[length - 2], 0xFF);
    EXPECT_EQ(b[length - 1], 0xD9);
    std::fill_n(image->data, TestImageBytes(image), 0);
    ASSERT_EQ(RlImageCodecJpegDecode(buffer, length, image, static_cast<LtNat32>(original.size())), 0u);
    // JPEG is lossy, so the test bounds the mean absolute difference per byte instead of asking
    // for equality.
    long total = 0;
    for (size_t i = 0; i < original.size(); ++i)
        total += std::abs(int(image->data[i]) - int(original[i]));
    EXPECT_LT(double(total) / double(original.size()), 6.0)
        << "a smooth image survives quality 90 (blank would be ~100)";
    // A truncated stream is refused; an image of another size gets what it
    // shares with the stream (the JPEG driver's rule): here the left half.
    EXPECT_EQ(RlImageCodecJpegDecode(buffer, length / 3, image, 0), 2u);
    // Decodes the whole stream again after the truncated attempt, so that image is a full
    // reference for the narrower one.
    ASSERT_EQ(RlImageCodecJpegDecode(buffer, length, image, static_cast<LtNat32>(original.size())), 0u);
    LtImage other = TestImageCreate(32, 48, 24);
    EXPECT_EQ(RlImageCodecJpegDecode(buffer, length, other, 0), 0u);
    // The step of 47 visits just the first and last rows. The 96 bytes compared are 32 pixels of 3
    // bytes, and they must match exactly because both images come from one stream.
    for (LtNat32 y = 0; y < 48; y += 47)
        EXPECT_TRUE(std::equal(other->data + size_t{y} * other->stride,
                               other->data + size_t{y} * other->stride + 96,
                               image->data + size_t{y} * image->stride))
            << "row " << y;
    LiImageDestroy(other);
    LiDeallocate(buffer);
    LiImageDestroy(image);
}

// Without the JPEG driver started the codec answers the driver's refusal:
// nothing is written, and a stream is not decoded into the image.
TEST_F(IOManagerTest, JpegCodecRefusesWhileTheJpegDriverIsNotStarted)
{
    Start(true, true);
    LtImage image = TestImageCreate(8, 4, 24);
    std::fill_n(image->data, TestImageBytes(image), 0x5A);
    const std::vector<unsigned char> original = TestImagePixels(image);
    // Starts with a non-null pointer and a nonzero length, so the checks below prove that a
    // refused encode clears both.
    void *buffer = &image;
    LtNat32 length = 7;
    EXPECT_EQ(RlImageCodecJpegEncode(image, static_cast<LtNat32>(original.size()), &buffer, &length),
              0x40000002u);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(length, 0u);
    // Just the opening and closing markers. The expected status is the driver's refusal, not the 2
    // that a truncated stream gets when the driver runs.
    const unsigned char stream[] = {0xFF, 0xD8, 0xFF, 0xD9};
    EXPECT_EQ(RlImageCodecJpegDecode(stream, sizeof stream, image, static_cast<LtNat32>(original.size())),
              0x40000002u);
    EXPECT_EQ(TestImagePixels(image), original);
    LiImageDestroy(image);
}

} // namespace
