// Undoing and redoing the colouring of a large review: every item gets its
// own colours back, item by item, the redo step holds the same bytes each
// time, and an undo step whose items moved in their groups before the undo
// still replays, onto the items its stored routes name now. Beside it, the
// undo step's reading of stored fragment routes gives what the full path
// search gives, on an unchanged and on edited models.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KernelExFixture.h"
#include "KernelExTestKernel.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "fragment/LcOaFragment.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaExGroup.h"
#include "selection/LcOpSelectFragIt.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"
#include "undo/LcOpUndoBlockList.h"
#include "undo/LcOpUndoBlockSink.h"
#include "undo/LcOpUndoRoute.h"

namespace
{

using kexTest::TestKernelEx;

constexpr int kBoxesPerGroup = 100;

// groups × 100 boxes, each box its own material, no two alike.
LcOpModel *MakeColouredModel(int groups)
{
    auto *partition = new LcOaPartition;
    for (int g = 0; g < groups; ++g) {
        auto *group = new LcOaExGroup;
        for (int b = 0; b < kBoxesPerGroup; ++b) {
            auto *box = new shadowtest::BoxGeometry(2.0 * b, 2.0 * g, 0.0);
            box->AddAttribute(shadowtest::Model::Material(b / 100.0, g / (double)groups, 0.25));
            group->AddChild(box);
        }
        partition->AddChild(group);
    }
    auto *model = new LcOpModel;
    auto *scene = new modeltest::BoxScene;
    scene->SetPartition(partition);
    model->SetScene(scene);
    model->SetPartition(partition);
    model->SetName(reinterpret_cast<const unsigned short *>(u"colours"));
    model->SetFilename(reinterpret_cast<const unsigned short *>(u"colours"));
    return model;
}

class UndoOfColouringTest : public kexTest::KernelExFixture<TestKernelEx>
{
protected:
    UndoOfColouringTest() : KernelExFixture(16) {}

    void ShowColoured(int groups)
    {
        m_kernel->Show({MakeColouredModel(groups)});
        m_kernel->SetUndoBufferSize(1u << 30);
        m_kernel->ClearUndo();
    }
    LcOaPartition *Partition() const { return const_cast<LcOaPartition *>(m_kernel->GetPartition()); }
    const LcOaPathLink *Root() const { return Partition()->GetRootLink(); }
    LcOpSelection All() const
    {
        LcOpSelection all;
        all.AddPath(Root());
        return all;
    }
    std::vector<LcOaFragment *> Fragments() const
    {
        LcOpSelection all = All();
        std::vector<LcOaFragment *> out;
        for (LcOpSelectFragIt it(&all); it.IsValid(); it.Next())
            out.push_back(const_cast<LcOaFragment *>(it.Current()));
        return out;
    }
    // Each fragment's diffuse and ambient colour, in the order of the items.
    std::vector<float> Colours() const
    {
        std::vector<float> out;
        for (const LcOaFragment *f : Fragments()) {
            const ZuglAppearance *a = f->Appearance();
            const ZuglMaterial *m = a ? a->GetMaterial() : nullptr;
            if (!m) {
                out.push_back(-1.0f);
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                out.push_back(m->GetDiffuse()[i]);
                out.push_back(m->GetAmbient()[i]);
            }
        }
        return out;
    }
    // The bytes of the newest redo step, inflated.
    std::vector<unsigned char> RedoBytes() const
    {
        LcOpUndoBlockList scratch;
        EXPECT_EQ(m_kernel->GetRedoList().ReadCompressed(m_kernel.get(), &scratch), 1);
        std::vector<unsigned char> out;
        if (scratch.IsEmpty())
            return out;
        LcOpUndoBlockSink sink(&scratch, scratch.GetTail(), scratch.GetHead());
        const unsigned char *block = nullptr;
        int size = 0;
        while (sink.ReadLock(&block, &size) && size > 0) {
            out.insert(out.end(), block, block + size);
            sink.ReadProcess(size);
        }
        return out;
    }
    LcOaExGroup *Group(int g) const
    {
        return static_cast<LcOaExGroup *>(static_cast<LcOaGroup *>(Root()->GetNode())->GetChild(g));
    }
};

std::uint64_t Fnv1a(const unsigned char *bytes, size_t size)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::uint64_t Fnv1a(const std::vector<float> &values)
{
    return Fnv1a(reinterpret_cast<const unsigned char *>(values.data()), values.size() * sizeof(float));
}

} // namespace

TEST_F(UndoOfColouringTest, UndoRedoUndoOfTwentyFiveThousandItemsRestoresEachAndWritesTheSameRedoStep)
{
    ShowColoured(250);
    ASSERT_EQ(Fragments().size(), 25000u);
    const std::vector<float> before = Colours();
    LcOpSelection all = All();
    m_kernel->OverrideColour(&all, ZuglVec3f(1, 0, 0));
    const std::vector<float> after = Colours();
    ASSERT_NE(after, before);

    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(Colours(), before) << "every item has its own colours back";
    const std::vector<unsigned char> redo = RedoBytes();
    // The redo step as the undo wrote it when each stored route was found by
    // the full path search.
    EXPECT_EQ(redo.size(), 3000016u);
    EXPECT_EQ(Fnv1a(redo.data(), redo.size()), 0x97858390a8bef67full);

    ASSERT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(Colours(), after);
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(Colours(), before);
    EXPECT_TRUE(RedoBytes() == redo) << "the second undo writes the same redo step";
}

TEST_F(UndoOfColouringTest, AnUndoAfterItemsMovedInTheirGroupsReplaysOntoTheItemsNamedNow)
{
    // The first box of group 0 leaves and a box joins group 1 at its front:
    // the stored routes of both groups now name other boxes, the last route
    // of group 0 names none.
    ShowColoured(4);
    LcOpSelection all = All();
    m_kernel->OverrideColour(&all, ZuglVec3f(0, 0, 1));
    ASSERT_EQ(Group(0)->RemoveChild(0), 1);
    auto *box = new shadowtest::BoxGeometry(-2.0, 2.0, 0.0);
    box->AddAttribute(shadowtest::Model::Material(0.5, 0.5, 0.5));
    ASSERT_EQ(Group(1)->InsertChild(0, box), 1);
    Partition()->Update();
    ASSERT_EQ(Fragments().size(), 400u);

    ASSERT_EQ(m_kernel->Undo(), 1);
    const std::vector<float> undone = Colours();
    // The colours as the undo left them when each stored route was found by
    // the full path search.
    EXPECT_EQ(undone.size(), 2400u);
    EXPECT_EQ(Fnv1a(undone), 0x2594737c3b8cf8e3ull);
}

namespace
{

// What one edit of the model does before the stored routes are read again.
struct RouteCase
{
    const char *name;
    void (*edit)(LcOaGroup *root);
    // Routes taken by their stored indices, and routes the full search read.
    int taken;
    int searched;
};

void NoEdit(LcOaGroup *) {}
void RemoveFirstOfGroup0(LcOaGroup *root)
{
    static_cast<LcOaGroup *>(root->GetChild(0))->RemoveChild(0);
}
void AppendToGroup1(LcOaGroup *root)
{
    auto *box = new shadowtest::BoxGeometry(400.0, 2.0, 0.0);
    static_cast<LcOaGroup *>(root->GetChild(1))->AddChild(box);
}
void RemoveLastGroup(LcOaGroup *root)
{
    root->RemoveChild(root->GetNumChildren() - 1);
}
void BoxInPlaceOfGroup0(LcOaGroup *root)
{
    root->RemoveChild(0);
    root->InsertChild(0, new shadowtest::BoxGeometry(0.0, -4.0, 0.0));
}
void EmptyGroup1(LcOaGroup *root)
{
    auto *group = static_cast<LcOaGroup *>(root->GetChild(1));
    while (group->GetNumChildren() > 0)
        group->RemoveChild(0);
}

const RouteCase kRouteCases[] = {
    {"Unchanged", NoEdit, 300, 0},
    {"FirstOfGroup0Removed", RemoveFirstOfGroup0, 299, 1},
    {"BoxAppendedToGroup1", AppendToGroup1, 300, 0},
    {"LastGroupRemoved", RemoveLastGroup, 200, 100},
    {"BoxInPlaceOfGroup0", BoxInPlaceOfGroup0, 200, 100},
    {"Group1Emptied", EmptyGroup1, 200, 100},
};

class StoredRouteTest : public UndoOfColouringTest, public ::testing::WithParamInterface<RouteCase>
{};

} // namespace

TEST_P(StoredRouteTest, ReadByTheirIndicesTheyGiveWhatTheFullSearchGives)
{
    const RouteCase &c = GetParam();
    ShowColoured(3);
    // Each fragment's stored route, as the undo step writes it.
    std::vector<LcOaFragment *> fragments = Fragments();
    ASSERT_EQ(fragments.size(), 300u);
    std::vector<std::unique_ptr<LcUStreamBlockBuffer>> stored;
    for (LcOaFragment *fragment : fragments) {
        stored.push_back(std::make_unique<LcUStreamBlockBuffer>());
        LcUWriteStream writer(stored.back().get());
        ASSERT_TRUE(writer.Begin(0, 0));
        LcOpElementWriteContext context(&writer, LcOpElementRWContext::eACTION_UNDO, m_kernel.get(),
                                        Partition(), nullptr);
        context.WriteFragImplicit(fragment);
        ASSERT_TRUE(writer.End());
    }
    c.edit(static_cast<LcOaGroup *>(Root()->GetNode()));
    Partition()->Update();
    int taken = 0;
    int searched = 0;
    int found = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        LcUReadStream full(stored[i].get());
        ASSERT_TRUE(full.Begin(0, 0));
        LcOpElementReadContext context(&full, LcOpElementRWContext::eACTION_UNDO, m_kernel.get(), Partition(),
                                       nullptr);
        LcOaFragment *expected = context.ReadFragImplicit();
        EXPECT_FALSE(full.IsError()) << i;
        full.End(0);
        found += expected != nullptr;

        LcUReadStream quick(stored[i].get());
        ASSERT_TRUE(quick.Begin(0, 0));
        LcOaTempPath route;
        if (LcOpUndoRoute::ReadIndexRoute(&quick, Partition(), &route)) {
            ++taken;
            EXPECT_EQ(LcOpUndoRoute::FragmentAt(&quick, route), expected) << i;
            EXPECT_FALSE(quick.IsError()) << i;
        } else {
            ++searched;
        }
        quick.End(0);
    }
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(searched, c.searched);
    EXPECT_EQ(found, 300) << "the full search finds an item for every route";
}

INSTANTIATE_TEST_SUITE_P(Edits, StoredRouteTest, ::testing::ValuesIn(kRouteCases),
                         [](const ::testing::TestParamInfo<RouteCase> &info) { return info.param.name; });

TEST_F(UndoOfColouringTest, PathsOfOtherFormsOrCutShortAreLeftToTheFullSearch)
{
    ShowColoured(1);
    const LcOaFragment *fragment = Fragments().front();
    LcOaTempPath path(fragment->GetFragPath());
    ASSERT_EQ(path.Size(), 3);
    struct Case
    {
        const char *name;
        // Path flags written by the path itself; -1 writes raw words.
        int flags;
        std::vector<int> raw;
        int taken;
    };
    const Case cases[] = {
        {"child indices", LcOaBasePath::ImplicitChildIndex, {}, 1},
        {"with a path box", LcOaBasePath::ImplicitChildIndex | LcOaBasePath::ImplicitPathBox, {}, 0},
        {"with user names", LcOaBasePath::ImplicitChildIndex | LcOaBasePath::ImplicitUserName, {}, 0},
        {"without indices", 0, {}, 0},
        {"the root alone", -1, {1}, 0},
        {"no path", -1, {-1}, 0},
        {"too long", -1, {LcOaBasePath::kMaxStoredNodes + 1, LcOaBasePath::ImplicitChildIndex}, 0},
        {"an index past the children", -1, {3, LcOaBasePath::ImplicitChildIndex, 0, 100}, 0},
        {"a negative index", -1, {3, LcOaBasePath::ImplicitChildIndex, -1, 0}, 0},
        {"a box taken for a group", -1, {4, LcOaBasePath::ImplicitChildIndex, 0, 0, 0}, 0},
        {"cut short", -1, {3, LcOaBasePath::ImplicitChildIndex}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcUStreamBlockBuffer buffer;
        LcUWriteStream writer(&buffer);
        ASSERT_TRUE(writer.Begin(0, 0));
        if (c.flags >= 0) {
            path.WriteContentsImplicit(&writer, (unsigned)c.flags);
        } else {
            writer.WriteInt32(c.raw[0]);
            if (c.raw.size() > 1)
                writer.WriteBitfield((unsigned)c.raw[1]);
            for (size_t i = 2; i < c.raw.size(); ++i)
                writer.WriteInt32(c.raw[i]);
        }
        // The fragment's position in its geometry link, where the data goes on.
        if (std::string(c.name) != "cut short")
            writer.WriteInt32(0);
        ASSERT_TRUE(writer.End());
        LcUReadStream reader(&buffer);
        ASSERT_TRUE(reader.Begin(0, 0));
        LcOaTempPath route;
        EXPECT_EQ(LcOpUndoRoute::ReadIndexRoute(&reader, Partition(), &route), c.taken);
        if (c.taken) {
            EXPECT_EQ(route.Size(), 3);
            EXPECT_EQ(LcOpUndoRoute::FragmentAt(&reader, route), fragment);
        }
        reader.End(0);
        // The same answers for a stored route read with its fragment, a
        // target left from an earlier read notwithstanding.
        LcUReadStream again(&buffer);
        ASSERT_TRUE(again.Begin(0, 0));
        LcOpUndoRoute::Stored stored;
        stored.m_target = Fragments().back();
        EXPECT_EQ(LcOpUndoRoute::ReadFragRoute(&again, Partition(), &stored), c.taken);
        EXPECT_EQ(stored.m_target, c.taken ? fragment : nullptr);
        EXPECT_EQ(stored.m_link, c.taken ? fragment->GetFragPath() : nullptr);
        again.End(0);
    }
}

namespace
{

// What one change of the model does between the reading of a stored route
// and the writing of the same fragment's route again.
struct CopyCase
{
    const char *name;
    // Applied before the routes are stored: the model the routes are read in.
    void (*shape)(LcOaGroup *root);
    // Applied after the routes were read, before they are written again.
    void (*edit)(LcOaGroup *root);
    // Routes written from the stored indices, and routes left to the search.
    int copied;
    int refused;
    // Routes the reading found to be their link's own with first places only.
    int linked;
};

// Group 1 holds its first box a second time, at its end.
void Group1HoldsItsFirstBoxTwice(LcOaGroup *root)
{
    auto *group = static_cast<LcOaGroup *>(root->GetChild(1));
    group->AddChild(group->GetChild(0));
}
void Group0Reversed(LcOaGroup *root)
{
    auto *group = static_cast<LcOaGroup *>(root->GetChild(0));
    std::vector<LcOaNode *> children(group->GetChildren().rbegin(), group->GetChildren().rend());
    for (LcOaNode *child : children)
        child->Ref();
    group->RemoveAllChildren();
    for (LcOaNode *child : children) {
        group->AddChild(child);
        child->Unref();
    }
}
void BoxAtTheFrontOfGroup2(LcOaGroup *root)
{
    static_cast<LcOaGroup *>(root->GetChild(2))->InsertChild(0, new shadowtest::BoxGeometry(0.0, -6.0, 0.0));
}

const CopyCase kCopyCases[] = {
    {"Unchanged", NoEdit, NoEdit, 300, 0, 300},
    // The second place of the box held twice is no first place: the search
    // writes the first, and so must the copy.
    // Group 1 holds a child twice: its 101 routes are checked when written.
    {"ChildHeldTwice", Group1HoldsItsFirstBoxTwice, NoEdit, 300, 1, 200},
    // Changed after the reading: what it found is checked again.
    {"ChildHeldTwiceAfterTheRead", NoEdit, Group1HoldsItsFirstBoxTwice, 300, 0, 300},
    {"GroupReversedAfterTheRead", NoEdit, Group0Reversed, 200, 100, 300},
    {"BoxInsertedAfterTheRead", NoEdit, BoxAtTheFrontOfGroup2, 200, 100, 300},
};

class StoredRouteCopyTest : public UndoOfColouringTest, public ::testing::WithParamInterface<CopyCase>
{};

// A fragment's route as the element write context writes it.
std::vector<unsigned char> WrittenRoute(const std::function<void(LcUWriteStream *)> &write)
{
    LcUStreamBlockBuffer buffer;
    LcUWriteStream writer(&buffer);
    EXPECT_TRUE(writer.Begin(0, 0));
    write(&writer);
    EXPECT_TRUE(writer.End());
    std::vector<unsigned char> out;
    LcUReadStream reader(&buffer);
    EXPECT_TRUE(reader.Begin(0, 0));
    for (unsigned char byte = reader.ReadNat8(); !reader.IsError(); byte = reader.ReadNat8())
        out.push_back(byte);
    reader.End(0);
    return out;
}

} // namespace

TEST_P(StoredRouteCopyTest, CopiedRoutesAreTheBytesTheSearchWritesAndTheRestAreLeftToIt)
{
    const CopyCase &c = GetParam();
    ShowColoured(3);
    auto *root = static_cast<LcOaGroup *>(Root()->GetNode());
    c.shape(root);
    Partition()->Update();
    // Every fragment's route as its stored indices would hold it, and for the
    // box held twice also the route through its second place.
    std::vector<std::vector<int>> routes;
    for (int g = 0; g < root->GetNumChildren(); ++g) {
        auto *group = static_cast<LcOaGroup *>(root->GetChild(g));
        for (int b = 0; b < group->GetNumChildren(); ++b)
            routes.push_back({3, LcOaBasePath::ImplicitChildIndex, g, b, 0});
    }
    ASSERT_EQ(routes.size(), c.shape == NoEdit ? 300u : 301u);
    std::vector<LcOpUndoRoute::Stored> stored(routes.size());
    int linked = 0;
    for (size_t i = 0; i < routes.size(); ++i) {
        LcUStreamBlockBuffer buffer;
        LcUWriteStream writer(&buffer);
        ASSERT_TRUE(writer.Begin(0, 0));
        writer.WriteInt32(routes[i][0]);
        writer.WriteBitfield((unsigned)routes[i][1]);
        for (size_t k = 2; k < routes[i].size(); ++k)
            writer.WriteInt32(routes[i][k]);
        ASSERT_TRUE(writer.End());
        LcUReadStream reader(&buffer);
        ASSERT_TRUE(reader.Begin(0, 0));
        ASSERT_EQ(LcOpUndoRoute::ReadFragRoute(&reader, Partition(), &stored[i]), 1) << i;
        auto *fragment = static_cast<const LcOaFragment *>(stored[i].m_target);
        ASSERT_NE(fragment, nullptr) << i;
        linked += stored[i].m_link != nullptr;
        if (stored[i].m_link) {
            EXPECT_EQ(stored[i].m_link, fragment->GetFragPath()) << i;
        }
        reader.End(0);
    }
    EXPECT_EQ(linked, c.linked);
    c.edit(root);
    Partition()->Update();
    int copied = 0;
    int refused = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        // The fragment of the stored nodes as the model holds them now: the
        // edit may have made the links and fragments anew.
        const LcOaFragPath *link = stored[i].m_nodes.FindFragPath();
        ASSERT_NE(link, nullptr) << i;
        auto *fragment = static_cast<LcOaFragment *>(link->GetFragment(0));
        int written = -1;
        const std::vector<unsigned char> copy = WrittenRoute([&](LcUWriteStream *writer) {
            written = LcOpUndoRoute::WriteFragRoute(writer, fragment, stored[i]);
        });
        const std::vector<unsigned char> searched = WrittenRoute([&](LcUWriteStream *writer) {
            LcOpElementWriteContext context(writer, LcOpElementRWContext::eACTION_UNDO, m_kernel.get(),
                                            Partition(), nullptr);
            context.WriteFragImplicit(fragment);
        });
        if (written == 1) {
            ++copied;
            EXPECT_EQ(copy, searched) << i;
        } else {
            ++refused;
            EXPECT_EQ(written, 0) << i;
            EXPECT_TRUE(copy.empty()) << "a route refused writes nothing: " << i;
        }
    }
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(Edits, StoredRouteCopyTest, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase> &info) { return info.param.name; });

// A route names each child by the first place it stands in its group, so
// the records of the fragment at the second place of a child held twice land
// on the fragment at its first place: that fragment is restored, the other
// keeps the edit's colours. Every other item gets its own colours back, and
// the undo writes the redo step the full path search writes.
TEST_F(UndoOfColouringTest, UndoRedoUndoWithAGroupHoldingAChildTwiceWritesTheSearchedRedoStep)
{
    ShowColoured(3);
    Group1HoldsItsFirstBoxTwice(static_cast<LcOaGroup *>(Root()->GetNode()));
    Partition()->Update();
    const std::vector<LcOaFragment *> fragments = Fragments();
    ASSERT_EQ(fragments.size(), 301u);
    const LcOaNode *twice = Group(1)->GetChild(0);
    const std::vector<float> before = Colours();
    ASSERT_EQ(before.size(), 6u * fragments.size());
    // The colours of every fragment but those of the box held twice.
    auto others = [&](const std::vector<float> &colours) {
        std::vector<float> out;
        for (size_t i = 0; i < fragments.size(); ++i)
            if (fragments[i]->GetFragPath()->GetNode() != twice)
                out.insert(out.end(), colours.begin() + 6 * (std::ptrdiff_t)i,
                           colours.begin() + 6 * (std::ptrdiff_t)(i + 1));
        return out;
    };
    ASSERT_EQ(others(before).size(), 6u * 299u);
    LcOpSelection all = All();
    m_kernel->OverrideColour(&all, ZuglVec3f(0, 1, 0));
    const std::vector<float> after = Colours();
    ASSERT_NE(after, before);

    ASSERT_EQ(m_kernel->Undo(), 1);
    const std::vector<float> undone = Colours();
    EXPECT_EQ(others(undone), others(before)) << "every other item has its own colours back";
    // The colours, and the redo step, as the undo left and wrote them when
    // each stored route was found by the full path search.
    EXPECT_EQ(Fnv1a(undone), 0x6b3168394a848e33ull);
    const std::vector<unsigned char> redo = RedoBytes();
    EXPECT_EQ(redo.size(), 36136u);
    EXPECT_EQ(Fnv1a(redo.data(), redo.size()), 0x0b6bd33257790ba1ull);

    ASSERT_EQ(m_kernel->Redo(), 1);
    EXPECT_EQ(others(Colours()), others(after));
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(Colours(), undone);
    EXPECT_TRUE(RedoBytes() == redo) << "the second undo writes the same redo step";
}
