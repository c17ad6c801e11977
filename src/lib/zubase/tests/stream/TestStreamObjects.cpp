// Object graphs in streams: definitions and references, and objects of kinds
// that a reader knows only by an ancestor.
#include <gtest/gtest.h>

#include <string>

#include "StreamTestUtil.h"
#include "stream/LcUStreamExtData.h"
#include "stream/LcUStreamFormat.h"

namespace
{

// These tests write small object graphs to a memory buffer and read them back, checking object
// identity, errors and the handling of entries the reader does not know. Node serves both kinds of
// entry: the Node callbacks carry value alone, and the Derived ones add extra and a string. A
// format maps each entry number to a write, a create and a read callback, so writer and reader
// agree only as far as their formats do. Each test runs between Initialise and Terminate, and the
// streams are locals of the test body, so they are gone before Terminate runs.
class StreamObjects : public ::testing::Test
{
protected:
    void SetUp() override { LcUStream::Initialise(); }
    void TearDown() override { LcUStream::Terminate(); }
};

struct Node
{
    int value = 0;
    int extra = 0;
};

int WriteNode(LcUWriteStream *s, int, const void *o)
{
    s->WriteInt32(static_cast<const Node *>(o)->value);
    return 1;
}
void *CreateNode(LcUReadStream *, int)
{
    return new Node;
}
int ReadNode(LcUReadStream *s, int, void *o)
{
    static_cast<Node *>(o)->value = s->ReadInt32();
    return 1;
}
// The ancestor's part goes first, through WriteNode, so that a reader knowing only Node can run
// ReadNode on the front of the record and find value where it expects it.
int WriteDerived(LcUWriteStream *s, int e, const void *o)
{
    WriteNode(s, e, o);
    s->WriteInt32(static_cast<const Node *>(o)->extra);
    s->WriteString("tail");
    return 1;
}
int ReadDerived(LcUReadStream *s, int e, void *o)
{
    ReadNode(s, e, o);
    static_cast<Node *>(o)->extra = s->ReadInt32();
    // The text is dropped, but it has to be read: otherwise the stream would stand before "tail"
    // when the next value is read.
    LcUStringBuffer text;
    s->ReadString(&text);
    return 1;
}

TEST_F(StreamObjects, SecondMentionIsAReference)
{
    LcUStreamFormat format("graph:1", 0);
    format.SetNumEntries(1);
    // The last argument is the entry's parent, and -1 means it has none. The "Derived" entry with
    // parent 0 further down descends from entry 0.
    format.SetEntry(0, WriteNode, CreateNode, ReadNode, "Node", -1);
    for (const StreamMode &mode : {StreamMode{0, 0, 1}, StreamMode{1, 1, 1}}) {
        Node a;
        a.value = 17;
        LcUStreamBuffer buffer;
        LcUWriteStream w(&buffer);
        ApplyMode(w, mode);
        w.SetFormat(&format);
        ASSERT_TRUE(w.Begin(1, 0));
        // The first object written gets id 100. Writing the same address again returns the same id
        // instead of a new one, and a null pointer gives 0.
        EXPECT_EQ(w.WriteObject(&a, 0), 100u);
        EXPECT_EQ(w.WriteObject(&a, 0), 100u);
        EXPECT_EQ(w.WriteObject(nullptr, 0), 0u);
        ASSERT_TRUE(w.End());

        LcUReadStream r(&buffer);
        r.AddAvailableFormat(&format);
        ASSERT_TRUE(r.Begin(1, 0));
        // Neither 0 nor -1 is used as the start value, so the checks below show that ReadObject
        // itself set the entry: 0 for an object, -1 for null.
        int entry = -5;
        Node *first = static_cast<Node *>(r.ReadObject(&entry));
        EXPECT_EQ(entry, 0);
        Node *second = static_cast<Node *>(r.ReadObject(&entry));
        EXPECT_EQ(r.ReadObject(&entry), nullptr);
        EXPECT_EQ(entry, -1);
        EXPECT_TRUE(r.End(1));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_EQ(first->value, 17);
        // Both mentions gave one object, which the caller owns, so it is deleted once. Deleting
        // second as well would free it twice.
        delete first;
    }
}

TEST_F(StreamObjects, BadReferencesAreParseErrors)
{
    LcUStreamFormat format("graph:1", 0);
    format.SetNumEntries(1);
    format.SetEntry(0, WriteNode, CreateNode, ReadNode, "Node", -1);
    // No object has been defined when the id is met, so each of these names nothing: 99 lies below
    // the first id, 100 would be the first one, and 5000 is far beyond it.
    for (unsigned id : {99u, 100u, 5000u}) {
        std::string bytes = WriteBytes({0, 0, 1}, 0, [&](LcUWriteStream &w) {
            w.WriteNat32(1);
            w.WriteNat32(id);
        });
        int error = 0;
        LcUStreamBuffer buffer;
        buffer.SetBuffer(reinterpret_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                         LcUStreamBuffer::eHINT_COPY);
        LcUReadStream r(&buffer);
        r.SetFormat(&format);
        ASSERT_TRUE(r.Begin(0, 0));
        EXPECT_EQ(r.ReadObject(), nullptr);
        // The error is taken before End, so the check is about what ReadObject reported and not
        // about anything End may add.
        error = r.GetError();
        r.End(0);
        EXPECT_EQ(error, LcUStream::ePARSE_ERROR) << id;
    }
}

TEST_F(StreamObjects, UnknownExtensionIsReadAsAncestorAndWrittenBack)
{
    LcUStreamFormat full("graph:2", 1);
    full.SetNumEntries(2);
    full.SetEntry(0, WriteNode, CreateNode, ReadNode, "Node", -1);
    full.SetEntry(1, WriteDerived, CreateNode, ReadDerived, "Derived", 0);
    // Both formats have the same name and differ only in entry 1, which this one lacks. The reader
    // therefore has to fall back from Derived to its parent, entry 0.
    LcUStreamFormat older("graph:2", 1);
    older.SetNumEntries(1);
    older.SetEntry(0, WriteNode, CreateNode, ReadNode, "Node", -1);

    Node d;
    d.value = 5;
    d.extra = 6;
    std::string original;
    {
        LcUStreamBuffer buffer;
        LcUWriteStream w(&buffer);
        w.SetFormat(&full);
        ASSERT_TRUE(w.Begin(1, 1));
        w.WriteObject(&d, 1);
        // This value follows the object as a marker. Reading 99 later proves that the reader got
        // past extra and "tail", although ReadNode consumes only value.
        w.WriteInt32(99);
        ASSERT_TRUE(w.End());
        original.assign(reinterpret_cast<const char *>(buffer.GetAlignedBuffer()),
                        (size_t)buffer.GetAlignedSize());
    }
    LcUStreamBuffer in;
    in.SetBuffer(reinterpret_cast<unsigned char *>(original.data()), (int)original.size(),
                 LcUStreamBuffer::eHINT_COPY);
    LcUReadStream r(&in);
    r.AddAvailableFormat(&older);
    ASSERT_TRUE(r.Begin(1, 1));
    int entry = -1;
    LcUStreamExtData *ext = nullptr;
    Node *node = static_cast<Node *>(r.ReadObjectExt(&entry, &ext));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, 5);
    EXPECT_EQ(entry, 0);
    ASSERT_NE(ext, nullptr);
    // The extension data is needed after the reader has ended, for writing the object back, so the
    // test takes its own reference here and gives it up with Unref at the end.
    ext->Ref();
    EXPECT_EQ(r.ReadInt32(), 99);
    EXPECT_TRUE(r.End(1));
    ASSERT_NE(r.GetExtendedFormat(), nullptr);

    // Written back with the reader's extended format, the bytes are the same.
    LcUStreamBuffer out;
    LcUWriteStream w(&out);
    w.SetFormat(r.GetExtendedFormat());
    ASSERT_TRUE(w.Begin(1, 1));
    // The node is known here only as entry 0, and its extra field was never filled in. What
    // Derived had added comes from ext, so without it the bytes could not match the original.
    w.WriteObjectExt(node, 0, ext);
    w.WriteInt32(99);
    ASSERT_TRUE(w.End());
    std::string again(reinterpret_cast<const char *>(out.GetAlignedBuffer()), (size_t)out.GetAlignedSize());
    EXPECT_EQ(again, original);
    ext->Unref();
    delete node;
}

TEST_F(StreamObjects, MalformedExtensionRecordsAreRejected)
{
    LcUStreamFormat format("ext:1", 1);
    format.SetNumEntries(1);
    format.SetEntry(0, WriteNode, CreateNode, ReadNode, "Node", -1);
    struct Case
    {
        int index;
        const char *name;
        int parent;
        // The format has entry 0 only. The first three records fail by themselves: an index out of
        // range, an entry that is its own parent, an empty name. Parent 2 is well formed but names
        // no known entry, hence the different error. The last record is accepted although it
        // leaves 1 and 2 unused.
        int error;
    } cases[] = {{16385, "x", 0, LcUStream::eBAD_EXTENSION},
                 {3, "x", 3, LcUStream::eBAD_EXTENSION},
                 {3, "", 0, LcUStream::eBAD_EXTENSION},
                 {3, "x", 2, LcUStream::eEXTENSION_CONFLICT},
                 {3, "x", 0, 0}};
    for (const Case &c : cases) {
        std::string line = "#LcUStream-V1.1 binary double release utf8 ext:1\n";
        // Zero bytes fill the line up to a multiple of 8. The line has 49 characters, so 7 are
        // added and the records start at 56; the outer remainder adds none when the length already
        // fits.
        std::string bytes = line + std::string((8 - line.size() % 8) % 8, '\0');
        bytes += WriteBytes({0, 0, 1}, 0, [&](LcUWriteStream &w) {
            w.WriteInt32(c.index);
            w.WriteString(c.name);
            w.WriteInt32(c.parent);
            // Here -1 stands where the next record's index would be and ends the list.
            w.WriteInt32(-1);
        });
        LcUStreamBuffer buffer;
        buffer.SetBuffer(reinterpret_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                         LcUStreamBuffer::eHINT_COPY);
        LcUReadStream r(&buffer);
        r.AddAvailableFormat(&format);
        // The records are read by Begin itself, so the error is known before any object is asked
        // for.
        r.Begin(1, 1);
        EXPECT_EQ(r.GetError(), c.error) << c.index << " " << c.parent;
        r.End(0);
    }
}

TEST_F(StreamObjects, EachBeginMapsTheEntriesOfTheFormatItBeganWith)
{
    // Records read one after another through one stream, each begun anew,
    // as the undo list reads its records: a record of plain values reads no
    // object, and the next record's objects are still read through the
    // entries of the format that record began with.
    LcUStreamFormat one("graph:1", 0);
    one.SetNumEntries(1);
    one.SetEntry(0, WriteNode, CreateNode, ReadNode, "Node", -1);
    LcUStreamFormat two("graph:2", 0);
    two.SetNumEntries(2);
    two.SetEntry(0, WriteNode, CreateNode, ReadNode, "Node", -1);
    two.SetEntry(1, WriteDerived, CreateNode, ReadDerived, "Derived", -1);
    Node derived;
    derived.value = 5;
    derived.extra = 9;
    LcUStreamBuffer buffer;
    LcUWriteStream w(&buffer);
    w.SetFormat(&two);
    ASSERT_TRUE(w.Begin(0, 0));
    w.WriteInt32(42);
    EXPECT_EQ(w.WriteObject(&derived, 1), 100u);
    ASSERT_TRUE(w.End());

    struct Case
    {
        const LcUStreamFormat *format;
        // 0: the plain value only; 1: the object too, which the format
        // knows; -1: the object, which it does not know.
        int object;
    };
    // The order matters. A plain record under one format is followed by an object under the other,
    // so entries left over from the earlier Begin would show. The failing case is followed by a
    // good one, so Begin must also clear the error.
    const Case cases[] = {{&one, 0}, {&two, 1}, {&one, -1}, {&two, 0}, {&one, 0}, {&two, 1}};
    LcUReadStream r(&buffer);
    for (const Case &c : cases) {
        r.SetFormat(c.format);
        ASSERT_TRUE(r.Begin(0, 0));
        EXPECT_EQ(r.ReadInt32(), 42);
        if (c.object == 0) {
            r.End(0);
            continue;
        }
        int entry = -5;
        Node *read = static_cast<Node *>(r.ReadObject(&entry));
        if (c.object > 0) {
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(entry, 1);
            EXPECT_EQ(read->value, 5);
            EXPECT_EQ(read->extra, 9);
            EXPECT_TRUE(r.End(1));
            delete read;
        } else {
            EXPECT_EQ(read, nullptr);
            // The object was written as entry 1, and this format has only entry 0.
            EXPECT_EQ(r.GetError(), LcUStream::ePARSE_ERROR);
            r.End(0);
        }
    }
}

} // namespace
