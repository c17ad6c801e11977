// The primitive-flags element: the nearest entry up a fragment's path
// decides its shadows, entries changed through the kernel undo and redo
// (also while undo is off), and its documents and cut records.
#include "MaterialTestModel.h"
#include "ModuleElementsTestRun.h"
#include "texture/TextureTestScene.h"

#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using Action = LcOpElementRWContext::Action;
using texturetest::BoxCorners;
using texturetest::Identity;

std::string Hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// The kit flags of every fragment of node, as hex words.
std::string Flags(const LcOwPrimitiveFlagsElement *element, LcOaNode *node)
{
    if (!element)
        return "(none)";
    std::string text;
    for (LcOaNode::ImplicitFragPathIt it(node->GetFirstInstance()); it.IsValid(); ++it)
        for (int i = 0; i < it.Current()->GetNumFragments(); ++i)
            text += (text.empty() ? "" : ",") +
                    Hex(element->GetFragmentKIVOFlags(
                        static_cast<const LcOaFragment *>(it.Current()->GetFragment(i))));
    return text;
}

// A group holding two boxes, and a third box beside the group, under a
// kernel's root partition.
class ShadowScene
{
public:
    ShadowScene()
        : m_inside(m_scene.Add(BoxCorners(LcLPos3f(0, 0, 0), LcLVec3f(1, 1, 1), Identity()))),
          m_other(m_scene.Add(BoxCorners(LcLPos3f(4, 0, 0), LcLVec3f(1, 1, 1), Identity()))),
          m_corners(BoxCorners(LcLPos3f(8, 0, 0), LcLVec3f(1, 1, 1), Identity())),
          m_beside(new texturetest::MeshNode(&m_corners))
    {
        m_scene.m_partition->AddChild(m_beside);
        m_ok = m_scene.Update() == 1;
        m_kernel.SetRootPartition(m_scene.m_partition);
    }

    std::string Show() const
    {
        const LcOwPrimitiveFlagsElement *element = LcOwPrimitiveFlagsElement::Get(&m_kernel);
        return "inside " + Flags(element, m_inside) + " other " + Flags(element, m_other) + " beside " +
               Flags(element, m_beside);
    }

    texturetest::Scene m_scene;
    LcOaNode *m_inside, *m_other;
    std::vector<LcLPos3f> m_corners;
    LcOaNode *m_beside;
    LcOpKernel m_kernel;
    bool m_ok = false;
};

} // namespace

// The group's entry switches its fragments' shadows off; a child's entry
// whose bit is clear (other bits set) switches them on again below it;
// removing the child's entry lets the group's decide; each change undoes.
TEST(LcOwPrimitiveFlagsElementTest, TheNearestEntryUpThePathDecidesTheShadows)
{
    const std::string answer = RunWithElements([] {
        ShadowScene s;
        if (!s.m_ok)
            return std::string("no scene");
        const LcOaPathLink *group = s.m_scene.m_group->GetFirstInstance();
        const LcOaPathLink *inside = s.m_inside->GetFirstInstance();
        std::string text = s.Show();
        const int group_set = LcOwPrimitiveFlagsElement::SetPathFlags(&s.m_kernel, group, 1);
        const int inside_set = LcOwPrimitiveFlagsElement::SetPathFlags(&s.m_kernel, inside, 0x6);
        text += "; set " + std::to_string(group_set) + std::to_string(inside_set) + " " + s.Show();
        unsigned flags = 0;
        const int found = LcOwPrimitiveFlagsElement::Get(&s.m_kernel)->GetPathFlags(inside, &flags);
        text += "; entry " + std::to_string(found) + " " + Hex(flags);
        const int removed = LcOwPrimitiveFlagsElement::RemovePathFlags(&s.m_kernel, inside);
        text += "; removed " + std::to_string(removed) + " " + s.Show();
        s.m_kernel.Undo();
        text += "; undo " + s.Show();
        s.m_kernel.Redo();
        text += "; redo " + s.Show();
        return text;
    });
    EXPECT_EQ(answer, "inside (none) other (none) beside (none); set 11 inside 0 other 4000 beside 0; "
                      "entry 1 6; removed 1 inside 4000 other 4000 beside 0; "
                      "undo inside 0 other 4000 beside 0; redo inside 4000 other 4000 beside 0");
}

// While the kernel's undo is off (a load, a change made for the user) an
// entry change still reaches the element, though no step records it.
TEST(LcOwPrimitiveFlagsElementTest, AnEntryChangedWhileUndoIsOffIsStillApplied)
{
    const std::string answer = RunWithElements([] {
        ShadowScene s;
        if (!s.m_ok)
            return std::string("no scene");
        const LcOaPathLink *group = s.m_scene.m_group->GetFirstInstance();
        LcOwPrimitiveFlagsElement::SetPathFlags(&s.m_kernel, s.m_beside->GetFirstInstance(), 1);
        s.m_kernel.ClearUndo();
        s.m_kernel.SetOverrideUndoNone(1);
        const int set = LcOwPrimitiveFlagsElement::SetPathFlags(&s.m_kernel, group, 1);
        s.m_kernel.SetOverrideUndoNone(0);
        LcUWideStringBuffer step;
        return std::to_string(set) + " " + s.Show() + " step " +
               std::to_string(s.m_kernel.GetNextUndo(&step));
    });
    EXPECT_EQ(answer, "1 inside 4000 other 4000 beside 4000 step 0");
}

// Each kind of document, and the older form of version 33 with its path
// map, reads back every entry's flag word; cut records fail.
TEST(LcOwPrimitiveFlagsElementTest, DocumentsReadBackEveryFlagWordAndCutOnesFail)
{
    const std::string answer = RunWithElements([] {
        MaterialTestModel model;
        LcOwPrimitiveFlagsElement written;
        const unsigned words[] = {1, 0x80000001u, 0};
        const LcOaExGroup *groups[] = {model.m_a, model.m_b, model.m_c};
        for (int i = 0; i < 3; ++i)
            written.EditDict().Enter(model.Link(groups[i]),
                                     reinterpret_cast<void *>(std::uintptr_t{words[i]}));
        auto show = [&](const LcOwPrimitiveFlagsElement &element) {
            std::string text;
            for (const LcOaExGroup *group : groups) {
                unsigned flags = 0;
                text += element.GetPathFlags(model.Link(group), &flags) ? Hex(flags) + " " : "- ";
            }
            return text;
        };
        std::string text;
        for (int version : {33, 34, 72})
            for (Action action : {LcOpElementRWContext::eACTION_TKD, LcOpElementRWContext::eACTION_TKF}) {
                const std::string bytes = model.Write(version, action, [&](LcOpElementWriteContext *context) {
                    written.WriteContents(context, nullptr);
                });
                LcOwPrimitiveFlagsElement read;
                const int error = model.Read(bytes, action, [&](LcOpElementReadContext *context) {
                    read.ReadContents(context, nullptr);
                });
                text += std::to_string(version) + "/" + std::to_string(action) + ":" + std::to_string(error) +
                        " " + show(read) + "; ";
            }
        const std::string bytes =
            model.Write(72, LcOpElementRWContext::eACTION_COPY,
                        [&](LcOpElementWriteContext *c) { written.WriteContents(c, nullptr); });
        const size_t head =
            model.Write(72, LcOpElementRWContext::eACTION_COPY, [](LcOpElementWriteContext *) {}).size();
        for (size_t cut = head; cut + 8 < bytes.size(); ++cut) {
            LcOwPrimitiveFlagsElement read;
            const int error = model.Read(bytes.substr(0, cut), LcOpElementRWContext::eACTION_COPY,
                                         [&](LcOpElementReadContext *c) { read.ReadContents(c, nullptr); });
            if (error != LcUStream::eEND_OF_DATA && error != LcUStream::eMALFORMED_DATA)
                text += "cut " + std::to_string(cut) + ": " + std::to_string(error) + "; ";
        }
        return text;
    });
    EXPECT_EQ(answer,
              "33/4:0 1 80000001 0 ; 33/5:0 1 80000001 0 ; 34/4:0 1 80000001 0 ; 34/5:0 1 80000001 0 ; "
              "72/4:0 1 80000001 0 ; 72/5:0 1 80000001 0 ; ");
}
