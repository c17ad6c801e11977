// Tree records in the tagged archive's "Tree" tag and in the object stream:
// written and read back through the real archive and stream, a type name
// the table does not know, and damaged bytes.
#include "TreeFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

using Bytes = std::vector<unsigned char>;

// The value written as one object of the tag of a binary archive in
// memory.
Bytes Archived(void *object, LtStatus *status, LtNat32 code = kRlTreeTag)
{
    LcDataSource *s = RlArchiveMemorySourceCreate(0);
    EXPECT_NE(s, nullptr);
    RlArchiveValue value{};
    value.code = static_cast<int32_t>(code);
    value.value = object;
    *status = RlArchiveWriteValue(s, &value);
    *status |= s->CloseWriting();
    const void *data = nullptr;
    const LtNat32 n = RlArchiveMemorySourceGetData(reinterpret_cast<LcDataSourceMemory *>(s), &data);
    Bytes bytes(static_cast<const unsigned char *>(data), static_cast<const unsigned char *>(data) + n);
    RlArchiveDataSourceRelease(s);
    return bytes;
}

// The tree record the bytes hold (the caller's), or none; the status of
// the read.
RlTreeRecord *Unarchived(const Bytes &bytes, LtStatus *status)
{
    LcDataSource *s = RlArchiveMemorySourceCreate(0);
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(RlArchiveMemorySourceAttach(reinterpret_cast<LcDataSourceMemory *>(s), bytes.data(),
                                          static_cast<LtNat32>(bytes.size())),
              0u);
    RlArchiveValue read{};
    *status = RlArchiveReadValue(s, &read);
    RlArchiveDataSourceRelease(s);
    if (*status != 0 || read.code != static_cast<int32_t>(kRlTreeTag) || !read.value) {
        RlArchiveValueFree(&read);
        return nullptr;
    }
    return static_cast<RlTreeRecord *>(read.value);
}

Bytes Streamed(RlTreeRecord *r)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
    EXPECT_EQ(RlObjectStreamHeader(s), 0u);
    EXPECT_EQ(RlTreeStreamWrite(nullptr, r, s), 0u);
    EXPECT_EQ(RlObjectStreamWriteEnd(s), 0u);
    Bytes bytes(RlObjectStreamBuffer(s), RlObjectStreamBuffer(s) + RlObjectStreamLength(s));
    RlObjectStreamClose(s, true);
    return bytes;
}

// Keeps the bytes, after the form byte of the tree fuzz target (0 an
// archive, 1 a stream), as its seed when the seed folder is named.
void KeepSeed(const char *name, unsigned char form, const Bytes &bytes)
{
    const char *dir = std::getenv("ZURTKIT_TREE_SEED_DIR");
    if (!dir)
        return;
    std::FILE *f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
    if (!f)
        return;
    std::fputc(form, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

RlTreeRecord *Unstreamed(Bytes &bytes, LtStatus *status)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    void *data = nullptr;
    *status = RlObjectStreamHeader(s);
    if (!(*status & 2))
        *status = RlTreeStreamRead(nullptr, &data, s);
    RlObjectStreamClose(s, false);
    return static_cast<RlTreeRecord *>(data);
}

std::array<double, 3> Arg(LtShader s, const char *name)
{
    LtData d{};
    EXPECT_EQ(LiShaderGetArg(s, name, &d), 0u) << name;
    return {d.value.v[0], d.value.v[1], d.value.v[2]};
}

// The read record holds what the written one held.
// The archive keeps reals in single precision: bounds is their tolerance.
void ExpectSame(const RlTreeRecord *a, const RlTreeRecord *b, double bounds = 1e-12)
{
    EXPECT_EQ(a->scale, b->scale);
    EXPECT_EQ(a->theta, b->theta);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a->position[i], b->position[i]) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a->bounds[i], b->bounds[i], bounds * std::fabs(a->bounds[i])) << i;
    EXPECT_EQ(a->type, b->type);
    EXPECT_EQ(a->material, b->material);
    EXPECT_EQ(b->sharers, 1u);
    double ma[16], mb[16];
    ASSERT_NE(b->placement, nullptr);
    ASSERT_EQ(LiTransformGetMatrix(a->placement, ma), 0u);
    ASSERT_EQ(LiTransformGetMatrix(b->placement, mb), 0u);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ma[i], mb[i], 1e-12) << i;
    ASSERT_NE(b->space1, nullptr);
    ASSERT_NE(b->space2, nullptr);
    EXPECT_NE(b->space1, b->space2);
    for (const char *name : {"origin", "normal vector", "up"}) {
        EXPECT_EQ(Arg(a->space1, name), Arg(b->space1, name)) << name;
        EXPECT_EQ(Arg(a->space2, name), Arg(b->space2, name)) << name;
    }
}

} // namespace

TEST_F(TreeTest, ATreeWrittenToATreeTagReadsBackTheSame)
{
    LtPrimitive p = Tree("beech", 6.5, 30, {1.25, -2, 0.5});
    ASSERT_NE(p, nullptr);
    LtStatus status = 0;
    ASSERT_NE(RlArchiveTagFind(kRlTreeTag), nullptr);
    const Bytes bytes = Archived(Record(p), &status);
    ASSERT_EQ(status, 0u);
    KeepSeed("tree-tag", 0, bytes);
    RlTreeRecord *back = Unarchived(bytes, &status);
    ASSERT_EQ(status, 0u);
    ASSERT_NE(back, nullptr);
    ExpectSame(Record(p), back, 1e-7);
    // The procedural class takes the record read as a primitive's data
    // (callback 10) and writes a record as a "Tree" element (callback 11).
    RlArchiveValue item{};
    item.code = static_cast<int32_t>(kRlTreeTag);
    item.value = back;
    void *data = nullptr;
    EXPECT_EQ(RlTreeArchiveTake(nullptr, &data, &item), 0u);
    EXPECT_EQ(data, back);
    item.code = 64;
    EXPECT_EQ(RlTreeArchiveTake(nullptr, &data, &item), 2u);
    EXPECT_EQ(RlTreeArchiveTake(nullptr, &data, nullptr), 2u);
    RlTreeRecordFree(back);
}

TEST_F(TreeTest, AnUnknownTypeReadFromADocumentFailsAndMakesNoTree)
{
    LtPrimitive p = Tree("sapling", 2, 0, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    // The type goes by another name while the tree is written, so the
    // document names a type the table lacks.
    RlTreeType *type = RlTreeTypeFind("sapling");
    char *name = type->name;
    char palm[] = "palmtree";
    type->name = palm;
    LtStatus status = 0;
    const Bytes bytes = Archived(Record(p), &status);
    Bytes streamed = Streamed(Record(p));
    type->name = name;
    KeepSeed("unknown-type-tag", 0, bytes);
    KeepSeed("unknown-type-stream", 1, streamed);
    ASSERT_EQ(status, 0u);
    RlTreeRecord *back = Unarchived(bytes, &status);
    EXPECT_EQ(back, nullptr);
    RlTreeRecordFree(back);
    RlTreeRecord *r = Unstreamed(streamed, &status);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(status & 0x40000002u, 0x40000002u);
    RlTreeRecordFree(r);
}

TEST_F(TreeTest, AStreamRecordReadsBackAndCutStreamsReadNothing)
{
    LtPrimitive p = Tree("sycamore", 12, -15, {3, 4, 5});
    ASSERT_NE(p, nullptr);
    Bytes bytes = Streamed(Record(p));
    KeepSeed("tree-stream", 1, bytes);
    LtStatus status = 0;
    RlTreeRecord *back = Unstreamed(bytes, &status);
    EXPECT_EQ(status, 0u);
    ASSERT_NE(back, nullptr);
    ExpectSame(Record(p), back);
    RlTreeRecordFree(back);
    // A cut of the bytes reads as a failure without a record, or, cut
    // after the record's last value, as the whole record.
    size_t whole = bytes.size();
    for (size_t n = 0; n < bytes.size(); n += 3) {
        Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        RlTreeRecord *r = Unstreamed(cut, &status);
        if (r) {
            ExpectSame(Record(p), r);
            whole = std::min(whole, n);
        } else {
            EXPECT_NE(status & 2, 0u) << n;
            EXPECT_LT(n, whole) << "a longer cut read the record";
        }
        RlTreeRecordFree(r);
    }
    // Only the stream's closing bytes may go.
    EXPECT_GT(whole, bytes.size() - 40);
}

TEST_F(TreeTest, CutTreeTagsReadAsFailures)
{
    LtPrimitive p = Tree("lime", 3, 10, {0, 0, 0});
    ASSERT_NE(p, nullptr);
    LtStatus status = 0;
    const Bytes bytes = Archived(Record(p), &status);
    ASSERT_EQ(status, 0u);
    for (size_t n = 0; n + 1 < bytes.size(); n += 3) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        RlTreeRecord *back = Unarchived(cut, &status);
        EXPECT_EQ(back, nullptr) << n;
        EXPECT_NE(status, 0u) << n;
        RlTreeRecordFree(back);
    }
}
