// The object archive: round trips at every written version, sharing, the
// zlib body, brackets, progress, bad input, refused versions and cycles,
// and documents written to disk.
#include <gtest/gtest.h>

#include "TkTestFuzzSeeds.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "appearance/ZuglMaterial.h"
#include "archive/LcOaArchive.h"
#include "chunk/LcUChunkFileReplace.h"
#include "name/LcOaName.h"
#include "object/LcOaBase.h"
#include "platform/LcUSysFilePosix.h"
#include "stream/LcUStreamBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "support/TkSceneFixture.h"

namespace
{

constexpr LcUWideLiteral kRootName(u"Root \u00e9");
constexpr LcUWideLiteral kLeafName(u"Bolt");

// A root with three children: one leaf twice (shared), one other leaf with
// a class name, and a material shared by root and the sub-group.
TkTestGroup *MakeScene()
{
    TkTestGroup *root = new TkTestGroup;
    root->SetUserName(kRootName);
    ZuglMaterial *material = new ZuglMaterial;
    material->SetDiffuse(0.25f, 0.5f, 0.75f);
    root->SetMaterial(material);
    TkTestLeaf *shared = new TkTestLeaf;
    shared->m_value = 42;
    shared->SetUserName(kLeafName);
    LcOaName *className = new LcOaName((const unsigned short *)nullptr, "TkBoltClass");
    shared->SetClassNameEx(className);
    TkTestLeaf *other = new TkTestLeaf;
    other->m_value = -3;
    other->SetClassNameEx(className);
    TkTestGroup *sub = new TkTestOtherGroup;
    sub->SetMaterial(material);
    sub->m_children.PushBack(shared);
    root->m_children.PushBack(shared);
    root->m_children.PushBack(other);
    root->m_children.PushBack(sub);
    root->m_children.PushBack(shared);
    root->Ref();
    return root;
}

std::vector<unsigned char> Bytes(const LcUStreamBuffer &buffer)
{
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

std::vector<unsigned char> WriteScene(const LcOaBase *root, int version, int compressed)
{
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        archive.SetCompressed(compressed);
        if (version != LcOaBase::eCURRENT_VERSION) {
            EXPECT_EQ(archive.SetWriteVersion(version), 1) << version;
        }
        EXPECT_EQ(archive.WriteRoot(root), 1) << version;
    }
    return Bytes(buffer);
}

LcOaBase *ReadScene(const std::vector<unsigned char> &bytes, int *readVersion = nullptr)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (readVersion) {
        if (!archive.BeginRead(0))
            return nullptr;
        *readVersion = archive.GetReadStream()->GetCurrentReadVersion();
        LcOaBase *root = archive.ReadRoot();
        if (!archive.EndRead(1)) {
            LcOaBase::TakeAndRelease(root);
            return nullptr;
        }
        return root;
    }
    return archive.ReadRoot();
}

std::string UserName(const LcOaSceneBase *object)
{
    LcUWideStringBuffer name;
    object->GetUserNameA(&name);
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(name.GetString(), &utf8);
    return utf8.GetString() ? utf8.GetString() : "";
}

// Compares what the stream carries at the version (names from 22 on, and at
// every version for groups, which keep them in their old layout).
void ExpectSameScene(const LcOaBase *a, const LcOaBase *b, int version)
{
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->GetType(), b->GetType());
    const LcOaSceneBase *sa = static_cast<const LcOaSceneBase *>(a);
    const LcOaSceneBase *sb = static_cast<const LcOaSceneBase *>(b);
    if (a->IsOfType(TkTestLeaf::m_class_type)) {
        EXPECT_EQ(static_cast<const TkTestLeaf *>(a)->m_value, static_cast<const TkTestLeaf *>(b)->m_value);
        if (version < LcOaBase::eVERSION_SCENE_NAMES) {
            EXPECT_EQ(UserName(sb), "");
            EXPECT_EQ(sb->GetClassNameEx(), nullptr);
            return;
        }
    }
    EXPECT_EQ(UserName(sa), UserName(sb));
    ASSERT_EQ(sa->GetClassNameEx() != nullptr, sb->GetClassNameEx() != nullptr);
    if (sa->GetClassNameEx()) {
        EXPECT_TRUE(*sa->GetClassNameEx() == *sb->GetClassNameEx());
    }
    if (a->IsOfType(TkTestGroup::m_class_type)) {
        const TkTestGroup *ga = static_cast<const TkTestGroup *>(a);
        const TkTestGroup *gb = static_cast<const TkTestGroup *>(b);
        ASSERT_EQ(ga->m_children.Size(), gb->m_children.Size());
        for (int i = 0; i < ga->m_children.Size(); ++i)
            ExpectSameScene(ga->m_children[i], gb->m_children[i], version);
        ASSERT_EQ(ga->m_material != nullptr, gb->m_material != nullptr);
        if (ga->m_material) {
            const ZuglMaterial *ma = static_cast<const ZuglMaterial *>(ga->m_material);
            const ZuglMaterial *mb = static_cast<const ZuglMaterial *>(gb->m_material);
            ASSERT_EQ(ma->GetType(), mb->GetType());
            EXPECT_EQ(std::memcmp(&ma->GetDiffuse(), &mb->GetDiffuse(), sizeof(ma->GetDiffuse())), 0);
            EXPECT_EQ(ma->GetShininess(), mb->GetShininess());
        }
    }
}

// A group that writes itself without the writer's nesting check, to make
// streams nested deeper than readers accept.
class TkRawGroup : public TkTestGroup
{
public:
    int GetType() const override { return s_type; }
    static void *Create(LcUReadStream *, int) { return static_cast<LcOaBase *>(new TkRawGroup); }
    static int Write(LcUWriteStream *stream, int, const void *object)
    {
        const TkRawGroup *group = static_cast<const TkRawGroup *>(object);
        group->LcOaSceneBase::WriteContents(stream);
        stream->WriteInt32(group->m_children.Size());
        for (int i = 0; i < group->m_children.Size(); ++i)
            stream->WriteObjectExt(static_cast<const LcOaBase *>(group->m_children[i]), s_id, nullptr);
        ZuglNode::Write(stream, nullptr);
        return 1;
    }
    static int s_type;
    static int s_id;
};
int TkRawGroup::s_type = 0;
int TkRawGroup::s_id = 0;

// A chain of depth groups below one another (raw ones when asked).
TkTestGroup *MakeChain(int depth, int raw)
{
    if (raw && !TkRawGroup::s_type) {
        LcOaBase::RegisterSubClass(&TkRawGroup::s_type, "TkRawGroup", TkTestGroup::m_class_type, nullptr);
        TkRawGroup::s_id = LcOaBase::RegisterPersistentClass(
            "TkRawGroup", TkRawGroup::Write, TkRawGroup::Create, LcOaBase::ReadStub, TkRawGroup::s_type);
    }
    TkTestGroup *top = raw ? new TkRawGroup : new TkTestGroup;
    top->Ref();
    TkTestGroup *at = top;
    for (int i = 1; i < depth; ++i) {
        TkTestGroup *next = raw ? new TkRawGroup : new TkTestGroup;
        at->m_children.PushBack(next);
        at = next;
    }
    return top;
}

class LcOaArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override { m_scene = MakeScene(); }
    void TearDown() override { m_scene->Unref(); }
    TkTestGroup *m_scene = nullptr;
};

} // namespace

TEST_F(LcOaArchiveTest, CurrentVersionRoundTripIsEqualSharedAndByteIdentical)
{
    std::vector<unsigned char> first = WriteScene(m_scene, LcOaBase::eCURRENT_VERSION, 1);
    std::string line(first.begin(), std::find(first.begin(), first.end(), '\n') + 1);
    EXPECT_EQ(line, "#LcUStream-V1.1 binary double release utf8 tarnwick:72 libzlib\n");
    LcOaBase *read = ReadScene(first);
    ASSERT_NE(read, nullptr);
    read->Ref();
    ExpectSameScene(m_scene, read, LcOaBase::eCURRENT_VERSION);
    // Shared objects come back shared: the leaf twice in the root and once
    // below, the material in two groups, the class name in two leaves.
    TkTestGroup *root = static_cast<TkTestGroup *>(read);
    TkTestGroup *sub = static_cast<TkTestGroup *>(root->m_children[2]);
    EXPECT_EQ(root->m_children[0], root->m_children[3]);
    EXPECT_EQ(root->m_children[0], sub->m_children[0]);
    EXPECT_EQ(root->m_material, sub->m_material);
    EXPECT_EQ(static_cast<TkTestLeaf *>(root->m_children[0])->GetClassNameEx(),
              static_cast<TkTestLeaf *>(root->m_children[1])->GetClassNameEx());
    EXPECT_EQ(root->m_children[0]->GetCount(), 3);
    EXPECT_EQ(WriteScene(read, LcOaBase::eCURRENT_VERSION, 1), first);
    EXPECT_EQ(WriteScene(read, LcOaBase::eCURRENT_VERSION, 0),
              WriteScene(m_scene, LcOaBase::eCURRENT_VERSION, 0));
    read->Unref();
}

TEST_F(LcOaArchiveTest, EveryWrittenVersionReadsBack)
{
    std::vector<int> versions = {3, 5};
    for (int v = 6; v <= 72; ++v)
        versions.push_back(v);
    for (int version : versions) {
        std::vector<unsigned char> bytes = WriteScene(m_scene, version, 1);
        int readVersion = -1;
        LcOaBase *read = ReadScene(bytes, &readVersion);
        ASSERT_NE(read, nullptr) << version;
        EXPECT_EQ(readVersion, version);
        read->Ref();
        ExpectSameScene(m_scene, read, version);
        EXPECT_EQ(WriteScene(read, version, 1), bytes) << version;
        read->Unref();
    }
    // Version 3 names its word and the multibyte wide-string encoding.
    std::vector<unsigned char> old = WriteScene(m_scene, 3, 1);
    std::string line(old.begin(), std::find(old.begin(), old.end(), '\n') + 1);
    EXPECT_EQ(line, "#LcUStream-V1.1 binary double release C zumodel-1.4 libzlib\n");
}

TEST_F(LcOaArchiveTest, RefusedFormatWordsAreUnknownConfigurations)
{
    std::vector<unsigned char> good = WriteScene(m_scene, LcOaBase::eCURRENT_VERSION, 1);
    std::string text(good.begin(), good.end());
    for (const char *word : {"tarnwick:73", "tarnwick:5", "ZUMODEL-1.4", "zumodel-2.0", "tarnwick:x"}) {
        std::string changed = text;
        changed.replace(changed.find("tarnwick:72"), 11, word);
        std::vector<unsigned char> bytes(changed.begin(), changed.end());
        LcUStreamBuffer buffer;
        buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
        LcOaArchive archive(&buffer);
        EXPECT_EQ(archive.BeginRead(0), 0) << word;
        EXPECT_EQ(archive.GetReadStream()->GetError(), LcUStream::eUNKNOWN_CONFIG) << word;
        EXPECT_EQ(archive.ReadRoot(), nullptr);
    }
}

TEST_F(LcOaArchiveTest, CompressedBodyIsPlainZlibOfTheUncompressedBody)
{
    std::vector<unsigned char> packed = WriteScene(m_scene, LcOaBase::eCURRENT_VERSION, 1);
    std::vector<unsigned char> plain = WriteScene(m_scene, LcOaBase::eCURRENT_VERSION, 0);
    auto packedBody = std::find(packed.begin(), packed.end(), '\n') + 1;
    auto plainBody = std::find(plain.begin(), plain.end(), '\n') + 1;
    std::vector<unsigned char> expected(plainBody, plain.end());
    // The binary body starts on an 8-byte boundary: the padding after the
    // configuration line is the sink's, not the stream's.
    while (!expected.empty() && expected.front() == 0 && (plainBody - plain.begin()) % 8 != 0) {
        expected.erase(expected.begin());
        ++plainBody;
    }
    std::vector<unsigned char> inflated(expected.size() + 64);
    uLongf size = (uLongf)inflated.size();
    std::vector<unsigned char> body(packedBody, packed.end());
    while (!body.empty() && body.back() == 0)
        body.pop_back();
    // Skip the sink's alignment padding before the zlib header.
    while (!body.empty() && body.front() == 0)
        body.erase(body.begin());
    ASSERT_EQ(uncompress(inflated.data(), &size, body.data(), (uLong)body.size()), Z_OK);
    inflated.resize(size);
    EXPECT_EQ(inflated, expected);
}

TEST_F(LcOaArchiveTest, BracketsRefuseTheOtherDirection)
{
    std::vector<unsigned char> bytes = WriteScene(m_scene, LcOaBase::eCURRENT_VERSION, 1);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive reader(&buffer);
    ASSERT_EQ(reader.BeginRead(0), 1);
    EXPECT_EQ(reader.WriteRoot(m_scene), 0);
    EXPECT_EQ(reader.GetState(), LcOaArchive::eREADING);
    LcOaBase *root = reader.ReadRoot();
    ASSERT_NE(root, nullptr);
    root->Ref();
    EXPECT_EQ(reader.IdToObject(100), root);
    EXPECT_EQ(reader.IdToObject(99), nullptr);
    EXPECT_EQ(reader.EndRead(1), 1);
    root->Unref();

    LcUStreamBuffer out;
    LcOaArchive writer(&out);
    ASSERT_EQ(writer.BeginWrite(0), 1);
    EXPECT_EQ(writer.ReadRoot(), nullptr);
    EXPECT_EQ(writer.WriteRoot(m_scene), 1);
    EXPECT_EQ(writer.ObjectToId(m_scene), 100u);
    EXPECT_EQ(writer.EndWrite(), 1);
    // SetAscii keeps the compression.
    writer.SetAscii(1);
    EXPECT_TRUE(writer.IsCompressed());
}

TEST_F(LcOaArchiveTest, RootThatIsNoPartitionGivesNone)
{
    TkTestGroup *group = new TkTestOtherGroup;
    group->Ref();
    std::vector<unsigned char> bytes = WriteScene(group, LcOaBase::eCURRENT_VERSION, 1);
    EXPECT_EQ(ReadScene(bytes), nullptr); // and the group read is freed
    group->Unref();
}

namespace
{

std::vector<double> s_fractions;
int s_cancel_after = -1;

int Record(double fraction, void *)
{
    s_fractions.push_back(fraction);
    return s_cancel_after < 0 || (int)s_fractions.size() <= s_cancel_after;
}

} // namespace

TEST_F(LcOaArchiveTest, ProgressFractionsAndCancellation)
{
    LcUStreamBuffer buffer;
    LcOaArchive archive(&buffer, Record);
    s_fractions.clear();
    s_cancel_after = -1;
    archive.StartProgress();
    for (int i = 0; i < 150; ++i)
        archive.StepProgress(1);
    EXPECT_DOUBLE_EQ(s_fractions.back(), 1.5);
    s_fractions.clear();
    ASSERT_EQ(archive.BeginWrite(1000), 1);
    archive.StartProgress();
    for (int i = 0; i < 3; ++i)
        archive.StepProgress(400);
    EXPECT_EQ(s_fractions, (std::vector<double>{0.0, 0.0, 0.4, 0.8, 1.2}));
    archive.EndWrite();

    // A whole write reports start, steps and end; an answer of 0 fails it.
    s_fractions.clear();
    EXPECT_EQ(archive.WriteRoot(m_scene), 1);
    ASSERT_GE(s_fractions.size(), 2u);
    EXPECT_EQ(s_fractions.front(), 0.0);
    EXPECT_EQ(s_fractions.back(), 1.0);
    s_fractions.clear();
    s_cancel_after = 1;
    LcUStreamBuffer other;
    LcOaArchive cancelled(&other, Record);
    EXPECT_EQ(cancelled.WriteRoot(m_scene), 0);
    EXPECT_TRUE(cancelled.IsCancelled());
    s_cancel_after = -1;
}

TEST_F(LcOaArchiveTest, TruncatedAndCorruptedStreamsFailCleanly)
{
    for (int compressed : {0, 1}) {
        std::vector<unsigned char> bytes = WriteScene(m_scene, LcOaBase::eCURRENT_VERSION, compressed);
        for (size_t length = 0; length < bytes.size(); ++length) {
            std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + length);
            LcOaBase *root = ReadScene(cut);
            if (root)
                LcOaBase::TakeAndRelease(root);
            // Only trailing padding may be cut without losing the scene.
            if (length < bytes.size() - 8) {
                EXPECT_EQ(root, nullptr) << compressed << " " << length;
            }
        }
        // One damaged byte anywhere. The header line is checked word by
        // word: the stream's own words refuse it at once (16), the format
        // word too (14) unless the damage names another version that this
        // archive reads, and a damaged last digit of the version leaves a
        // number the body read refuses. The zero padding after the line is
        // checked (15); compressed data is checked by the filter (9), so a
        // flip there fails unless it hit a bit that carries no data. Plain
        // data has no check: a read fails with a status, or gives a scene
        // that writes back to exactly the damaged bytes, or, where the flip
        // turned an object number into another one written before, a
        // scene with other sharing.
        const size_t line = (size_t)(std::find(bytes.begin(), bytes.end(), '\n') - bytes.begin()) + 1;
        const size_t body = (line + 7) / 8 * 8;
        const std::string header(bytes.begin(), bytes.begin() + (std::ptrdiff_t)line);
        const size_t format = header.find("tarnwick:");
        ASSERT_NE(format, std::string::npos) << header;
        const size_t lastDigit = header.find_first_of(" \n", format) - 1;
        int sameScene = 0, sameBytes = 0, otherSharing = 0;
        for (size_t at = 0; at < bytes.size(); ++at)
            for (unsigned char flip : {0x01, 0x80, 0xff}) {
                SCOPED_TRACE(testing::Message()
                             << "compressed " << compressed << " byte " << at << " ^ " << (int)flip);
                std::vector<unsigned char> bad = bytes;
                bad[at] ^= flip;
                LcUStreamBuffer buffer;
                buffer.SetBuffer(bad.data(), (int)bad.size(), LcUStreamBuffer::eHINT_COPY);
                LcOaArchive archive(&buffer);
                const int begun = archive.BeginRead(0);
                LcOaBase *root = begun ? archive.ReadRoot() : nullptr;
                const int error = archive.GetReadStream()->GetError();
                const int ended = begun && archive.EndRead(1);
                if (!ended && root) {
                    LcOaBase::TakeAndRelease(root);
                    root = nullptr;
                }
                std::vector<unsigned char> again;
                if (root) {
                    again = WriteScene(root, LcOaBase::eCURRENT_VERSION, compressed);
                    LcOaBase::TakeAndRelease(root);
                }
                const bool read = !again.empty();
                if (at < format) {
                    EXPECT_EQ(begun, 0);
                    EXPECT_EQ(error, (int)LcUStream::ePARSE_ERROR);
                } else if (at < line && at != lastDigit) {
                    std::string word(bad.begin() + (std::ptrdiff_t)format,
                                     bad.begin() + (std::ptrdiff_t)line - 1);
                    bool known = false;
                    for (int v = 3; v < LcOaBase::eCURRENT_VERSION; ++v) {
                        LcUStringBuffer name;
                        LcOaBase::VersionToVersionString(v, &name);
                        known = known || (name.GetString() && word.rfind(name.GetString(), 0) == 0 &&
                                          word.compare(0, word.find(' '), name.GetString()) == 0);
                    }
                    if (known) {
                        EXPECT_EQ(again, bytes);
                    } else {
                        EXPECT_EQ(begun, 0);
                        EXPECT_EQ(error, (int)LcUStream::eUNKNOWN_CONFIG);
                    }
                } else if (at == lastDigit) {
                    // Another digit names a version no one wrote; anything
                    // else leaves a number followed by junk.
                    const bool digit = bad[at] >= '0' && bad[at] <= '9';
                    EXPECT_FALSE(read);
                    if (!digit)
                        EXPECT_EQ(error, (int)LcUStream::ePARSE_ERROR);
                    else
                        EXPECT_EQ(error, (int)LcUStream::eUNKNOWN_CONFIG);
                } else if (at < body) {
                    EXPECT_EQ(begun, 0);
                    EXPECT_EQ(error, (int)LcUStream::eMALFORMED_DATA);
                } else if (compressed) {
                    if (read) {
                        EXPECT_EQ(again, bytes);
                        ++sameScene;
                    } else {
                        EXPECT_EQ(error, (int)LcUStream::eREAD_LOCK_FAILED);
                    }
                } else if (read && again != bad) {
                    // An object number of this stream (they count from 100).
                    const size_t word = at / 4 * 4;
                    const unsigned number = bytes[word] | bytes[word + 1] << 8 | bytes[word + 2] << 16 |
                                            (unsigned)bytes[word + 3] << 24;
                    EXPECT_TRUE(number >= 100 && number < 100 + 64) << number;
                    ++otherSharing;
                } else if (read) {
                    ++sameBytes;
                } else {
                    // Refused by the reader (a status) or by the end check.
                    EXPECT_TRUE(error != 0 || (begun && !ended));
                }
            }
        // Most damage to plain data changes a value in place; only a few
        // flips hit bits that compressed data does not use.
        if (compressed) {
            EXPECT_LE(sameScene, 4);
        } else {
            EXPECT_GT(sameBytes, 100);
            EXPECT_LE(otherSharing, 4);
        }
    }
}

TEST_F(LcOaArchiveTest, WrongClassesCyclesAndDeepNestingAreBadData)
{
    // A name, or a drawing-layer node, where a scene object is expected.
    {
        LcUStreamBuffer buffer;
        LcOaName *name = new LcOaName((const unsigned short *)nullptr, "Stray");
        name->Ref();
        {
            LcOaArchive archive(&buffer);
            ASSERT_EQ(archive.BeginWrite(0), 1);
            LcOaName::Write(&archive, name);
            ASSERT_EQ(archive.EndWrite(), 1);
        }
        name->Unref();
        LcOaArchive archive(&buffer);
        ASSERT_EQ(archive.BeginRead(0), 1);
        EXPECT_EQ(archive.ReadRoot(), nullptr);
        EXPECT_EQ(archive.GetReadStream()->GetError(), LcUStream::eWRONG_ENTRY);
        archive.EndRead(0);
    }
    // A group that holds itself (written by the raw group, since the
    // archive's own writer refuses cycles): the back reference is refused.
    {
        TkTestGroup *loop = MakeChain(1, 1);
        loop->m_children.PushBack(loop);
        LcUStreamBuffer written;
        {
            LcOaArchive archive(&written);
            ASSERT_EQ(archive.BeginWrite(0), 1);
            archive.WriteObjectExt(static_cast<const LcOaBase *>(loop), TkRawGroup::s_id, nullptr);
            ASSERT_EQ(archive.EndWrite(), 1);
        }
        loop->m_children.Clear();
        loop->Unref();
        std::vector<unsigned char> bytes = Bytes(written);
        LcUStreamBuffer buffer;
        buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
        LcOaArchive archive(&buffer);
        ASSERT_EQ(archive.BeginRead(0), 1);
        EXPECT_EQ(archive.ReadRoot(), nullptr);
        EXPECT_EQ(archive.GetReadStream()->GetError(), LcUStream::ePARSE_ERROR);
        archive.EndRead(0);
    }
    // Nesting: up to the limit writes and reads; one level more is refused
    // by the writer, and a stream that holds it anyway by the reader.
    for (int depth : {(int)LcOaBase::eMAX_READ_DEPTH, (int)LcOaBase::eMAX_READ_DEPTH + 1}) {
        int over = depth > LcOaBase::eMAX_READ_DEPTH;
        TkTestGroup *top = MakeChain(depth, 0);
        LcUStreamBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            EXPECT_EQ(archive.WriteRoot(top), over ? 0 : 1);
        }
        top->Unref();
        if (!over) {
            const unsigned char *data = buffer.GetAlignedBuffer();
            LcOaBase *read = ReadScene(std::vector<unsigned char>(data, data + buffer.GetAlignedUsed()));
            EXPECT_NE(read, nullptr);
            LcOaBase::TakeAndRelease(read);
        }
    }
    TkTestGroup *raw = MakeChain(LcOaBase::eMAX_READ_DEPTH + 1, 1);
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        ASSERT_EQ(archive.BeginWrite(0), 1);
        archive.WriteObjectExt(static_cast<const LcOaBase *>(raw), TkRawGroup::s_id, nullptr);
        ASSERT_EQ(archive.EndWrite(), 1);
    }
    raw->Unref();
    const unsigned char *data = buffer.GetAlignedBuffer();
    std::vector<unsigned char> bytes(data, data + buffer.GetAlignedUsed());
    EXPECT_EQ(ReadScene(bytes), nullptr);
}

TEST_F(LcOaArchiveTest, ObjectOfAnotherClassWhereANodeIsExpectedIsFreed)
{
    // A root holding one group; with its child count lowered by one, the
    // reader takes the child's definition for the root's material.
    TkTestGroup *root = new TkTestGroup;
    root->Ref();
    TkTestGroup *child = new TkTestOtherGroup;
    root->m_children.PushBack(child);
    std::vector<unsigned char> bytes = WriteScene(root, LcOaBase::eCURRENT_VERSION, 0);
    root->Unref();
    // The count is the word just before the child's definition (object
    // number 101 of the child's class).
    const std::uint32_t definition[2] = {
        101, (std::uint32_t)LcOaBase::GetEntryForType(TkTestOtherGroup::m_class_type)};
    const unsigned char *mark = reinterpret_cast<const unsigned char *>(definition);
    auto at = std::search(bytes.begin(), bytes.end(), mark, mark + sizeof definition);
    ASSERT_NE(at, bytes.end());
    ASSERT_GE(at - bytes.begin(), 4);
    ASSERT_EQ(at[-4], 1);
    at[-4] = 0;

    int live = TkTestGroup::s_live;
    {
        LcUStreamBuffer buffer;
        buffer.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
        LcOaArchive archive(&buffer);
        ASSERT_EQ(archive.BeginRead(0), 1);
        EXPECT_EQ(archive.ReadRoot(), nullptr);
        EXPECT_EQ(archive.GetReadStream()->GetError(), LcUStream::eWRONG_ENTRY);
        archive.EndRead(0);
    }
    // Under the address sanitizer the leak check at exit reports it too.
    EXPECT_EQ(TkTestGroup::s_live, live);
}

TEST_F(LcOaArchiveTest, UnwritableVersionsAreRefusedAndWriteNothing)
{
    for (int version : {-7, 0, 1, 2, 4, 73, 1000}) {
        LcUStreamBuffer buffer;
        LcOaArchive archive(&buffer);
        ASSERT_EQ(archive.SetWriteVersion(40), 1);
        EXPECT_EQ(archive.SetWriteVersion(version), 0) << version;
        EXPECT_EQ(archive.GetError(), LcUStream::eUNKNOWN_CONFIG) << version;
        EXPECT_EQ(archive.GetFormatVersion(), 40) << version;
        EXPECT_EQ(archive.WriteRoot(m_scene), 0) << version;
        EXPECT_EQ(archive.GetError(), LcUStream::eUNKNOWN_CONFIG) << version;
        EXPECT_EQ(archive.BeginWrite(0), 0) << version;
        EXPECT_EQ(archive.GetState(), LcOaArchive::eIDLE);
        EXPECT_EQ(buffer.GetAlignedUsed(), 0) << version;
        // A writable version lifts the refusal.
        EXPECT_EQ(archive.SetWriteVersion(LcOaBase::eCURRENT_VERSION), 1);
        EXPECT_EQ(archive.WriteRoot(m_scene), 1) << version;
        LcOaBase *read = ReadScene(Bytes(buffer));
        EXPECT_NE(read, nullptr) << version;
        LcOaBase::TakeAndRelease(read);
    }
    // Inside an open bracket the refusal fails the writes that follow.
    LcUStreamBuffer buffer;
    LcOaArchive archive(&buffer);
    ASSERT_EQ(archive.BeginWrite(0), 1);
    EXPECT_EQ(archive.SetWriteVersion(4), 0);
    EXPECT_EQ(archive.WriteRoot(m_scene), 0);
    archive.EndWrite();
}

namespace
{

// The scene objects in a cycle; what holds the cycle, to break it again.
struct Cycle
{
    const char *m_name;
    TkTestGroup *m_root;
    std::vector<TkTestGroup *> m_holders;
};

Cycle MakeCycle(int which)
{
    TkTestGroup *root = new TkTestGroup;
    root->Ref();
    TkTestLeaf *leaf = which ? new TkTestLeaf : nullptr;
    switch (which) {
    case 0:
        root->m_children.PushBack(root);
        return {"root holds itself", root, {root}};
    case 1: {
        TkTestGroup *sub = new TkTestOtherGroup;
        root->m_children.PushBack(leaf);
        root->m_children.PushBack(sub);
        sub->m_children.PushBack(root);
        return {"root below its child", root, {root, sub}};
    }
    default: {
        // Below the root, past a shared leaf: sub -> deeper -> sub.
        TkTestGroup *sub = new TkTestOtherGroup;
        TkTestGroup *deeper = new TkTestOtherGroup;
        root->m_children.PushBack(leaf);
        root->m_children.PushBack(sub);
        sub->m_children.PushBack(leaf);
        sub->m_children.PushBack(deeper);
        deeper->m_children.PushBack(sub);
        return {"two groups below the root", root, {root, sub, deeper}};
    }
    }
}

// Holds every group of the cycle while their children go, then lets go of
// them and of the root.
void BreakCycle(Cycle &cycle)
{
    for (TkTestGroup *holder : cycle.m_holders)
        holder->Ref();
    for (TkTestGroup *holder : cycle.m_holders)
        holder->m_children.Clear();
    for (TkTestGroup *holder : cycle.m_holders)
        holder->Unref();
    cycle.m_root->Unref();
}

// A private folder below the temporary folder, removed with its contents.
class TkScratchFolder
{
public:
    TkScratchFolder()
    {
        std::string pattern = LcUSysFilePosix::SystemTempDir() + "/zumodel-archive-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TkScratchFolder()
    {
        if (!m_path.empty())
            LcUSysFilePosix::RemoveTree(m_path);
    }
    const std::string &Path() const { return m_path; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        if (DIR *dir = opendir(m_path.c_str())) {
            while (dirent *entry = readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

int CancelAtOnce(double, void *)
{
    return 0;
}

// Ends the process once the whole document is in its temporary, before it
// is renamed: what a writer killed at that moment leaves.
int DieAtTheEnd(double fraction, void *)
{
    if (fraction == 1.0)
        _exit(0);
    return 1;
}

} // namespace

TEST_F(LcOaArchiveTest, CyclesAreRefusedWhenWriting)
{
    TkScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string path = folder.Path() + "/scene.tkd";
    LcOaArchive good(nullptr);
    ASSERT_EQ(good.WriteRootFile(path.c_str(), m_scene), 1);
    std::vector<unsigned char> old = TkTestFileBytes(path);
    for (int which = 0; which < 3; ++which) {
        Cycle cycle = MakeCycle(which);
        {
            LcUStreamBuffer buffer;
            LcOaArchive archive(&buffer);
            EXPECT_EQ(archive.WriteRoot(cycle.m_root), 0) << cycle.m_name;
            EXPECT_EQ(archive.GetError(), LcUStream::ePARSE_ERROR) << cycle.m_name;
        }
        // On disk nothing of it appears: the old document stays as it was.
        LcOaArchive archive(nullptr);
        EXPECT_EQ(archive.WriteRootFile(path.c_str(), cycle.m_root), 0) << cycle.m_name;
        EXPECT_EQ(TkTestFileBytes(path), old) << cycle.m_name;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"scene.tkd"}) << cycle.m_name;
        BreakCycle(cycle);
    }
    // Sharing without a cycle still writes, each shared object once.
    LcUStreamBuffer buffer;
    LcOaArchive archive(&buffer);
    EXPECT_EQ(archive.WriteRoot(m_scene), 1);
}

TEST_F(LcOaArchiveTest, FilesAreReplacedOnlyByWholeDocuments)
{
    TkScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string path = folder.Path() + "/scene.tkd";
    const std::vector<std::string> onlyTheDocument = {"scene.tkd"};

    // A new file holds exactly what the archive writes to memory.
    {
        LcOaArchive archive(nullptr);
        ASSERT_EQ(archive.WriteRootFile(path.c_str(), m_scene), 1);
    }
    std::vector<unsigned char> first = TkTestFileBytes(path);
    EXPECT_EQ(first, WriteScene(m_scene, LcOaBase::eCURRENT_VERSION, 1));
    LcOaBase *read = ReadScene(first);
    ExpectSameScene(m_scene, read, LcOaBase::eCURRENT_VERSION);
    LcOaBase::TakeAndRelease(read);

    // A cancelled write and a refused version leave it as it was.
    {
        LcOaArchive archive(nullptr, CancelAtOnce);
        EXPECT_EQ(archive.WriteRootFile(path.c_str(), m_scene), 0);
        EXPECT_TRUE(archive.IsCancelled());
        LcOaArchive refused(nullptr);
        refused.SetWriteVersion(4);
        EXPECT_EQ(refused.WriteRootFile(path.c_str(), m_scene), 0);
    }
    EXPECT_EQ(TkTestFileBytes(path), first);
    EXPECT_EQ(folder.Names(), onlyTheDocument);

    // A writer killed before its rename leaves its temporary and the old
    // document; the next write of the same document removes the temporary.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LcOaArchive archive(nullptr, DieAtTheEnd);
        archive.WriteRootFile(path.c_str(), m_scene);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> names = folder.Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(std::string(".scene.tkd") + LcUChunkFileReplace::kTempInfix, 0), 0u);
    EXPECT_EQ(TkTestFileBytes(path), first);

    TkTestGroup *other = new TkTestGroup;
    other->Ref();
    other->SetUserName(kLeafName);
    {
        LcOaArchive archive(nullptr);
        ASSERT_EQ(archive.SetWriteVersion(30), 1);
        EXPECT_EQ(archive.WriteRootFile(path.c_str(), other), 1);
    }
    EXPECT_EQ(folder.Names(), onlyTheDocument);
    EXPECT_EQ(TkTestFileBytes(path), WriteScene(other, 30, 1));
    other->Unref();

    // A folder that does not exist: no file, an error.
    LcOaArchive archive(nullptr);
    EXPECT_EQ(archive.WriteRootFile((folder.Path() + "/missing/scene.tkd").c_str(), m_scene), 0);
    EXPECT_EQ(archive.GetError(), LcUStream::eWRITE_BEGIN_FAILED);
}

TEST_F(LcOaArchiveTest, FuzzSeedsAreTheSceneAsTheWriterWritesItToday)
{
    // The reader's fuzz target starts from these files: the test scene at
    // several versions and stream settings. When the writer changes, they
    // are written again from this table.
    struct Seed
    {
        const char *m_name;
        int m_version;
        int m_compressed;
        int m_ascii;
        int m_debug;
        int m_double;
    };
    const Seed seeds[] = {
        {"scene-v72-zlib", 72, 1, 0, 0, 1},  {"scene-v72-plain", 72, 0, 0, 0, 1},
        {"scene-v72-ascii", 72, 0, 1, 0, 1}, {"scene-v72-debug-single", 72, 0, 0, 1, 0},
        {"scene-v40-zlib", 40, 1, 0, 0, 1},  {"scene-v30-ascii-debug", 30, 0, 1, 1, 1},
        {"scene-v21-plain", 21, 0, 0, 0, 1}, {"scene-v5-plain", 5, 0, 0, 0, 1},
        {"scene-v3-zlib", 3, 1, 0, 0, 1},
    };
    const std::string folder = TkTestFuzzCorpus("FuzzArchiveRead");
    for (const Seed &seed : seeds) {
        LcUStreamBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            archive.SetCompressed(seed.m_compressed);
            archive.SetAscii(seed.m_ascii);
            archive.SetDebug(seed.m_debug);
            archive.SetDouble(seed.m_double);
            ASSERT_EQ(archive.SetWriteVersion(seed.m_version), 1);
            ASSERT_EQ(archive.WriteRoot(m_scene), 1);
        }
        std::vector<unsigned char> bytes = TkTestFileBytes(folder + seed.m_name);
        EXPECT_EQ(bytes, Bytes(buffer)) << seed.m_name;
        int version = -1;
        LcOaBase *read = ReadScene(bytes, &version);
        EXPECT_EQ(version, seed.m_version) << seed.m_name;
        ExpectSameScene(m_scene, read, seed.m_version);
        LcOaBase::TakeAndRelease(read);
    }
}
