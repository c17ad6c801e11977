// Paths: comparison with paths and links, finding the link of a path among
// shared instances, boxes and transforms along a route, and the implicit
// form read back against the model it was written from and against an
// edited one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attribute/LcOaExNameAttribute.h"
#include "attribute/LcOaExNat64Attribute.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaTempPath.h"
#include "path/TkPathStreams.h"
#include "scene/LcOaGroup.h"
#include "scene/TkGraphNodes.h"
#include "stream/LcUStream.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Match = LcOaBasePath::ImplicitMatch;
// Documents are written at this version. At 72 the version-dependent mask is 0x1DF, as
// FeatureBitsForVersions checks, so tests that want another feature set pass their flags
// explicitly.
constexpr int kVersion = 72;
// Every feature but the geometry checksums, which only the geometric search
// can confirm.
constexpr unsigned kFeatures = 0xDF;

// Nodes are given root first and pushed as they come. Nothing here checks that each one is a child
// of the one before it, and several tests rely on that to build routes the graph does not contain.
LcOaTempPath MakePath(std::initializer_list<LcOaNode *> nodes)
{
    LcOaTempPath path;
    for (LcOaNode *node : nodes)
        path.Push(node);
    return path;
}

// P holds X, S and G3; X holds G1, S and G1 again; S holds G2 (shared).
class PathTest : public TkGraphTest
{
protected:
    // The graph must be complete before BuildRunPaths, because the links that FindLink returns
    // stand for its finished routes. A test that changes the children afterwards has to build
    // again.
    void SetUp() override
    {
        TkGraphTest::SetUp();
        m_p = new LcOaPartition;
        // This is the fixture's only reference. The groups and leaves are held through their
        // parents, so the raw pointers below are good only while the partition lives.
        m_p->Ref();
        m_x = new LcOaGroup;
        m_s = new LcOaGroup;
        m_g1 = new TkGeometryNode(TkBox(0, 0, 0, 1, 1, 1));
        m_g2 = new TkGeometryNode(TkBox(0, 0, 0, 2, 2, 2));
        m_g3 = new TkGeometryNode(TkBox(5, 5, 5, 6, 6, 6));
        m_s->AddChild(m_g2);
        m_x->AddChild(m_g1);
        m_x->AddChild(m_s);
        // The same node is added a second time, which gives G1 two instances under one parent. A
        // node list such as P/X/G1 cannot tell them apart, and the ambiguity tests need exactly
        // that.
        m_x->AddChild(m_g1);
        m_p->AddChild(m_x);
        m_p->AddChild(m_s);
        m_p->AddChild(m_g3);
        // The first three numbers are scales and the last three a translation: X only moves by 10
        // along x, S only scales by 2. Keeping them apart lets a box show which of the two was
        // applied, and in what order.
        m_x->AddAttribute(TkTransform(1, 1, 1, 10, 0, 0));
        m_s->AddAttribute(TkTransform(2, 2, 2, 0, 0, 0));
        ASSERT_EQ(m_p->BuildRunPaths(), 1);
    }
    void TearDown() override
    {
        m_p->Unref();
        TkGraphTest::TearDown();
    }

    LcOaPartition *m_p = nullptr;
    LcOaGroup *m_x = nullptr;
    LcOaGroup *m_s = nullptr;
    TkGeometryNode *m_g1 = nullptr;
    TkGeometryNode *m_g2 = nullptr;
    TkGeometryNode *m_g3 = nullptr;
};

TEST_F(PathTest, ComparesWithPathsAndPrefixes)
{
    LcOaTempPath a = MakePath({m_p, m_x, m_s});
    LcOaTempPath longer = MakePath({m_p, m_x, m_s, m_g2});
    // This route is not in the graph. It has the length and the tail of the first path and differs
    // only in the middle, so comparing length and tail alone would wrongly call them equal.
    LcOaTempPath other = MakePath({m_p, m_s, m_s});
    LcOaTempPath empty;
    EXPECT_TRUE(a == MakePath({m_p, m_x, m_s}));
    EXPECT_FALSE(a == longer);
    EXPECT_FALSE(a == other);
    EXPECT_TRUE(a.Contains(&a));
    // Containing runs from the shorter path to the longer: P/X/S contains P/X/S/G2 because it is
    // its prefix, not the reverse. An empty path is a prefix of everything, itself included.
    EXPECT_TRUE(a.Contains(&longer));
    EXPECT_FALSE(longer.Contains(&a));
    EXPECT_FALSE(a.Contains(&other));
    EXPECT_TRUE(empty.Contains(&a));
    EXPECT_TRUE(empty.Contains(&empty));
}

TEST_F(PathTest, FindsTheLinkOfEachSharedInstance)
{
    // G2 stands at P/X/S/G2 and P/S/G2; G1 twice under X (one link each).
    LcOaTempPath viaX = MakePath({m_p, m_x, m_s, m_g2});
    LcOaTempPath direct = MakePath({m_p, m_s, m_g2});
    const LcOaPathLink *a = viaX.FindLink();
    const LcOaPathLink *b = direct.FindLink();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both routes end in the same node G2, so a search that looked only at the tail would return
    // one link for both.
    EXPECT_NE(a, b);
    EXPECT_TRUE(viaX == a);
    EXPECT_TRUE(direct == b);
    EXPECT_FALSE(viaX == b);
    EXPECT_TRUE(*a == viaX);
    EXPECT_TRUE(*a != direct);
    EXPECT_EQ(LcOaTempPath(a), viaX);
    EXPECT_EQ(viaX.FindFragPath(), a);

    // Not a chain of links, or a tail below nothing.
    EXPECT_EQ(MakePath({m_p, m_g2}).FindLink(), nullptr);
    // G3 hangs directly under P, so it has an instance, but its parent there is P and not X. A
    // tail that exists somewhere is not enough: the whole chain upwards must agree.
    EXPECT_EQ(MakePath({m_p, m_x, m_g3}).FindLink(), nullptr);
    EXPECT_EQ(LcOaTempPath().FindLink(), nullptr);
    // A tail with one instance is found from the tail alone: the head is
    // compared, not searched.
    EXPECT_EQ(MakePath({m_p, m_g3}).FindLink(), m_g3->GetFirstInstance());

    // Starting at -1 shows that the call really writes the result. G3 is not a child of S, so the
    // search stops at P/X/S and reports S's zero-based position, 2.
    int matched = -1;
    const LcOaPathLink *most = MakePath({m_p, m_x, m_s, m_g3}).FindMostSpecificLink(&matched);
    EXPECT_EQ(matched, 2);
    ASSERT_NE(most, nullptr);
    EXPECT_EQ(most->GetNode(), m_s);
}

TEST_F(PathTest, LinkContainsPathsThroughItsInstance)
{
    // This is the instance of S under X. P/S/G2 passes through the same node S but through its
    // other instance, so the link must not contain it, and X/S fails because it does not start at
    // the root.
    const LcOaPathLink *s = MakePath({m_p, m_x, m_s}).FindLink();
    ASSERT_NE(s, nullptr);
    struct Case
    {
        LcOaTempPath path;
        int contains;
        bool equal;
    } cases[] = {
        {MakePath({m_p, m_x, m_s}), 1, true}, {MakePath({m_p, m_x, m_s, m_g2}), 1, false},
        {MakePath({m_p, m_x}), 0, false},     {MakePath({m_p, m_s, m_g2}), 0, false},
        {MakePath({m_x, m_s}), 0, false},     {LcOaTempPath(), 0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(s->Contains(c.path), c.contains) << c.path.GetLength();
        EXPECT_EQ(*s == c.path, c.equal) << c.path.GetLength();
    }
}

TEST_F(PathTest, BoxesAndTransformsFollowTheRoute)
{
    // G2 scaled by S's 2 and moved by X's 10 along x.
    LcOaTempPath viaX = MakePath({m_p, m_x, m_s, m_g2});
    // Transforms apply from the leaf upwards: G2's 0 to 2 becomes 0 to 4 under S, then 10 to 14
    // under X. The opposite order would give 20 to 24 in x.
    LcLBox3f box = viaX.BoundingBox(0);
    EXPECT_DOUBLE_EQ(box.GetMin()[0], 10.0);
    EXPECT_DOUBLE_EQ(box.GetMax()[0], 14.0);
    EXPECT_DOUBLE_EQ(box.GetMax()[1], 4.0);
    LcOaTempPath direct = MakePath({m_p, m_s, m_g2});
    EXPECT_DOUBLE_EQ(direct.BoundingBox(0).GetMax()[0], 4.0);
    // The transform between X and S leaves out X's own.
    LcLBox3f unit = TkBox(0, 0, 0, 1, 1, 1);
    // Position 2 is S and position 3 is G2, which has no transform, so only the scale by 2 remains
    // and the unit box ends at 2. With X's move included it would end at 12. A start behind the
    // end, as in the next check, gives the identity.
    unit.Transform(viaX.MatrixBetween(2, 4));
    EXPECT_DOUBLE_EQ(unit.GetMax()[0], 2.0);
    EXPECT_TRUE(viaX.MatrixBetween(3, 2).IsIdentity());

    // With argument 1 the box leaves out hidden nodes, and hiding S hides G2 below it. With
    // argument 0 hiding is ignored and the box stays.
    m_s->SetOverrideHide(1);
    EXPECT_TRUE(viaX.BoundingBox(1).IsEmpty());
    EXPECT_FALSE(viaX.BoundingBox(0).IsEmpty());
    EXPECT_TRUE(LcOaTempPath().BoundingBox(0).IsEmpty());
}

// ---------------------------------------------------------------------------
// Implicit form

TEST_F(PathTest, ShortAndNullPathsKeepTheirMeaning)
{
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        LcOaTempPath().WriteContentsImplicit(stream, kFeatures);
        // The single node's identity does not survive: X is written, but reading against P gives
        // P, since a path of one node means whatever root the reader supplies.
        MakePath({m_x}).WriteContentsImplicit(stream, kFeatures);
        LcOaBasePath::WriteImplicitTK3(stream, nullptr, kFeatures);
    });
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        // The path starts filled, so the empty result below proves that reading replaces the old
        // content. The three reads must follow the order of the three writes.
        LcOaTempPath path = MakePath({m_p});
        EXPECT_EQ(path.ReadContentsImplicit(m_p, stream, 0), LcOaBasePath::ImplicitExact);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_EQ(path.ReadContentsImplicit(m_p, stream, 0), LcOaBasePath::ImplicitExact);
        EXPECT_EQ(path, MakePath({m_p}));
        // A null path has its own result, which sets it apart from a stored empty path, although
        // both leave the path empty.
        EXPECT_EQ(LcOaBasePath::ReadImplicitTK3(m_p, stream, &path, 0), LcOaBasePath::ImplicitNull);
        EXPECT_TRUE(path.IsEmpty());
        EXPECT_FALSE(stream->IsError());
    }));
}

TEST_F(PathTest, FeatureBitsForVersions)
{
    // Versions 4 and 5 stand on either side of the change: from 5 on, bit 0x100 joins the mask.
    for (int version : {3, 4, 5, 72}) {
        TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
            stream->SetFormatVersion(version);
            EXPECT_EQ(LcOaBasePath::RedundantBitsForVersion(stream), version < 5 ? 0xDFu : 0x1DFu) << version;
        });
    }
}

TEST_F(PathTest, ImplicitPathsReadBackToTheirInstance)
{
    // Without feature flags the first route of the right length is taken.
    std::vector<LcOaTempPath> paths = {MakePath({m_p, m_x, m_s, m_g2}), MakePath({m_p, m_s, m_g2}),
                                       MakePath({m_p, m_g3}), MakePath({m_p, m_x, m_g1})};
    for (unsigned flags : {kFeatures, 0x1DFu, 0x040u | 0x020u, 0u}) {
        std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
            // The paths are stored back to back, so a read that takes too few or too many values
            // also spoils the ones after it.
            for (const LcOaTempPath &path : paths)
                path.WriteContentsImplicit(stream, flags);
        });
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            for (const LcOaTempPath &expected : paths) {
                LcOaTempPath path;
                Match match = path.ReadContentsImplicit(m_p, stream, 0);
                if (flags == 0) {
                    // The first route of the stored length, depth first:
                    // P/X, P/X/G1, P/X/S/G2.
                    EXPECT_EQ(match, LcOaBasePath::ImplicitExact);
                    // The length is asserted first because it indexes the table below. The stored
                    // lengths are 2 to 4, so entries 0 and 1 are only padding. For example, P/G3
                    // has length 2 and comes back as P/X.
                    ASSERT_EQ(path.GetLength(), expected.GetLength());
                    EXPECT_EQ(path.GetNode(1), m_x);
                    const LcOaNode *tails[] = {nullptr, nullptr, m_x, m_g1, m_g2};
                    EXPECT_EQ(path.GetTail(), tails[path.GetLength()]);
                    continue;
                }
                // Geometry checksums are confirmed only by geometry: one
                // best candidate, not exact; G1's two places under X agree
                // in every feature and box, so that one is ambiguous.
                Match wanted = LcOaBasePath::ImplicitExact;
                if (flags & 0x100)
                    wanted = expected.GetTail() == m_g1 ? LcOaBasePath::ImplicitAmbiguous
                                                        : LcOaBasePath::ImplicitUnique;
                EXPECT_EQ(match, wanted) << flags;
                // This holds for the ambiguous case too: paths compare by nodes, and both places
                // of G1 give the same list P, X, G1.
                EXPECT_EQ(path, expected) << flags << " " << expected.GetLength();
            }
            EXPECT_FALSE(stream->IsError());
        }));
    }
}

TEST_F(PathTest, RepeatedChildIsStoredAtItsFirstPosition)
{
    // G1 stands at X's positions 0 and 2; both instances store 0 and read
    // back as the first.
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        MakePath({m_p, m_x, m_g1}).WriteContentsImplicit(stream, 0x040);
    });
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        // The count includes the root, hence 3 for P/X/G1. X is child 0 of P and G1 is first found
        // at 0 in X, so a 2 at the end would mean the later position had been stored.
        EXPECT_EQ(stream->ReadInt32(), 3);
        EXPECT_EQ(stream->ReadBitfield(), 0x040u);
        EXPECT_EQ(stream->ReadInt32(), 0);
        EXPECT_EQ(stream->ReadInt32(), 0);
    }));
}

TEST_F(PathTest, DamagedImplicitPathsAreRefused)
{
    struct Case
    {
        const char *name;
        std::function<void(LcUWriteStream *)> write;
        bool error;
    } cases[] = {
        {"negative count", [](LcUWriteStream *s) { s->WriteInt32(-2); }, true},
        {"count beyond any document",
         [](LcUWriteStream *s) {
             s->WriteInt32(0x7FFFFFFF);
             s->WriteBitfield(0);
         },
         true},
        {"records cut short",
         [](LcUWriteStream *s) {
             // A count of 40 promises far more than the few values that follow, so the reader must
             // notice the end of the data and report it instead of returning a partial path.
             s->WriteInt32(40);
             s->WriteBitfield(0x044);
             s->WriteBitfield(0x044);
             s->WriteInt32(0);
         },
         true},
        {"checksum count larger than the data",
         [](LcUWriteStream *s) {
             s->WriteInt32(2);
             s->WriteBitfield(0x100);
             s->WriteBitfield(0x100);
             // One checksum follows where 2147483647 are announced. Reserving four bytes for each
             // on the strength of the count alone would ask for about 8 GB.
             s->WriteInt32(0x7FFFFFFF);
             s->WriteNat32(7);
         },
         true},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> bytes = TkWriteDocument(kVersion, c.write);
        ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            // Starting from a filled path shows that a refusal also clears it, so a caller is not
            // left with the old route.
            LcOaTempPath path = MakePath({m_p, m_x});
            EXPECT_EQ(path.ReadContentsImplicit(m_p, stream, 0), LcOaBasePath::ImplicitNone) << c.name;
            EXPECT_TRUE(path.IsEmpty()) << c.name;
            EXPECT_EQ(stream->IsError() != 0, c.error) << c.name;
        })) << c.name;
    }
}

TEST_F(PathTest, RootWithoutInstanceFindsNothing)
{
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        MakePath({m_p, m_g3}).WriteContentsImplicit(stream, kFeatures);
        // This marker follows the path directly. Reading it back shows that a failed search still
        // consumes the whole path, so whatever comes next in the stream stays readable.
        stream->WriteInt32(12345);
    });
    // The group was never added to a parent and no run paths were built for it, so it has no
    // instance from which a search could start.
    LcOaGroup *loose = new LcOaGroup;
    loose->Ref();
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaTempPath path;
        EXPECT_EQ(path.ReadContentsImplicit(loose, stream, 0), LcOaBasePath::ImplicitNone);
        // The records were read all the same.
        EXPECT_EQ(stream->ReadInt32(), 12345);
    }));
    loose->Unref();
}

// The measure is neither a ratio of volumes, which would give 1/8 for the second case, nor an
// intersection, which would give 0 for boxes that touch only at a corner. Two equal points count
// as full agreement despite having no extent, while a point against any extent, however small,
// gives 0.
TEST(BoxOverlapTest, AgreementOfTwoBoxes)
{
    struct Case
    {
        LcLBox3f a, b;
        double overlap;
    } cases[] = {
        {TkBox(0, 0, 0, 1, 1, 1), TkBox(0, 0, 0, 1, 1, 1), 1.0},
        {TkBox(0, 0, 0, 1, 1, 1), TkBox(0, 0, 0, 2, 2, 2), 0.5},
        {TkBox(0, 0, 0, 1, 1, 1), TkBox(1, 1, 1, 2, 2, 2), 0.5},
        {TkBox(3, 3, 3, 3, 3, 3), TkBox(3, 3, 3, 3, 3, 3), 1.0},
        {TkBox(3, 3, 3, 3, 3, 3), TkBox(3, 3, 3, 3, 3, 3.0000001), 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(LcOaImplicitPathMatcher::BoxOverlap(c.a, c.b), c.overlap, 1e-12);
}

} // namespace

namespace
{

// Siblings alike in every feature but their stable identifiers are told
// apart by them, wherever they moved.
TEST_F(TkGraphTest, StableIdentifiersTellAlikeSiblingsApart)
{
    LcOaNat64Attribute::Initialise();
    LcOaNameAttribute::Initialise();
    LcOaPartition *p = new LcOaPartition;
    p->Ref();
    LcOaGroup *group = new LcOaGroup;
    p->AddChild(group);
    std::vector<TkGeometryNode *> leaves;
    for (int i = 0; i < 4; ++i) {
        TkGeometryNode *leaf = new TkGeometryNode(TkBox(0, 0, 0, 1, 1, 1));
        // Two leaves carry numbers, 1000 and 1001, and two carry names, so both kinds of
        // identifier are tried. Boxes and parent are the same for all four.
        if (i < 2) {
            LcOaExNat64Attribute *id = new LcOaExNat64Attribute(1000 + i);
            id->SetStableId(1);
            leaf->AddAttribute(id);
        } else {
            LcOaExNameAttribute *name = new LcOaExNameAttribute(
                reinterpret_cast<const unsigned short *>(i == 2 ? u"part A" : u"part B"));
            name->SetStableId(1);
            leaf->AddAttribute(name);
        }
        group->AddChild(leaf);
        leaves.push_back(leaf);
    }
    ASSERT_EQ(p->BuildRunPaths(), 1);
    std::vector<unsigned char> bytes = TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        for (TkGeometryNode *leaf : leaves)
            MakePath({p, group, leaf}).WriteContentsImplicit(stream, kFeatures);
    });
    // Reversed order: every stored index now names another sibling.
    for (TkGeometryNode *leaf : leaves)
        leaf->Ref();
    group->RemoveAllChildren();
    // With an even number of leaves none keeps its place: 0 and 3 swap, as do 1 and 2. An odd
    // number would leave the middle one where its stored index still fits.
    for (int i = 3; i >= 0; --i)
        group->AddChild(leaves[(size_t)i]);
    for (TkGeometryNode *leaf : leaves)
        leaf->Unref();
    // The old run paths describe the previous order of children, so they are built again before
    // anything is searched.
    ASSERT_EQ(p->BuildRunPaths(), 1);
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        // The vector still has the order in which the paths were written, not the new order under
        // the group, so each record meets its own leaf.
        for (TkGeometryNode *leaf : leaves) {
            LcOaTempPath path;
            EXPECT_EQ(path.ReadContentsImplicit(p, stream, 0), LcOaBasePath::ImplicitExact);
            EXPECT_EQ(path, MakePath({p, group, leaf}));
        }
    }));
    // The graph is released before the attribute classes are terminated, since the leaves still
    // carry attributes of both kinds. The classes then end in the reverse order of their start.
    p->Unref();
    LcOaNameAttribute::Terminate();
    LcOaNat64Attribute::Terminate();
}

} // namespace
