// Links that go round in an archive: rings of shared nodes whose
// successors are written as forward references, entered when their
// element begins so that a link back to an open element finds it, and
// resolved once every element is in. Both forms, copies between them,
// the binary records pinned byte for byte, and damaged archives (a
// reference to an element that never comes, references that only name
// each other, numbers that cannot be referred to) with their status.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "LcBinCodec.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcPager.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "TkXmlTextParser.h"
#include "lirlaio.h"

#include <algorithm>
#include <string>
#include <vector>

LtStatus RlArchiveCopy(LcDataSource *from, LcDataSource *to);

namespace
{

constexpr LtNat32 kNode = 0x17001A, kRing = 0x17001B;

// A node of a ring: its word and its successor. While reading, the
// successor is the value record the node's element held, resolved by the
// ring's element once all its nodes are in.
struct Node
{
    LtNat32 word = 0;
    Node *next = nullptr;
    RlArchiveValue link;
    bool linked = false;
};

// What a ring reads back as: each node's word and its successor's place
// in the ring ("3>1"), or "?" for a successor that is not in the ring.
struct RingValue
{
    std::string text;
};

// The number of node elements begun and of nodes freed, to check that the
// reader's table gives back every node it kept.
int g_nodesMade = 0, g_nodesFreed = 0;
// What the ring element's end-read answered last (a root element's answer
// reaches no caller: the reader then hands nothing up).
LtStatus g_ringAnswer = 0;
// When set, node elements do not enter their node when they begin.
bool g_lateEntry = false;

LtStatus WriteNode(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *node = static_cast<Node *>(value);
    LtData word = RlDataNat32(node->word, 2);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &word, 0);
    status |= RlArchiveWriterBeginElement(writer, kNode, attributes);
    if (node->next)
        status |= RlArchiveWriteForwardReference(writer, kNode, 0, node->next);
    return status;
}

LtStatus BeginNode(LcElementFrame *element)
{
    auto *node = new Node;
    ++g_nodesMade;
    RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(node));
    if (!g_lateEntry) {
        EXPECT_EQ(RlArchiveElementShareNow(element, static_cast<int32_t>(kNode), node), 0u);
    }
    return 0;
}

LtStatus EndNode(LcElementFrame *element, LtStatus status)
{
    auto *node = reinterpret_cast<Node *>(RlArchiveElementGetUserData(element));
    if (LtData *word = RlArchiveElementGetAttribute(element, 1, 1))
        node->word = word->value.n32;
    if (LcValueRing *values = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *n = values->Head(); n; n = n->next)
            if (n->record.code == static_cast<int32_t>(kNode)) {
                node->link = n->record;
                node->linked = true;
                n->record = RlArchiveValue{};
                break;
            }
    // The node goes to the reader's table (entered at its begin, or now),
    // which keeps it until reading ends.
    return status | RlArchiveElementReturnValue(element, node);
}

void FreeNode(RlArchiveValue *record)
{
    delete static_cast<Node *>(record->value);
    ++g_nodesFreed;
    record->value = nullptr;
}

LtStatus WriteRing(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *nodes = static_cast<std::vector<Node *> *>(value);
    LtStatus status = RlArchiveWriterBeginElement(writer, kRing, attributes);
    for (Node *node : *nodes)
        status |= RlArchiveTagFind(kNode)->WriteElement(kNode | LcTagIntBase::kShared, writer, node, 0, 0);
    return status;
}

LtStatus BeginRing(LcElementFrame *)
{
    return 0;
}

// The ring's nodes in order; each successor resolved; a successor that
// resolves to nothing fails the ring with 2.
LtStatus EndRing(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    std::vector<Node *> nodes;
    if (LcValueRing *values = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *n = values->Head(); n; n = n->next)
            if (n->record.code == static_cast<int32_t>(kNode)) {
                nodes.push_back(static_cast<Node *>(RlArchiveElementResolve(element, &n->record)));
                n->record = RlArchiveValue{};
            }
    auto *ring = new RingValue;
    for (Node *node : nodes) {
        Node *next = node && node->linked ? static_cast<Node *>(RlArchiveElementResolve(element, &node->link))
                                          : nullptr;
        if (!node || (node->linked && !next)) {
            delete ring;
            return g_ringAnswer = 2;
        }
        auto at = std::find(nodes.begin(), nodes.end(), next);
        ring->text += (ring->text.empty() ? "" : " ") + std::to_string(node->word) + ">" +
                      (!next               ? "-"
                       : at == nodes.end() ? "?"
                                           : std::to_string((*at)->word));
    }
    return g_ringAnswer = RlArchiveElementReturnValue(element, ring);
}

void FreeRing(RlArchiveValue *record)
{
    delete static_cast<RingValue *>(record->value);
    record->value = nullptr;
}

std::string Hex(const unsigned char *data, size_t size)
{
    static const char *digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string FromHex(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

RlArchiveBinaryOptions Plain()
{
    RlArchiveBinaryOptions options;
    options.pageFlags = 0;
    options.exponent = 8;
    return options;
}

std::string Contents(LcDataSourceMemory *source)
{
    return std::string(reinterpret_cast<const char *>(source->Buffer()->Data()), source->Buffer()->Length());
}

// The element records of a plain binary archive, read through its pager.
std::string ElementStream(const std::string &archive)
{
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
    std::string out;
    if (source->OpenForReading() == 0 && source->InputKindTest() && source->Pager()->ReadHeader() == 0) {
        unsigned char word[4];
        source->Read(word, 4);
        LtNat32 length = LcBinCodec::Get32(word);
        source->Pager()->SetFirstPageStart(5 + source->Pager()->HeaderLength() + 4 + length, true);
        source->Pager()->GoToPage(0);
        unsigned char b;
        while (source->Pager()->Read(&b, 1) == 0)
            out += static_cast<char>(b);
    }
    source->Release();
    return out;
}

// A plain binary archive of hand-written element records, with the
// dictionary a writer gives.
std::string MakeArchive(const std::string &elements)
{
    auto *source = new LcDataSourceMemory;
    EXPECT_EQ(source->OpenForWriting(), 0u);
    EXPECT_EQ(source->Write("LiRLA", 5), 0u);
    LcPager *pager = source->Pager();
    EXPECT_EQ(pager->SetUpForWriting(0, 8), 0u);
    EXPECT_EQ(pager->WriteHeader(), 0u);
    // Length, layout flags, first page 0, an empty dictionary.
    unsigned char header[16];
    LcBinCodec::Put32(header, 12);
    LcBinCodec::Put32(header + 4, 0x2E);
    LcBinCodec::Put32(header + 8, 0);
    LcBinCodec::Put32(header + 12, 0xFFFFFFFF);
    source->Write(header, 16);
    pager->SetFirstPageStart(5 + pager->HeaderLength() + 16, false);
    EXPECT_EQ(pager->Write(elements.data(), static_cast<LtNat32>(elements.size())), 0u);
    EXPECT_EQ(pager->Flush(), 0u);
    EXPECT_EQ(pager->Reset(), 0u);
    std::string out = Contents(source);
    source->Release();
    return out;
}

struct ReadBack
{
    LtStatus status = 0;
    std::string ring;
};

class ForwardReferences : public CryptoTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(TkXmlParserInstall(), 0u);
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
        LcTagIntBase *node = RlArchiveUserTagRegister(kNode, "RenderStyleEntity", BeginNode, EndNode,
                                                      WriteNode, FreeNode, nullptr, nullptr, nullptr);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(RlArchiveUserTagAddArg(node, 1, "word", 2), 0u);
        ASSERT_NE(RlArchiveUserTagRegister(kRing, "Box", BeginRing, EndRing, WriteRing, FreeRing, nullptr,
                                           nullptr, nullptr),
                  nullptr);
        g_nodesMade = g_nodesFreed = 0;
        g_ringAnswer = 0;
        g_lateEntry = false;
    }
    void TearDown() override
    {
        RlArchiveTagManagerDestroy();
        CryptoTest::TearDown();
    }

    // Nodes with words 1 to n, node i's successor given by next[i] (-1 none).
    void MakeNodes(const std::vector<int> &next)
    {
        nodes.clear();
        for (size_t i = 0; i < next.size(); ++i)
            nodes.push_back(Node{LtNat32(i + 1), nullptr, {}, false});
        for (size_t i = 0; i < next.size(); ++i)
            nodes[i].next = next[i] < 0 ? nullptr : &nodes[size_t(next[i])];
        ring.clear();
        for (Node &n : nodes)
            ring.push_back(&n);
    }

    std::string Write(int text)
    {
        auto *source = new LcDataSourceMemory(text);
        {
            LcObjectWriter writer;
            EXPECT_EQ(writer.Start(source, Plain()), 0u);
            EXPECT_EQ(writer.Write(&ring, kRing), 0u);
            EXPECT_EQ(writer.Finish(), 0u);
        }
        std::string out = Contents(source);
        source->Release();
        return out;
    }

    ReadBack Read(const std::string &archive, int text)
    {
        auto *source = new LcDataSourceMemory(text);
        source->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
        ReadBack back;
        {
            LcObjectReader reader;
            back.status = reader.Start(source);
            if (back.status == 0)
                back.status = reader.Run(nullptr);
            RlArchiveValue result = reader.TakeResult();
            if (result.code == static_cast<int32_t>(kRing) && result.value)
                back.ring = static_cast<RingValue *>(result.value)->text;
            LcValueRing::FreeValue(result);
        }
        source->Release();
        // The reader's table kept every node and gave each back.
        EXPECT_EQ(g_nodesFreed, g_nodesMade);
        return back;
    }

    std::vector<Node> nodes;
    std::vector<Node *> ring;
};

TEST_F(ForwardReferences, RingsOfSuccessorsReadBackInBothForms)
{
    const struct
    {
        std::vector<int> next;
        std::string ring;
    } cases[] = {
        {{1, 2, 0}, "1>2 2>3 3>1"},
        // A node whose successor is itself refers back to its open element.
        {{0}, "1>1"},
        {{0, 1}, "1>1 2>2"},
        // Successors backwards: every link refers to an element written.
        {{2, 0, 1}, "1>3 2>1 3>2"},
        {{1, -1, 1}, "1>2 2>- 3>2"},
        {{}, ""},
    };
    for (int text : {0, 1}) {
        for (const auto &c : cases) {
            MakeNodes(c.next);
            ReadBack back = Read(Write(text), text);
            EXPECT_EQ(back.status, 0u) << text << " " << c.ring;
            EXPECT_EQ(back.ring, c.ring) << text;
        }
    }
    // A long ring writes its links ahead instead of nesting its nodes, so
    // it reads back whatever its length (nesting stops at 256 levels).
    std::vector<int> next;
    for (int i = 0; i < 1000; ++i)
        next.push_back((i + 1) % 1000);
    MakeNodes(next);
    for (int text : {0, 1}) {
        ReadBack back = Read(Write(text), text);
        EXPECT_EQ(back.status, 0u);
        EXPECT_EQ(back.ring.substr(0, 12), "1>2 2>3 3>4 ");
        EXPECT_EQ(back.ring.substr(back.ring.size() - 7), " 1000>1");
    }
}

TEST_F(ForwardReferences, RecordsArePinnedByteForByte)
{
    MakeNodes({1, 0});
    const std::string elements = ElementStream(Write(0));
    // The ring; node 1 numbered 2 with its word, then a forward reference
    // (code word with 0x8000000 and the shared bit, group id, number 3);
    // node 2 carrying number 3, then a back-reference to number 2.
    EXPECT_EQ(Hex(reinterpret_cast<const unsigned char *>(elements.data()), elements.size()), "0017001b"
                                                                                              "00"
                                                                                              "ff"
                                                                                              "0117001a"
                                                                                              "00"
                                                                                              "00000002"
                                                                                              "01"
                                                                                              "00000001"
                                                                                              "ff"
                                                                                              "0917001a"
                                                                                              "00"
                                                                                              "00000003"
                                                                                              "ffffffff"
                                                                                              "0117001a"
                                                                                              "00"
                                                                                              "00000003"
                                                                                              "01"
                                                                                              "00000002"
                                                                                              "ff"
                                                                                              "0117001a"
                                                                                              "00"
                                                                                              "00000002"
                                                                                              "ffffffff"
                                                                                              "ffffffff");
    const std::string text = Write(1);
    EXPECT_NE(text.find("_group_id=\"0\" _fwd=\"3\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("_group_id=\"0\" _ref=\"3\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("_group_id=\"0\" _ref=\"2\"/>"), std::string::npos) << text;
}

TEST_F(ForwardReferences, CopiesBetweenTheFormsKeepTheLinks)
{
    MakeNodes({1, 2, 0});
    const std::string binary = Write(0);
    auto *from = new LcDataSourceMemory(0);
    from->Buffer()->Write(binary.data(), static_cast<LtNat32>(binary.size()));
    auto *text = new LcDataSourceMemory(1);
    auto *again = new LcDataSourceMemory(0);
    const RlArchiveBinaryOptions plain = Plain();
    ASSERT_EQ(RlArchiveSetBinaryOptions(&plain), 0u);
    EXPECT_EQ(RlArchiveCopy(from, text), 0u);
    EXPECT_EQ(RlArchiveCopy(text, again), 0u);
    again->CloseWriting();
    const std::string copiedText = Contents(text), copied = Contents(again);
    EXPECT_EQ(copiedText, Write(1));
    EXPECT_EQ(ElementStream(copied), ElementStream(binary));
    ReadBack back = Read(copied, 0);
    EXPECT_EQ(back.status, 0u);
    EXPECT_EQ(back.ring, "1>2 2>3 3>1");
    from->Release();
    text->Release();
    again->Release();
}

TEST_F(ForwardReferences, NodeEnteredOnlyAtItsEndIsStillFoundByALinkBack)
{
    // A tag that enters its object when its element ends: a link back to
    // the open element is resolved once that element is in.
    g_lateEntry = true;
    for (int text : {0, 1}) {
        MakeNodes({1, 2, 0});
        ReadBack back = Read(Write(text), text);
        EXPECT_EQ(back.status, 0u);
        EXPECT_EQ(back.ring, "1>2 2>3 3>1");
        MakeNodes({0});
        back = Read(Write(text), text);
        EXPECT_EQ(back.status, 0u);
        EXPECT_EQ(back.ring, "1>1");
    }
}

const std::string kRingBegin = "0017001b00ff";
std::string NodeRecord(const char *number, const char *word)
{
    return std::string("0117001a00") + number + "01" + word + "ff";
}
std::string Forward(const char *number)
{
    return std::string("0917001a00") + number;
}
const std::string kEnd = "ffffffff";

TEST_F(ForwardReferences, DamagedLinksAreRefused)
{
    // A link that resolves to nothing fails the ring that holds it (its
    // answer 2, nothing handed up); a record the reader cannot take fails
    // the read with 2, and the ring, ended as the stream ends, holds the
    // node without the link.
    const struct
    {
        const char *what;
        std::string elements;
        LtStatus read, ring;
        const char *nodes;
    } cases[] = {
        {"a link to an element that never comes",
         kRingBegin + NodeRecord("00000002", "00000001") + Forward("00000003") + kEnd + kEnd, 0, 2, ""},
        {"two links to one element that never comes",
         kRingBegin + NodeRecord("00000002", "00000001") + Forward("00000003") + kEnd +
             NodeRecord("00000004", "00000002") + Forward("00000003") + kEnd + kEnd,
         0, 2, ""},
        {"a ring of references that never meet an element",
         kRingBegin + Forward("00000002") + Forward("00000003") + kEnd, 0, 2, ""},
        {"a ring whose node is only a forward reference", kRingBegin + Forward("00000002") + kEnd, 0, 2, ""},
        {"a link to an element of another tag",
         kRingBegin + NodeRecord("00000002", "00000001") + Forward("00000003") + kEnd +
             "0117001b0000000003ff" + kEnd + kEnd,
         0, 2, ""},
        {"a forward reference to no object (number 1)",
         kRingBegin + NodeRecord("00000002", "00000001") + Forward("00000001") + kEnd + kEnd, 2, 0, "1>-"},
        {"a forward reference without a number",
         kRingBegin + NodeRecord("00000002", "00000001") + Forward("ffffffff") + kEnd + kEnd, 2, 0, "1>-"},
        {"a forward reference without the shared bit",
         kRingBegin + NodeRecord("00000002", "00000001") + "0817001a0000000003" + kEnd + kEnd, 2, 0, "1>-"},
        {"a forward reference cut short", kRingBegin + NodeRecord("00000002", "00000001") + "0917001a0000", 2,
         0, "1>-"},
        // The same archive whole reads, so each case above fails for its fault.
        {"whole",
         kRingBegin + NodeRecord("00000002", "00000001") + Forward("00000003") + kEnd +
             NodeRecord("00000003", "00000002") + "0117001a0000000002" + kEnd + kEnd,
         0, 0, "1>2 2>1"},
    };
    for (const auto &c : cases) {
        g_ringAnswer = 0;
        ReadBack back = Read(MakeArchive(FromHex(c.elements)), 0);
        EXPECT_EQ(back.status, c.read) << c.what;
        EXPECT_EQ(g_ringAnswer, c.ring) << c.what;
        EXPECT_EQ(back.ring, c.nodes) << c.what;
    }
}

TEST_F(ForwardReferences, DamagedTextLinksAreRefused)
{
    MakeNodes({1, 0});
    const std::string whole = Write(1);
    const std::string forward = "_fwd=\"3\"";
    ASSERT_NE(whole.find(forward), std::string::npos);
    auto replaced = [&](const std::string &with) {
        std::string t = whole;
        t.replace(t.find(forward), forward.size(), with);
        return t;
    };
    const struct
    {
        const char *what;
        std::string text;
        LtStatus read, ring;
        const char *nodes;
    } cases[] = {
        {"a link to an element that never comes", replaced("_fwd=\"9\""), 0, 2, ""},
        {"a forward reference to no object", replaced("_fwd=\"1\""), 2, 0, "1>-"},
        {"a forward reference without a number", replaced("_fwd=\"x\""), 2, 0, "1>-"},
        {"whole", whole, 0, 0, "1>2 2>1"},
    };
    for (const auto &c : cases) {
        g_ringAnswer = 0;
        ReadBack back = Read(c.text, 1);
        EXPECT_EQ(back.status, c.read) << c.what;
        EXPECT_EQ(g_ringAnswer, c.ring) << c.what;
        EXPECT_EQ(back.ring, c.nodes) << c.what;
    }
}

TEST_F(ForwardReferences, ObjectsOfAFailedElementAreTakenBack)
{
    // Node 1 (number 2) lies in a ring that fails, as its node 3's link
    // never comes; the next ring's node links to number 2. The failed
    // ring's objects were taken back, so the link finds nothing rather
    // than an object its reader gave up.
    const std::string elements = kRingBegin + NodeRecord("00000002", "00000001") + kEnd +
                                 NodeRecord("00000003", "00000003") + Forward("00000009") + kEnd + kEnd +
                                 kRingBegin + NodeRecord("0000000a", "00000004") + "0117001a0000000002" +
                                 kEnd + kEnd;
    auto *source = new LcDataSourceMemory(0);
    const std::string archive = MakeArchive(FromHex(elements));
    source->Buffer()->Write(archive.data(), static_cast<LtNat32>(archive.size()));
    {
        LcObjectReader reader;
        ASSERT_EQ(reader.Start(source), 0u);
        // The failed ring hands nothing up; its own answer is 2.
        EXPECT_EQ(reader.Run(nullptr), 0u);
        EXPECT_EQ(g_ringAnswer, 2u);
        RlArchiveValue first = reader.TakeResult();
        EXPECT_EQ(first.value, nullptr);
        EXPECT_EQ(reader.Run(nullptr), 0u);
        RlArchiveValue second = reader.TakeResult();
        ASSERT_EQ(second.code, static_cast<int32_t>(kRing));
        EXPECT_EQ(static_cast<RingValue *>(second.value)->text, "4>-");
        LcValueRing::FreeValue(second);
    }
    source->Release();
    EXPECT_EQ(g_nodesMade, 3);
    EXPECT_EQ(g_nodesFreed, 3);
}

} // namespace
