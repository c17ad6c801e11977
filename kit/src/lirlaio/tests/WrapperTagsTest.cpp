// The wrapper tags: "Null" for an absent value, "EncryptedData" carrying a
// nested binary archive and "EmbeddedLOB" carrying an object stream, each
// handing the wrapped value up under the wrapped value's own code.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcRootElement.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcTagIntWrappers.h"
#include "LcTagManager.h"
#include "lirlaio.h"

#include <cstring>
#include <string>

namespace
{

// Setup runs the base fixture first and then requires a tag manager, since the tests look tags up
// in it or use it through the writer and reader. Teardown goes in reverse: the manager is
// destroyed before the base fixture takes down what it set up.
class WrapperTags : public CryptoTest
{
protected:
    void SetUp() override
    {
        CryptoTest::SetUp();
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
    }
    void TearDown() override
    {
        RlArchiveTagManagerDestroy();
        CryptoTest::TearDown();
    }
};

// One value written under the root of a binary archive; the archive's bytes.
Bytes WriteOne(void *value, LtNat32 code, LtStatus expected = 0)
{
    // The source lives on the heap and is let go with Release, not delete. The inner block makes
    // the writer's destructor run while the source is still held here.
    auto *source = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        EXPECT_EQ(writer.Start(source, RlArchiveBinaryOptions{}), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(value, code), expected);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    // The bytes are copied out before Release, because the buffer belongs to the source.
    Bytes bytes(source->Buffer()->Data(), source->Buffer()->Data() + source->Buffer()->Length());
    source->Release();
    return bytes;
}

// Reads an archive; the run's status and the root's result (freed by the
// caller).
LtStatus ReadAll(const Bytes &archive, RlArchiveValue &result)
{
    auto *in = new LcDataSourceMemory;
    in->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
    LcObjectReader reader;
    LtStatus status = reader.Start(in);
    // Run is tried only after a successful Start, so the status returned is that of the first step
    // to fail.
    if (status == 0)
        status = reader.Run(nullptr);
    // The result is taken before Stop and whatever the status, so a caller may get a root together
    // with a failure, or none at all. It must check before casting.
    result = reader.TakeResult();
    reader.Stop();
    in->Release();
    return status;
}

TEST_F(WrapperTags, NoneValueIsANullElementReadBackAsNoneUnderItsCode)
{
    // Three different codes show that the code read back comes from the archive and is not a fixed
    // one.
    for (LtNat32 code : {17u, 2u, 112u}) {
        RlArchiveValue result;
        ASSERT_EQ(ReadAll(WriteOne(nullptr, code), result), 0u) << code;
        ASSERT_EQ(result.code, 0xFFFFFC);
        auto *root = static_cast<LcRootElement *>(result.value);
        ASSERT_EQ(root->Count(), 1u) << code;
        RlArchiveValue back = root->Next();
        EXPECT_EQ(back.code, int32_t(code));
        EXPECT_EQ(back.value, nullptr);
        // Freeing the root is enough here: the value taken out of it is null.
        LcValueRing::FreeValue(result);
    }
}

TEST_F(WrapperTags, NullElementAnswers)
{
    LcTagIntBase *null = RlArchiveTagFind(0xFFFFFB);
    ASSERT_NE(null, nullptr);
    EXPECT_STREQ(null->Name(), "Null");
    EXPECT_EQ(null->Version(), 0x07040000u);
    EXPECT_EQ(null->ReadBegin(nullptr), 0x20000012u);
    EXPECT_EQ(null->ReadEnd(nullptr, 0), 0x20000012u);
    // The value is the number 17 cast to a pointer, so it must not be dereferenced. With no writer
    // and no attributes the call ends in an error first.
    EXPECT_EQ(null->Write(nullptr, reinterpret_cast<void *>(uintptr_t(17)), nullptr), 0x40000012u);

    // Without its "tag" attribute the element fails with 2 and hands up
    // nothing; with it, none goes up under the code, whatever the status.
    LcElementFrame parent;
    LcElementFrame element;
    element.parent = &parent;
    element.attributes = new LcTagAttributes;
    // The attribute set exists but is empty. The parent's ring stays null, since nothing was
    // handed up to fill it.
    EXPECT_EQ(null->ReadEnd(&element, 0), 2u);
    EXPECT_EQ(parent.values, nullptr);
    LtData code{};
    code.type = LtTypeNat32;
    code.value.n32 = 0x170005;
    // Attribute 1 carries the code of the absent value.
    ASSERT_EQ(RlArchiveAttributeSet(element.attributes, 1, &code, 0), 0u);
    EXPECT_EQ(null->ReadEnd(&element, 2), 0u);
    ASSERT_NE(parent.values, nullptr);
    ASSERT_NE(parent.values->Head(), nullptr);
    EXPECT_EQ(parent.values->Head()->record.code, 0x170005);
    EXPECT_EQ(parent.values->Head()->record.value, nullptr);
    // The frames are locals, but the ring and the attributes are heap objects that the test
    // deletes itself. The one record holds null, so no values need freeing first.
    delete parent.values;
    delete element.attributes;
}

TEST_F(WrapperTags, EncryptedDataHandsUpTheWrappedString)
{
    // The nested archive takes the module's page settings (enciphered and
    // compressed pages by default).
    {
        LtData text{};
        text.type = LtTypeString;
        text.value.str = "wrapped text";
        // The pair holds the wrapped value's code and its address. It is written under 0xFFFFFE,
        // yet 17 must come back.
        RlArchiveWrappedValue pair{17, &text};
        RlArchiveValue result;
        ASSERT_EQ(ReadAll(WriteOne(&pair, 0xFFFFFE), result), 0u);
        auto *root = static_cast<LcRootElement *>(result.value);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->Count(), 1u);
        RlArchiveValue back = root->Next();
        EXPECT_EQ(back.code, 17);
        auto *data = static_cast<LtData *>(back.value);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->type, LtNat32(LtTypeString));
        EXPECT_STREQ(data->value.str, "wrapped text");
        // Next hands the value over, so it is freed on its own, apart from the root.
        LcValueRing::FreeValue(back);
        LcValueRing::FreeValue(result);
    }
}

TEST_F(WrapperTags, DamagedWrappedArchiveHandsUpNothing)
{
    LcTagIntBase *wrapper = RlArchiveTagFind(0xFFFFFE);
    ASSERT_NE(wrapper, nullptr);
    struct Case
    {
        const char *name;
        Bytes bytes;
        LtStatus status;
    } cases[] = {
        {"not an archive", FromHex("00112233445566778899"), 2},
        {"signature only", Bytes{'L', 'i', 'R', 'L', 'A'}, 2},
    };
    for (const Case &c : cases) {
        LcElementFrame parent;
        LcElementFrame element;
        element.parent = &parent;
        element.attributes = new LcTagAttributes;
        LtData bytes{};
        bytes.type = 47;
        // The count must match the bytes pointed to: 10 for the first case, 5 for the second. The
        // bytes stay owned by the case table.
        bytes.value.arr = {static_cast<uint32_t>(c.bytes.size()),
                           const_cast<unsigned char *>(c.bytes.data())};
        ASSERT_EQ(RlArchiveAttributeSet(element.attributes, 0, &bytes, 0), 0u);
        // Only bit 2 is compared, so a status of 0x102 would pass as well as 2, while 0 would not.
        EXPECT_EQ(wrapper->ReadEnd(&element, 0) & 2, c.status) << c.name;
        EXPECT_EQ(parent.values, nullptr) << c.name;
        delete element.attributes;
    }
}

TEST_F(WrapperTags, WrappersNestNoDeeperThanTheCap)
{
    LtData text{};
    text.type = LtTypeString;
    text.value.str = "deep";
    for (int depth : {LcTagIntEncryptedData::kMaxDepth, LcTagIntEncryptedData::kMaxDepth + 1}) {
        // Sized for the longer of the two runs, which uses one pair more than the cap.
        RlArchiveWrappedValue pairs[LcTagIntEncryptedData::kMaxDepth + 1];
        pairs[0] = {17, &text};
        // Each pair wraps the one before it. With depth 2, pairs[0] is the string, pairs[1] wraps
        // pairs[0], and writing pairs[1] under 0xFFFFFE adds the second wrapper.
        for (int i = 1; i < depth; ++i)
            pairs[i] = {0xFFFFFE, &pairs[i - 1]};
        RlArchiveValue result;
        // WriteOne expects status 0 at both depths, so the cap shows in what the reader hands up,
        // not in a failed write.
        LtStatus status = ReadAll(WriteOne(&pairs[depth - 1], 0xFFFFFE), result);
        auto *root = static_cast<LcRootElement *>(result.value);
        if (depth <= LcTagIntEncryptedData::kMaxDepth) {
            EXPECT_EQ(status, 0u);
            ASSERT_NE(root, nullptr);
            ASSERT_EQ(root->Count(), 1u);
            RlArchiveValue back = root->Next();
            // Code 17 means every layer was undone; one left over would show as 0xFFFFFE.
            EXPECT_EQ(back.code, 17);
            ASSERT_NE(back.value, nullptr);
            EXPECT_STREQ(static_cast<LtData *>(back.value)->value.str, "deep");
            LcValueRing::FreeValue(back);
        } else {
            // The innermost wrapper past the cap fails and hands nothing up,
            // so only an empty record under the wrapper's code arrives.
            EXPECT_EQ(status, 0u);
            ASSERT_NE(root, nullptr);
            ASSERT_EQ(root->Count(), 1u);
            RlArchiveValue back = root->Next();
            EXPECT_EQ(back.code, 0xFFFFFE);
            EXPECT_EQ(back.value, nullptr);
        }
        LcValueRing::FreeValue(result);
    }
}

TEST_F(WrapperTags, EmbeddedObjectNeedsTheObjectStream)
{
    LcTagIntBase *lob = RlArchiveTagFind(34);
    ASSERT_NE(lob, nullptr);
    EXPECT_STREQ(lob->Name(), "EmbeddedLOB");
    EXPECT_EQ(lob->ContentType(), 47u);
    int object = 5;
    RlArchiveEmbeddedObject record{30, 0, &object};
    // Only a stand-in object module is loaded here: its operations are
    // missing, so nothing is written and nothing is read.
    auto *attributes = new LcTagAttributes;
    // The record's address is passed as the writer merely to be non-null. The call must return
    // before using it as one.
    EXPECT_EQ(lob->Write(reinterpret_cast<LcWriter *>(&record), &record, attributes), 0x40000102u);
    EXPECT_EQ(attributes->Get(0), nullptr);
    delete attributes;
    // The operations are missing here too, yet the code differs from 0x40000102, so the arguments
    // are checked before the operations. ReadEnd below keeps the same order.
    EXPECT_EQ(lob->Write(nullptr, &record, nullptr), 0x40000012u);
    LcElementFrame element;
    EXPECT_EQ(lob->ReadEnd(&element, 0), 0x40000102u);
    EXPECT_EQ(lob->ReadEnd(nullptr, 0), 0x20000012u);
}

TEST_F(WrapperTags, LobByteCallbacksStayWithinTheBuffer)
{
    LcGrowBuffer buffer;
    ASSERT_EQ(RlArchiveLobWriteBytes("abcd", 4, &buffer), 0u);
    // Reads put no terminator after the bytes, so the text is compared with an explicit length.
    char got[4] = {};
    EXPECT_EQ(RlArchiveLobReadBytes(got, 3, &buffer), 0u);
    EXPECT_EQ(std::string(got, 3), "abc");
    // One byte is left: a read of two fails and moves nothing.
    EXPECT_EQ(RlArchiveLobReadBytes(got, 2, &buffer), 2u);
    // Getting 'd' now proves that the failed read did not advance the position: 4 bytes written, 3
    // read, 1 still waiting.
    EXPECT_EQ(RlArchiveLobReadBytes(got, 1, &buffer), 0u);
    EXPECT_EQ(got[0], 'd');
    EXPECT_EQ(RlArchiveLobReadBytes(got, 1, nullptr), 0x20000012u);
}

} // namespace
