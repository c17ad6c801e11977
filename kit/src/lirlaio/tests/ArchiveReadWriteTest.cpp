// The binary archive form and the object reader and writer: element
// records checked byte by byte against layouts written by hand, archives
// read back through the reader, the reader's stop, skip and kept-content
// rules, and damaged archives refused with their status.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "LcBinCodec.h"
#include "LcBinReader.h"
#include "LcBinWriter.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcTagAttrValue.h"
#include "LcValueCodec.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcPager.h"
#include "LcRootElement.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Checks the binary archive form from both sides. LcObjectWriter output is compared with
// hand-written hex, and MakeArchive wraps hand-written elements in valid headers for ReadBack to
// run through LcObjectReader. The fixture registers a small tag whose values are Word records, and
// its begin and end functions append lines to this shared log, so a test can tell which elements
// reached a tag class and in what order. The log is one static list, which the fixture clears
// before each test. The last test leaves archives aside and checks the stored form of single
// values.
std::vector<std::string> &Log()
{
    static std::vector<std::string> log;
    return log;
}

// Values of the test tags: a word, and what is kept with it.
struct Word
{
    LtNat32 word;
    // Owned by the Word: FreeWord releases it and ExchangeWord releases the old one before storing
    // another. It is null as long as nothing was kept.
    LcUnknownElement *kept;
};

// The block comes from LiAllocate because FreeWord gives it back with LiDeallocate. Words made
// with new or on the stack must not reach FreeWord.
Word *NewWord(LtNat32 word)
{
    auto *w = static_cast<Word *>(LiAllocate(sizeof(Word)));
    *w = Word{word, nullptr};
    return w;
}

// Releases the kept element before the block that holds its pointer, then clears the record, so
// that a second call on the same record finds null and does nothing.
void FreeWord(RlArchiveValue *record)
{
    auto *w = static_cast<Word *>(record->value);
    if (w) {
        RlArchiveUnknownElementRelease(w->kept);
        LiDeallocate(w);
    }
    record->value = nullptr;
}

// Supplies the value for a back-reference. It makes a second block with the same word and no kept
// content, so the two values can be freed independently.
void *ShareWord(RlArchiveValue *record)
{
    auto *w = static_cast<Word *>(record->value);
    return NewWord(w->word);
}

// With store set, the Word takes over the element passed in and will release it later. Without it
// the pointer is only lent: the Word keeps it and stays responsible for it.
LtStatus ExchangeWord(RlArchiveValue *record, int store, LcUnknownElement **kept)
{
    auto *w = static_cast<Word *>(record->value);
    if (store) {
        RlArchiveUnknownElementRelease(w->kept);
        w->kept = *kept;
    } else {
        *kept = w->kept;
    }
    return 0;
}

// The attribute is set before the element is begun because the attribute list directly follows the
// element's code and group in the stream. The end marker is not written here, so a tag such as the
// box can put children in between. Joining the statuses with | keeps a failure of either step.
LtStatus WriteWord(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    LtData flags{};
    flags.type = LtTypeBitfield;
    flags.value.n32 = static_cast<Word *>(value)->word;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    return status | RlArchiveWriterBeginElement(writer, 0x170018, attributes);
}

// Returning 0 without setting a flag lets the reader go on into the element's children. BeginStop
// is the counterpart that halts it.
LtStatus BeginLogged(LcElementFrame *element)
{
    Log().push_back("begin " + std::to_string(RlArchiveElementGetTagCode(element)));
    return 0;
}

// Hands up a Word from attribute 1; logs its children's values.
LtStatus EndWord(LcElementFrame *element, LtStatus status)
{
    std::string line = "end " + std::to_string(RlArchiveElementGetTagCode(element));
    // Records with code -1 are empty and are passed over. Each other child is taken to be a Word,
    // so archives read with this function may nest nothing but the two test tags. An "r" marks a
    // child that came from a back-reference.
    if (LcValueRing *values = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *n = values->Head(); n; n = n->next)
            if (n->record.code != -1)
                line += " child " + std::to_string(static_cast<Word *>(n->record.value)->word) +
                        (n->record.flags & RlArchiveValue::kFromReference ? "r" : "");
    // The line is logged before the status is looked at, so an element that ends in an error still
    // appears in the log.
    Log().push_back(line);
    if (status & 2)
        return status;
    // A missing attribute 1 is not an error and gives the word 0.
    LtData *flags = RlArchiveElementGetAttribute(element, 1, 1);
    return RlArchiveElementReturnValue(element, NewWord(flags ? flags->value.n32 : 0));
}

// A container tag 0x170019: writes its word's children (words 100 + i).
LtStatus WriteBox(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *box = static_cast<Word *>(value);
    LtData flags{};
    flags.type = LtTypeBitfield;
    flags.value.n32 = box->word;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, 0x170019, attributes);
    // The last decimal digit of the word is the number of children: 2 gives the words 100 and 101,
    // and 23 gives 100, 101 and 102.
    for (LtNat32 i = 0; i < box->word % 10; ++i) {
        Word child{100 + i, nullptr};
        status |= RlArchiveTagFind(0x170018)->WriteElement(0x170018, writer, &child, 0, 0);
    }
    return status;
}

// Flag 1 tells the reader to stop. The element's own end function still runs, as
// StopOnTheFirstElementEndsEveryOpenElement shows.
LtStatus BeginStop(LcElementFrame *element)
{
    Log().push_back("begin " + std::to_string(RlArchiveElementGetTagCode(element)) + " stop");
    return RlArchiveElementSetFlags(element, 1);
}

// Fails whatever status it is given and hands nothing up, so that a test can watch what becomes of
// the children already read.
LtStatus EndFail(LcElementFrame *element, LtStatus)
{
    Log().push_back("end " + std::to_string(RlArchiveElementGetTagCode(element)) + " fail");
    return 2;
}

// Leaves its children's values in the ring; hands up its own word.
LtStatus EndTakeNothing(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtData *flags = RlArchiveElementGetAttribute(element, 1, 1);
    return RlArchiveElementReturnValue(element, NewWord(flags ? flags->value.n32 : 0));
}

class Archive : public CryptoTest
{
protected:
    void SetUp() override
    {
        // The base class has to bring the system up first, since the tag manager and the
        // registration below depend on it.
        CryptoTest::SetUp();
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
        // The code 0x170018 appears in the logs and results as decimal 1507352, and the box tag
        // 0x170019 as 1507353. Argument 1 has to be added here too, because an attribute that the
        // tag does not declare makes a read fail.
        word = RlArchiveUserTagRegister(0x170018, "RenderStyleEntity", BeginLogged, EndWord, WriteWord,
                                        FreeWord, ShareWord, ExchangeWord, nullptr);
        ASSERT_NE(word, nullptr);
        ASSERT_EQ(RlArchiveUserTagAddArg(word, 1, "style_flags", 39), 0u);
        Log().clear();
    }
    void TearDown() override
    {
        // Both switches are static and would carry over into the next test. Some tests turn them
        // off and rely on this to turn them on again. The tag manager is destroyed while the
        // system is still up, before the base class takes it down.
        LcTagManager::SetKeepUnknown(true);
        LcTagManager::SetWriteKept(true);
        RlArchiveTagManagerDestroy();
        CryptoTest::TearDown();
    }
    // Each test picks the begin and end functions it wants to study. It must call this before
    // reading an archive with boxes, since an unknown tag is refused.
    LcTagIntBase *Box(RlTagBeginReadFunc begin, RlTagEndReadFunc end)
    {
        LcTagIntBase *box = RlArchiveUserTagRegister(0x170019, "Box", begin, end, WriteBox, FreeWord,
                                                     ShareWord, ExchangeWord, nullptr);
        EXPECT_NE(box, nullptr);
        EXPECT_EQ(RlArchiveUserTagAddArg(box, 1, "count", 39), 0u);
        return box;
    }
    // Borrowed from the tag manager, which disposes of it in TearDown.
    LcTagIntBase *word = nullptr;
};

// The array tags in the manager's order, as a dictionary lists them.
// "Null" with its one declaration (1 "tag" LtNat32), the first built-in
// tag with a version word.
const std::string kNullTag = "00fffffb"
                             "07040000"
                             "0102"
                             "ff";
// The image tags: "LtImage" with its fifteen declarations and
// "LtImageAttr" with its name (a text) and a value of any type.
const std::string kImageTags = "00000012"
                               "07040300"
                               "0b05"
                               "002f"
                               "0c19"
                               "0102"
                               "0d05"
                               "0202"
                               "0e05"
                               "0302"
                               "0402"
                               "0502"
                               "0602"
                               "0702"
                               "0802"
                               "0902"
                               "0a02"
                               "ff"
                               "00000013"
                               "07040300"
                               "010a"
                               "0200"
                               "ff";
const std::string kArrayTags = "00000070"
                               "07040000"
                               "002f"
                               "ff"
                               "00000071"
                               "07040000"
                               "0026"
                               "ff"
                               "00000072"
                               "07040000"
                               "0025"
                               "ff"
                               "00000073"
                               "07040000"
                               "0018"
                               "ff"
                               "00000074"
                               "07040000"
                               "0017"
                               "ff"
                               "00000075"
                               "07040000"
                               "0019"
                               "ff"
                               "00000076"
                               "07040000"
                               "001a"
                               "ff"
                               "00000077"
                               "07040000"
                               "001b"
                               "ff"
                               "00000078"
                               "07040000"
                               "0029"
                               "ff"
                               "00000079"
                               "07040000"
                               "0020"
                               "ff";

// Exponent 8 is the smallest the module accepts. The layout flags keep their default, which
// ExpectDictionary later finds in the header as 0x2E.
RlArchiveBinaryOptions Plain()
{
    RlArchiveBinaryOptions options;
    options.pageFlags = 0;
    options.exponent = 8;
    return options;
}

// Returns a copy, so the bytes stay valid after the caller has released the source.
Bytes Contents(LcDataSourceMemory *source)
{
    return Bytes(source->Buffer()->Data(), source->Buffer()->Data() + source->Buffer()->Length());
}

// The element stream of an archive: its pages read through the pager.
Bytes ElementStream(const Bytes &archive)
{
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
    Bytes out;
    // The steps depend on one another and stop at the first failure, in which case the result is
    // empty and the caller's comparison fails. The page header has to be read before
    // HeaderLength() below means anything.
    if (source->OpenForReading() == 0 && source->InputKindTest() && source->Pager()->ReadHeader() == 0) {
        unsigned char word[4];
        source->Read(word, 4);
        LtNat32 length = LcBinCodec::Get32(word);
        // The pages start after the 5-byte mark, the page header, the 4-byte length word and the
        // archive header that the word measures. For an archive from MakeArchive with an empty
        // dictionary the word is 12, so page 0 starts 16 bytes after the page header.
        source->Pager()->SetFirstPageStart(5 + source->Pager()->HeaderLength() + 4 + length, true);
        source->Pager()->GoToPage(0);
        unsigned char b;
        // Reading byte by byte until the pager refuses yields exactly the bytes that were written,
        // without knowing their number beforehand.
        while (source->Pager()->Read(&b, 1) == 0)
            out.push_back(b);
    }
    source->Release();
    return out;
}

// The archive header after the page header: its length word and bytes.
Bytes ArchiveHeader(const Bytes &archive)
{
    // The page header begins with its own length word at offset 5, behind the mark. Adding 5 and 4
    // to that length gives the offset of the archive header's length word. No size is checked, so
    // the archive must hold both headers in full.
    LtNat32 pageHeader = LcBinCodec::Get32(archive.data() + 5);
    size_t at = 9 + pageHeader;
    LtNat32 length = LcBinCodec::Get32(archive.data() + at);
    return Bytes(archive.begin() + long(at), archive.begin() + long(at + 4 + length));
}

// The entries of a dictionary written with layout 0x2E (4-byte code and
// version, then one-byte number and type pairs up to 0xFF), in hex and
// sorted: the writer lists tags in its table's order.
std::vector<std::string> DictionaryEntries(const std::string &hex)
{
    std::vector<std::string> entries;
    size_t at = 0;
    while (at + 8 <= hex.size() && hex.compare(at, 8, "ffffffff") != 0) {
        // An entry starts with 16 hex digits for code and version, and each pair adds 4. In
        // "00fffffb070400000102ff" the end moves from 16 over the pair "0102" to 20, finds "ff"
        // there and stops at 22. Stepping by whole pairs means that "ff" is looked for only where
        // an argument number is due.
        size_t end = at + 16;
        while (end + 2 <= hex.size() && hex.compare(end, 2, "ff") != 0)
            end += 4;
        end += 2;
        entries.push_back(hex.substr(at, end - at));
        at = end;
    }
    // Both sides of a comparison are sorted, so neither the writer's table order nor the order of
    // the constants matters.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// An archive's dictionary header: the fixed words before the entries, and
// the entries.
void ExpectDictionary(const Bytes &archive, const std::string &entries)
{
    const std::string header = Hex(ArchiveHeader(archive));
    // The shortest header has 8 digits each for length, layout and first page, and 8 for the
    // terminator, 32 in all. The check protects the substr calls below. It returns from this
    // helper only, and the calling test goes on.
    ASSERT_GE(header.size(), 32u);
    EXPECT_EQ(header.substr(8, 16), "0000002e00000000");
    EXPECT_EQ(header.substr(header.size() - 8), "ffffffff");
    // The terminator is appended to the expected entries so that both strings pass through
    // DictionaryEntries in the same way.
    EXPECT_EQ(DictionaryEntries(header.substr(24)), DictionaryEntries(entries + "ffffffff"));
}

// An archive of hand-written element bytes behind a plain page header.
Bytes MakeArchive(const Bytes &elements, const Bytes &dictionary = FromHex("ffffffff"), LtNat32 layout = 0x2E)
{
    // The element and dictionary bytes are taken as they are, which is what lets the tests build
    // damaged archives behind a correct page header and a correct length word.
    auto *source = new LcDataSourceMemory;
    EXPECT_EQ(source->OpenForWriting(), 0u);
    EXPECT_EQ(source->Write("LiRLA", 5), 0u);
    LcPager *pager = source->Pager();
    EXPECT_EQ(pager->SetUpForWriting(0, 8), 0u);
    EXPECT_EQ(pager->WriteHeader(), 0u);
    // Twelve bytes for the length word, the layout word and the first page number. The last is
    // never set and stays 0.
    Bytes header(12);
    // The length counts what follows it: 8 bytes for the other two words plus the dictionary. It
    // is always computed from the real size, so a cut dictionary is still measured correctly and
    // the damage is met inside it.
    LcBinCodec::Put32(header.data(), static_cast<LtNat32>(8 + dictionary.size()));
    LcBinCodec::Put32(header.data() + 4, layout);
    header.insert(header.end(), dictionary.begin(), dictionary.end());
    source->Write(header.data(), static_cast<LtNat32>(header.size()));
    // The pager must know where page 0 begins before the first element byte is written, and that
    // depends on the size of both headers.
    pager->SetFirstPageStart(5 + pager->HeaderLength() + header.size(), false);
    // With no elements nothing is written to the pages, which gives the archive for the "no
    // elements" case.
    if (!elements.empty()) {
        EXPECT_EQ(pager->Write(elements.data(), static_cast<LtNat32>(elements.size())), 0u);
    }
    EXPECT_EQ(pager->Flush(), 0u);
    EXPECT_EQ(pager->Reset(), 0u);
    Bytes out = Contents(source);
    source->Release();
    return out;
}

struct ReadResult
{
    LtStatus status;
    std::vector<std::string> values;
};

// Reads an archive; the root's values as words ("r" for back-references,
// "+k" for kept content with its attribute and child counts).
ReadResult ReadBack(const Bytes &archive)
{
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
    ReadResult r{};
    {
        // The inner block ends the reader's life before the source is released, because the reader
        // works on that source.
        LcObjectReader reader;
        r.status = reader.Start(source);
        if (r.status == 0)
            r.status = reader.Run(nullptr);
        // The result is taken after a failure too, so that values built before the error are
        // freed. A code of -1 means there is none.
        RlArchiveValue result = reader.TakeResult();
        if (result.code == 0xFFFFFC) {
            auto *root = static_cast<LcRootElement *>(result.value);
            while (!root->Done()) {
                // Next hands the value over, so it is freed here once its text has been made. Only
                // the two test tags may be cast to Word, hence the check on the code.
                RlArchiveValue v = root->Next();
                std::string text = std::to_string(v.code);
                if (v.code == 0x170018 || v.code == 0x170019) {
                    auto *w = static_cast<Word *>(v.value);
                    text += ":" + std::to_string(w->word);
                    if (w->kept)
                        text += "+k" +
                                std::to_string(w->kept->attributes ? w->kept->attributes->Count() : 0) + "/" +
                                std::to_string(w->kept->childCount);
                }
                if (v.flags & RlArchiveValue::kFromReference)
                    text += "r";
                r.values.push_back(text);
                LcValueRing::FreeValue(v);
            }
        } else if (result.code != -1) {
            r.values.push_back("top " + std::to_string(result.code));
        }
        LcValueRing::FreeValue(result);
    }
    source->Release();
    return r;
}

TEST_F(Archive, ElementRecordIsWrittenByteForByte)
{
    auto *source = new LcDataSourceMemory;
    Word value{7, nullptr};
    {
        // The writer's scope is closed before the buffer is looked at, so everything it holds back
        // has been written by then.
        LcObjectWriter writer;
        ASSERT_EQ(writer.Start(source, Plain()), 0u);
        EXPECT_EQ(writer.Write(&value, 0x170018), 0u);
        EXPECT_EQ(writer.Finish(), 0u);
    }
    Bytes archive = Contents(source);
    source->Release();
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 5), "LiRLA");
    // Layout flags 0x2E, first page 0, then the dictionary.
    // The dictionary lists only the tags newer than the first format: "Null",
    // the image tags and the ten array tags, each with its declarations.
    ExpectDictionary(archive, kNullTag + kImageTags + kArrayTags);
    // Code word, group id, attribute 1 (a byte) holding 7, the attribute
    // list's end, no children, the element's end.
    EXPECT_EQ(Hex(ElementStream(archive)), "00170018"
                                           "00"
                                           "01"
                                           "00000007"
                                           "ff"
                                           "ffffffff");
    ReadResult back = ReadBack(archive);
    EXPECT_EQ(back.status, 0u);
    // The object was written without BeginRoot, so it is itself the top of the archive and
    // ReadBack reports its code instead of a list.
    EXPECT_EQ(back.values, std::vector<std::string>{"top 1507352"});
}

TEST_F(Archive, RootHoldsEveryObjectAndReadsBack)
{
    auto *source = new LcDataSourceMemory;
    Word a{7, nullptr}, b{0xA0B0C0D, nullptr};
    {
        LcObjectWriter writer;
        ASSERT_EQ(writer.Start(source, Plain()), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(&a, 0x170018), 0u);
        EXPECT_EQ(writer.Write(&b, 0x170018), 0u);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    Bytes archive = Contents(source);
    source->Release();
    // The root has the form of any other element: code, group, an empty attribute list ended by
    // ff, its children, and an ffffffff that closes it. That closing mark is the last one here,
    // after the one of the second word.
    EXPECT_EQ(Hex(ElementStream(archive)), "00fffffc"
                                           "00"
                                           "ff"
                                           "00170018"
                                           "00"
                                           "01"
                                           "00000007"
                                           "ff"
                                           "ffffffff"
                                           "00170018"
                                           "00"
                                           "01"
                                           "0a0b0c0d"
                                           "ff"
                                           "ffffffff"
                                           "ffffffff");
    ReadResult back = ReadBack(archive);
    EXPECT_EQ(back.status, 0u);
    EXPECT_EQ(back.values, (std::vector<std::string>{"1507352:7", "1507352:168496141"}));
    // The root does not appear, because it is not one of the tags that log. Each word has ended
    // before the next begins, so the two are siblings.
    const std::vector<std::string> log = {"begin 1507352", "end 1507352", "begin 1507352", "end 1507352"};
    EXPECT_EQ(Log(), log);
}

TEST_F(Archive, EveryPageFormReadsBack)
{
    for (LtNat32 flags : {0u, 2u, 3u, 1u}) {
        auto *source = new LcDataSourceMemory;
        RlArchiveBinaryOptions options;
        options.pageFlags = flags;
        options.exponent = 8;
        // The words are put in the vector before any is written, since the writer is given their
        // addresses. Each takes 15 bytes in the stream, so 200 of them make 3000 bytes and put the
        // page handling to work at the smallest exponent.
        std::vector<Word> words;
        for (LtNat32 i = 0; i < 200; ++i)
            words.push_back(Word{i * 7919, nullptr});
        {
            LcObjectWriter writer;
            ASSERT_EQ(writer.Start(source, options), 0u);
            EXPECT_EQ(writer.BeginRoot(), 0u);
            for (Word &w : words)
                EXPECT_EQ(writer.Write(&w, 0x170018), 0u);
            EXPECT_EQ(writer.EndRoot(), 0u);
        }
        Bytes archive = Contents(source);
        source->Release();
        ReadResult back = ReadBack(archive);
        EXPECT_EQ(back.status, 0u) << flags;
        ASSERT_EQ(back.values.size(), words.size()) << flags;
        // Checking the last word is a strong test, because the reader reaches it only if every
        // record before it was read with the right length. Its value is 199 * 7919 = 1575881.
        EXPECT_EQ(back.values[199], "1507352:" + std::to_string(199 * 7919));
    }
}

TEST_F(Archive, SharedObjectIsNumberedTwoThenReferred)
{
    auto *source = new LcDataSourceMemory;
    Word shared{5, nullptr};
    {
        LcObjectWriter writer;
        ASSERT_EQ(writer.Start(source, Plain()), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        // The code 0x1170018 is the word tag with the 0x1000000 bit for sharing. The writer
        // recognises the object by its address, so both calls must pass the same variable.
        EXPECT_EQ(writer.Write(&shared, 0x1170018), 0u);
        EXPECT_EQ(writer.Write(&shared, 0x1170018), 0u);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    Bytes archive = Contents(source);
    source->Release();
    // The shared element has its number, 2, between the group and the attributes. The second
    // record repeats code, group and number, then closes at once, without even the ff of an empty
    // attribute list.
    EXPECT_EQ(Hex(ElementStream(archive)), "00fffffc"
                                           "00"
                                           "ff"
                                           "01170018"
                                           "00"
                                           "00000002"
                                           "01"
                                           "00000005"
                                           "ff"
                                           "ffffffff"
                                           "01170018"
                                           "00"
                                           "00000002"
                                           "ffffffff");
    ReadResult back = ReadBack(archive);
    EXPECT_EQ(back.status, 0u);
    // The "r" marks the back-reference. Its Word is a separate block made by ShareWord, which is
    // why ReadBack can free both.
    EXPECT_EQ(back.values, (std::vector<std::string>{"1507352:5", "1507352:5r"}));
}

// The code 0x3170018 adds the 0x2000000 bit for a key word to the bit for sharing. The test calls
// the tag's WriteElement directly because it needs to pass the group 5 and the key, for which
// LcObjectWriter::Write is given no argument here.
TEST_F(Archive, KeyWordAndReferenceNumberTogether)
{
    // The key word comes first, in little-endian order, then the number;
    // the back-reference carries its key word too.
    auto *source = new LcDataSourceMemory;
    Word shared{9, nullptr};
    {
        LcObjectWriter writer;
        ASSERT_EQ(writer.Start(source, Plain()), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(word->WriteElement(0x3170018, writer.Writer(), &shared, 5, 0x11223344), 0u);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    Bytes archive = Contents(source);
    source->Release();
    EXPECT_EQ(Hex(ElementStream(archive)), "00fffffc"
                                           "00"
                                           "ff"
                                           "03170018"
                                           "05"
                                           "44332211"
                                           "00000002"
                                           "01"
                                           "00000009"
                                           "ff"
                                           "ffffffff"
                                           "03170018"
                                           "05"
                                           "44332211"
                                           "00000002"
                                           "ffffffff");
    ReadResult back = ReadBack(archive);
    EXPECT_EQ(back.status, 0u);
    EXPECT_EQ(back.values, (std::vector<std::string>{"1507352:9", "1507352:9r"}));
}

// A tag learned at run time is listed even though the archive holds nothing but an empty root. The
// word tag registered by the fixture is not among the expected entries, so registering a tag by
// itself does not put it there.
TEST_F(Archive, LearnedTagsAreListedInTheDictionary)
{
    LtNat32 budget = 8;
    LcTagIntBase *foreign = RlArchiveTagManagerGet()->LearnTag(0x500001, nullptr, 0, budget);
    ASSERT_EQ(RlArchiveTagManagerGet()->LearnArg(foreign, 4, nullptr, 7, budget), 0u);
    auto *source = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        ASSERT_EQ(writer.Start(source, Plain()), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    Bytes archive = Contents(source);
    source->Release();
    ExpectDictionary(archive, kNullTag + kImageTags + kArrayTags +
                                  "00500001"
                                  "00000000"
                                  "04"
                                  "07"
                                  "ff");
}

// Stopping is not an error, so the status stays 0. The box keeps the word 2 because its attributes
// were read before the stop. Its two children and the word 7 after it leave no trace in the log or
// in the result.
TEST_F(Archive, StopOnTheFirstElementEndsEveryOpenElement)
{
    Box(BeginStop, EndWord);
    // root { box(2) { word 100, word 101 } , word 7 }
    Bytes archive = MakeArchive(FromHex("00fffffc00ff"
                                        "0017001900"
                                        "0100000002ff"
                                        "0017001800"
                                        "0100000064ff"
                                        "ffffffff"
                                        "0017001800"
                                        "0100000065ff"
                                        "ffffffff"
                                        "ffffffff"
                                        "0017001800"
                                        "0100000007ff"
                                        "ffffffff"
                                        "ffffffff"));
    ReadResult back = ReadBack(archive);
    EXPECT_EQ(back.status, 0u);
    // The box ends, then the root; nothing after reaches a tag class.
    const std::vector<std::string> log = {"begin 1507353 stop", "end 1507353"};
    EXPECT_EQ(Log(), log);
    EXPECT_EQ(back.values, std::vector<std::string>{"1507353:2"});
}

// The code 0x4170019 is the box tag with the 0x4000000 bit, which makes the reader pass over the
// element's content while the box still gets its own begin and end. The nested elements must
// nevertheless be followed mark by mark, or the reader would take an inner ffffffff for the end of
// the box.
TEST_F(Archive, SkippedElementReachesItsOwnTagOnly)
{
    Box(BeginLogged, EndWord);
    Bytes archive = MakeArchive(FromHex("00fffffc00ff"
                                        "0417001900"
                                        "0100000002ff"
                                        "0017001800"
                                        "0100000064ff"
                                        "0017001900"
                                        "0100000003ff"
                                        "ffffffff" // nested deeper still
                                        "ffffffff"
                                        "0117001800"
                                        "00000002"
                                        "0100000065ff"
                                        "ffffffff"
                                        "ffffffff"
                                        "0017001800"
                                        "0100000007ff"
                                        "ffffffff"
                                        "0117001800"
                                        "00000002" // the skipped object: nothing
                                        "ffffffff"));
    ReadResult back = ReadBack(archive);
    EXPECT_EQ(back.status, 0u);
    const std::vector<std::string> log = {"begin 1507353", "end 1507353", "begin 1507352", "end 1507352"};
    EXPECT_EQ(Log(), log);
    // The last record refers to object 2, which lay inside the skipped box and was never built. It
    // yields no value and no error, so the list has two entries.
    EXPECT_EQ(back.values, (std::vector<std::string>{"1507353:2", "1507352:7"}));
}

// The status 2 returned by EndFail affects its own element alone: the box and the word 100 inside
// it are gone, the word 7 after it is read, and the archive as a whole gives 0.
TEST_F(Archive, FailedEndReadDiscardsWhatItHandedUp)
{
    Box(BeginLogged, EndFail);
    Bytes archive = MakeArchive(FromHex("00fffffc00ff"
                                        "0017001900"
                                        "0100000001ff"
                                        "0017001800"
                                        "0100000064ff"
                                        "ffffffff"
                                        "ffffffff"
                                        "0017001800"
                                        "0100000007ff"
                                        "ffffffff"
                                        "ffffffff"));
    ReadResult back = ReadBack(archive);
    EXPECT_EQ(back.status, 0u);
    EXPECT_EQ(back.values, std::vector<std::string>{"1507352:7"});
}

TEST_F(Archive, UntakenChildIsKeptWithTheParentOrFreed)
{
    Box(BeginLogged, EndTakeNothing);
    const Bytes archive = MakeArchive(FromHex("00fffffc00ff"
                                              "0017001900"
                                              "0100000002ff"
                                              "0017001800"
                                              "0100000064ff"
                                              "ffffffff"
                                              "0017001800"
                                              "0100000065ff"
                                              "ffffffff"
                                              "ffffffff"
                                              "ffffffff"));
    ReadResult kept = ReadBack(archive);
    EXPECT_EQ(kept.status, 0u);
    // The kept content has two children and no attributes. Attribute 1 is declared by the tag
    // itself and so does not count as unknown.
    EXPECT_EQ(kept.values, std::vector<std::string>{"1507353:2+k0/2"});

    // With keeping off, the same bytes give a plain box. The loss is reported once for the
    // element, not once for each of its two children, and the read still succeeds.
    LcTagManager::SetKeepUnknown(false);
    Recorded().clear();
    ReadResult dropped = ReadBack(archive);
    EXPECT_EQ(dropped.status, 0u);
    EXPECT_EQ(dropped.values, std::vector<std::string>{"1507353:2"});
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].message, 1341u);
    EXPECT_EQ(Recorded()[0].status, 0x8000000u);
}

TEST_F(Archive, EveryLearnedAttributeIsKeptAndWrittenBack)
{
    // The archive's dictionary teaches two attributes of the word tag.
    const Bytes dictionary = FromHex("00170018"
                                     "00000000"
                                     "0902"
                                     "0a02"
                                     "ff"
                                     "ffffffff");
    // The attributes stand in the order 10, 1, 9, so the known one lies between the two that were
    // learned and the reader has to sort them apart.
    const Bytes archive = MakeArchive(FromHex("00fffffc00ff"
                                              "0017001800"
                                              "0a0000000b"
                                              "0100000007"
                                              "090000002a"
                                              "ff"
                                              "ffffffff"
                                              "ffffffff"),
                                      dictionary);
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
    LcObjectReader reader;
    ASSERT_EQ(reader.Start(source), 0u);
    ASSERT_EQ(reader.Run(nullptr), 0u);
    RlArchiveValue result = reader.TakeResult();
    ASSERT_EQ(result.code, 0xFFFFFC);
    auto *root = static_cast<LcRootElement *>(result.value);
    RlArchiveValue value = root->Next();
    auto *w = static_cast<Word *>(value.value);
    ASSERT_NE(w->kept, nullptr);
    ASSERT_NE(w->kept->attributes, nullptr);
    // Attribute 1 is not counted, since the tag declares it and EndWord has read it.
    EXPECT_EQ(w->kept->attributes->Count(), 2u);

    // The value is written twice from the same kept content, so writing must leave that content
    // intact. The second pass, with the switch off, shows that what was kept is then left out
    // without harming the word itself.
    for (bool on : {true, false}) {
        LcTagManager::SetWriteKept(on);
        auto *out = new LcDataSourceMemory;
        {
            // Finish is not called here. Leaving the scope is enough to complete the archive that
            // ElementStream reads next.
            LcObjectWriter writer;
            ASSERT_EQ(writer.Start(out, Plain()), 0u);
            EXPECT_EQ(writer.Write(w, 0x170018), 0u);
        }
        Bytes written = ElementStream(Contents(out));
        out->Release();
        // The first five bytes are code and group, the last five the ff and the end marker. What
        // remains is five bytes per attribute, one for the number and four for the value, hence 15
        // with the kept pair and 5 without.
        Bytes attributes(written.begin() + 5, written.end() - 5);
        // The set's order is the kit table's: compare the attributes as a set.
        std::string hex = Hex(attributes);
        EXPECT_NE(hex.find("0100000007"), std::string::npos);
        EXPECT_EQ(hex.find("090000002a") != std::string::npos, on) << hex;
        EXPECT_EQ(hex.find("0a0000000b") != std::string::npos, on) << hex;
        EXPECT_EQ(attributes.size(), on ? 15u : 5u);
    }
    // The value is freed after the writes because w points into it. The reader is stopped before
    // its source is released, which ReadBack achieves with a block.
    LcValueRing::FreeValue(value);
    LcValueRing::FreeValue(result);
    reader.Stop();
    source->Release();
}

// Layout 0x3E puts names into the dictionary, each as a 4-byte length and its text. The tag has no
// class in the program, so its element arrives as an LcUnknownElement, while the word inside it is
// still read by its own tag and kept as a child.
TEST_F(Archive, UnknownTagIsKeptWholeAndWrittenBack)
{
    // A tag only the dictionary knows, with names and one attribute.
    const Bytes dictionary = FromHex("00500001"
                                     "07050000"
                                     "00000004"
                                     "6f6c6421"
                                     "03"
                                     "00000001"
                                     "78"
                                     "02"
                                     "ff"
                                     "ffffffff");
    const Bytes archive = MakeArchive(FromHex("00fffffc00ff"
                                              "0050000100"
                                              "0300000021ff"
                                              "0017001800"
                                              "0100000007ff"
                                              "ffffffff"
                                              "ffffffff"
                                              "ffffffff"),
                                      dictionary, 0x3E);
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
    LcObjectReader reader;
    ASSERT_EQ(reader.Start(source), 0u);
    ASSERT_EQ(reader.Run(nullptr), 0u);
    LcTagIntBase *learned = RlArchiveTagFind(0x500001);
    ASSERT_NE(learned, nullptr);
    EXPECT_STREQ(learned->Name(), "old!");
    // Raw is the same mark that RlArchiveTagSetRaw sets on a registered tag. Learning the tag from
    // a dictionary sets it without that call.
    EXPECT_EQ(learned->Raw(), 1u);
    RlArchiveValue result = reader.TakeResult();
    auto *root = static_cast<LcRootElement *>(result.value);
    ASSERT_EQ(root->Count(), 1u);
    RlArchiveValue value = root->Next();
    ASSERT_EQ(value.code, 0x500001);
    auto *kept = static_cast<LcUnknownElement *>(value.value);
    EXPECT_EQ(kept->childCount, 1u);
    auto *out = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        ASSERT_EQ(writer.Start(out, Plain()), 0u);
        EXPECT_EQ(writer.Write(kept, 0x500001), 0u);
    }
    // The element comes out with its code, attribute and child exactly as they went in. The writer
    // does not take the kept element over, so it is freed with its value below.
    EXPECT_EQ(Hex(ElementStream(Contents(out))), "0050000100"
                                                 "0300000021ff"
                                                 "0017001800"
                                                 "0100000007ff"
                                                 "ffffffff"
                                                 "ffffffff");
    out->Release();
    LcValueRing::FreeValue(value);
    LcValueRing::FreeValue(result);
    reader.Stop();
    source->Release();
}

TEST_F(Archive, DamagedElementStreamsAreRefused)
{
    Box(BeginLogged, EndWord);
    // Each case breaks one rule in otherwise correct bytes. The cut value has three bytes of the
    // four it needs, and in "cut before the end" the single ffffffff closes the word and leaves
    // the root open.
    const struct
    {
        const char *what;
        std::string elements;
        LtStatus status;
    } cases[] = {
        {"unknown tag",
         "00fffffc00ff"
         "0012345600ff"
         "ffffffff"
         "ffffffff",
         2},
        {"undeclared attribute",
         "00fffffc00ff"
         "0017001800"
         "0200000007ff"
         "ffffffff"
         "ffffffff",
         2},
        {"attribute twice",
         "00fffffc00ff"
         "0017001800"
         "0100000007"
         "0100000007ff"
         "ffffffff"
         "ffffffff",
         2},
        {"end marker first", "ffffffff", 2},
        {"cut in a value",
         "00fffffc00ff"
         "0017001800"
         "01000000",
         2},
        {"cut before the end",
         "00fffffc00ff"
         "0017001800"
         "0100000007ff"
         "ffffffff",
         2},
        {"no elements", "", 2},
    };
    for (const auto &c : cases) {
        Recorded().clear();
        // The reader also has to give back whatever it had built before the damage, which ReadBack
        // frees through TakeResult.
        ReadResult back = ReadBack(MakeArchive(FromHex(c.elements)));
        EXPECT_EQ(back.status, c.status) << c.what;
    }
}

TEST_F(Archive, DeepNestingAndHugeCountsAreRefused)
{
    Box(BeginLogged, EndWord);
    // No box is ever closed, so the missing ends alone would give status 2. The count of begun
    // boxes below is what proves the depth limit: the root and 255 boxes make 256 open elements,
    // and the next box is refused before its begin function runs.
    std::string deep = "00fffffc00ff";
    for (int i = 0; i < 300; ++i)
        deep += "0017001900"
                "0100000000ff";
    ReadResult back = ReadBack(MakeArchive(FromHex(deep)));
    EXPECT_EQ(back.status, 2u);
    // Elements begun up to the limit, the root among them.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "begin 1507353"), 255);

    // A text attribute that names 256 MiB: refused without allocating it.
    LcTagIntBase *text = RlArchiveUserTagRegister(0x170040, "Text", nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr);
    ASSERT_EQ(RlArchiveUserTagAddArg(text, 1, "name", 10), 0u);
    back = ReadBack(MakeArchive(FromHex("00fffffc00ff"
                                        "0017004000"
                                        "01"
                                        "10000000"
                                        "616263ff"
                                        "ffffffff")));
    EXPECT_EQ(back.status, 2u);
    // One that names more than is left.
    back = ReadBack(MakeArchive(FromHex("00fffffc00ff"
                                        "0017004000"
                                        "01"
                                        "00001000"
                                        "616263ff"
                                        "ffffffff")));
    // The length here is 0x1000, or 4096 bytes, a modest amount to allocate, so this time it must
    // be compared with what the archive has left.
    EXPECT_EQ(back.status, 2u);
}

TEST_F(Archive, DamagedHeadersAreRefused)
{
    // The terminator is appended to each row below and becomes part of the damage. For "cut
    // dictionary" its first byte completes the version and its second ends the argument list,
    // which leaves two bytes where a four-byte code is due. The third row is a complete entry and
    // is accepted, which shows that the surrounding archive is sound.
    const struct
    {
        const char *what;
        std::string dictionary;
        LtStatus status;
    } cases[] = {
        {"cut dictionary", "00500001000000", 2},
        {"no terminator",
         "00500001"
         "00000000"
         "0402",
         2},
        {"argument past 255",
         "00500001"
         "00000000"
         "0402ff",
         0},
    };
    for (const auto &c : cases) {
        ReadResult back = ReadBack(MakeArchive(FromHex("00fffffc00ff"
                                                       "ffffffff"),
                                               FromHex(c.dictionary + "ffffffff")));
        EXPECT_EQ(back.status, c.status) << c.what;
    }
    // With 4-byte numbers an argument number above 255 is refused.
    ReadResult wide = ReadBack(MakeArchive(FromHex("00fffffc00"
                                                   "ffffffff"
                                                   "ffffffff"),
                                           FromHex("00500002"
                                                   "00000000"
                                                   "00000100"
                                                   "00000002"
                                                   "ffffffff"
                                                   "ffffffff"),
                                           0x08));
    // The argument number is 0x100, or 256, the first that no longer fits in one byte. The
    // elements of this archive use a four-byte end for the attribute list, as its layout requires.
    EXPECT_EQ(wide.status, 2u);
    // A dictionary that would teach more than one archive may.
    std::string many;
    // One entry more than the limit, each with its own code, version 0 and no arguments, so that
    // each counts as a new tag.
    for (LtNat32 i = 0; i < LcTagManager::kLearnedPerArchive + 1; ++i) {
        unsigned char code[4];
        LcBinCodec::Put32(code, 0x600000 + i);
        many += Hex(code, 4) + "00000000"
                               "ff";
    }
    ReadResult flood = ReadBack(MakeArchive(FromHex("00fffffc00ff"
                                                    "ffffffff"),
                                            FromHex(many + "ffffffff")));
    EXPECT_EQ(flood.status, 2u);
    // The code looked up is that of the last entry, the one beyond the limit. The whole archive is
    // refused and this tag never enters the manager.
    EXPECT_EQ(RlArchiveTagFind(0x600000 + LcTagManager::kLearnedPerArchive), nullptr);

    // Every cut of a good archive fails, none crashes or hangs.
    Bytes good = MakeArchive(FromHex("00fffffc00ff"
                                     "0017001800"
                                     "0100000007ff"
                                     "ffffffff"
                                     "ffffffff"));
    // The full archive must read without error first, or the failures of its cuts below would
    // prove nothing.
    EXPECT_EQ(ReadBack(good).status, 0u);
    // The lengths run from 0 to one byte short of the whole, so the cuts fall in the mark, in both
    // headers and in the elements. Bit 2 is tested instead of the exact status.
    for (size_t n = 0; n < good.size(); ++n) {
        ReadResult cut = ReadBack(Bytes(good.begin(), good.begin() + long(n)));
        EXPECT_TRUE(cut.status & 2) << n;
    }
}

// Needs the memory module alone, since reading texts and arrays allocates their storage, and
// therefore starts a small system itself instead of using the fixture. Each case pairs a value
// with its stored bytes in hex.
TEST(ValueCodec, StoredLayoutsOfEveryType)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    double reals[2] = {1.5, -2.0};
    uint32_t words[2] = {1, 0xFFFFFFFE};
    uint8_t bytes[3] = {1, 2, 0xFF};
    const char *texts[2] = {"ab", ""};
    // Sets the type and leaves the value zeroed, so a case fills in only the member that its type
    // uses.
    auto data = [](LtNat32 type) {
        LtData d{};
        d.type = type;
        return d;
    };
    std::vector<std::pair<LtData, std::string>> cases;
    LtData d = data(1);
    d.value.i32 = -2;
    cases.push_back({d, "fffffffe"});
    d = data(39);
    d.value.n32 = 0x2E;
    cases.push_back({d, "0000002e"});
    // Type 3 holds a double in memory but is stored as a single: 1.5 becomes 3fc00000. Type 4
    // below stores the same number in eight bytes, 3ff8000000000000.
    d = data(3);
    d.value.d = 1.5;
    cases.push_back({d, "3fc00000"});
    d = data(4);
    d.value.d = 1.5;
    cases.push_back({d, "3ff8000000000000"});
    // The value sits in a 32-bit member and is stored as a single byte.
    d = data(6);
    d.value.n32 = 1;
    cases.push_back({d, "01"});
    d = data(45);
    d.value.n8 = 0xAB;
    cases.push_back({d, "ab"});
    // The three reals are doubles in memory and are stored as singles, 12 bytes in all. Type 42
    // below has the same shape and keeps them at eight bytes each.
    d = data(7);
    d.value.v[0] = 1.0, d.value.v[1] = 0.5, d.value.v[2] = -2.0;
    cases.push_back({d, "3f8000003f000000c0000000"});
    d = data(42);
    d.value.v[0] = 1.0, d.value.v[1] = 0, d.value.v[2] = 2.0;
    cases.push_back({d, "3ff0000000000000"
                        "0000000000000000"
                        "4000000000000000"});
    d = data(44);
    for (int i = 0; i < 6; ++i)
        d.value.v[i] = i;
    cases.push_back({d, "00000000"
                        "3f800000"
                        "40000000"
                        "40400000"
                        "40800000"
                        "40a00000"});
    // A text is stored as a four-byte length and its characters, without the closing zero.
    d = data(10);
    d.value.str = "abc";
    cases.push_back({d, "00000003616263"});
    // Types 25 and 26 both point at an array of doubles. The first is stored as singles after its
    // count, the second at full width.
    d = data(25);
    d.value.arr = {2, reals};
    cases.push_back({d, "00000002"
                        "3fc00000"
                        "c0000000"});
    d = data(26);
    d.value.arr = {2, reals};
    cases.push_back({d, "00000002"
                        "3ff8000000000000"
                        "c000000000000000"});
    d = data(24);
    d.value.arr = {2, words};
    cases.push_back({d, "00000002"
                        "00000001"
                        "fffffffe"});
    d = data(47);
    d.value.arr = {3, bytes};
    cases.push_back({d, "00000003"
                        "0102ff"});
    // Each text in the array has its own length after the common count, so an empty text takes
    // four zero bytes and no characters.
    d = data(32);
    d.value.arr = {2, texts};
    cases.push_back({d, "00000002"
                        "000000026162"
                        "00000000"});
    // An empty array may have a null pointer. Nothing but the zero count is stored.
    d = data(24);
    d.value.arr = {0, nullptr};
    cases.push_back({d, "00000000"});
    for (const auto &[value, hex] : cases) {
        LcGrowBuffer out;
        ASSERT_EQ(LcValueCodec::Write(&out, value), 0u) << value.type;
        EXPECT_EQ(Hex(out.Data(), out.Length()), hex) << value.type;
        LtData back;
        // The value is read from the buffer it was just written to, so reading has a position of
        // its own that starts at the front. AtEnd then shows that the read took all the bytes and
        // not merely enough of them.
        ASSERT_EQ(LcValueCodec::Read(&out, value.type, back), 0u) << value.type;
        EXPECT_TRUE(out.AtEnd()) << value.type;
        // Writing the value again and comparing the hex avoids a comparison for each type, which
        // for texts and arrays would have to follow pointers.
        LcGrowBuffer again;
        ASSERT_EQ(LcValueCodec::Write(&again, back), 0u);
        EXPECT_EQ(Hex(again.Data(), again.Length()), hex) << value.type;
        // Every cut of the stored value is refused.
        for (LtNat32 n = 0; n < out.Length(); ++n) {
            // The cut length n stays below the full length, so the complete value is never among
            // the cases. A count without its elements has to be refused as well.
            LcGrowBuffer cut;
            cut.Write(out.Data(), n);
            LtData partial;
            EXPECT_EQ(LcValueCodec::Read(&cut, value.type, partial), 2u) << value.type << " cut " << n;
        }
        // Frees the storage that the read allocated, and does so after the second write, which
        // still needed it.
        LcTagAttrValue::FreeData(back);
    }
    // The source text is still intact after the value read from its bytes was freed, so the read
    // made copies of its own.
    EXPECT_STREQ(texts[0], "ab");
    LcGrowBuffer out;
    // A type without a stored layout gives 0x20000102 on writing and on reading, a status distinct
    // from the 2 for damaged bytes.
    EXPECT_EQ(LcValueCodec::Write(&out, data(11)), 0x20000102u);
    EXPECT_EQ(LcValueCodec::Write(&out, data(37)), 0x20000102u);
    LtData none;
    EXPECT_EQ(LcValueCodec::Read(&out, 52, none), 0x20000102u);
    // Counts beyond the cap are refused before anything is read.
    LcGrowBuffer huge;
    // The length is passed explicitly because the bytes contain zeros. They form the count
    // 0x01000001, which is 16777217.
    huge.Write("\x01\x00\x00\x01", 4);
    EXPECT_EQ(LcValueCodec::Read(&huge, 24, none), 2u);
    LiSystemTerminate();
}

} // namespace
