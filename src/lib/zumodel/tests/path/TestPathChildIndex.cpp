// The child index a stored path gives each node stays the first place the
// node has among its parent's children after every kind of change to a wide
// group (one answered from an index of its children): the bytes written for
// a path through the changed group equal those written through a new group
// holding the same children in the same order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TkPathStreams.h"
#include "path/LcOaBasePath.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"

namespace
{

// A document version of today's layout.
constexpr int kVersion = 72;

std::vector<unsigned char> PathBytes(LcOaGroup *parent, LcOaNode *child)
{
    LcOaTempPath path;
    path.Push(parent);
    path.Push(child);
    return TkWriteDocument(kVersion, [&](LcUWriteStream *stream) {
        path.WriteContentsImplicit(stream, LcOaBasePath::ImplicitChildIndex);
    });
}

// A new group with the same children in the same order.
LcOaGroup *Copy(const LcOaGroup *group)
{
    auto *copy = new LcOaGroup;
    for (LcOaNode *child : group->GetChildren())
        copy->AddChild(child);
    copy->Ref();
    return copy;
}

} // namespace

TEST(PathChildIndex, WideGroupsGiveTheFirstPlaceAfterEveryChange)
{
    auto *group = new LcOaGroup;
    group->Ref();
    std::vector<LcOaNode *> nodes;
    for (int i = 0; i < 40; ++i) {
        // The test holds each node, so that one a change drops lives on.
        nodes.push_back(new LcOaGroup);
        nodes.back()->Ref();
        group->AddChild(nodes.back());
    }
    // Node 7 is held a second time near the end.
    group->AddChild(nodes[7]);
    auto *extra = new LcOaGroup;
    extra->Ref();

    const struct
    {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        {"none", [] {}},
        {"insert at the front", [&] { group->InsertChild(0, extra); }},
        {"remove near the front", [&] { group->RemoveChild(3); }},
        {"replace with a later child", [&] { group->ReplaceChild(1, nodes[30]); }},
        {"add a second copy at the end", [&] { group->AddChild(nodes[20]); }},
        {"remove the first copy of a pair", [&] { group->RemoveChild(group->FindChild(nodes[7])); }},
    };
    const int probes[] = {0, 1, 7, 20, 30, 39};
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        LcOaGroup *fresh = Copy(group);
        for (int p : probes) {
            SCOPED_TRACE(p);
            EXPECT_EQ(PathBytes(group, nodes[(size_t)p]), PathBytes(fresh, nodes[(size_t)p]));
        }
        EXPECT_EQ(PathBytes(group, extra), PathBytes(fresh, extra));
        fresh->Unref();
    }
    // A node that is no child is written with no place, the same both ways.
    auto *stranger = new LcOaGroup;
    stranger->Ref();
    LcOaGroup *fresh = Copy(group);
    EXPECT_EQ(PathBytes(group, stranger), PathBytes(fresh, stranger));
    fresh->Unref();
    stranger->Unref();
    extra->Unref();
    group->Unref();
    for (LcOaNode *node : nodes)
        node->Unref();
}
