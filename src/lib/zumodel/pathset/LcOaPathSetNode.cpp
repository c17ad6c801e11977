/*
 * Links steps into a tree in which a parent owns its children and each child points back to its
 * parent. Deleting, copying and collapsing keep their own work lists, so a deep tree does not use
 * up the call stack.
 */
#include "pathset/LcOaPathSetNode.h"

#include <algorithm>

#include "path/LcOaBasePath.h"
#include "scene/LcOaGroup.h"

LcOaPathSetNode::~LcOaPathSetNode()
{
    DeleteChildren();
}

void LcOaPathSetNode::DeleteChildren()
{
    std::vector<LcOaPathSetNode *> work;
    work.swap(m_children);
    while (!work.empty()) {
        LcOaPathSetNode *step = work.back();
        work.pop_back();
        // The grandchildren are taken over before the step is deleted, so its destructor finds no
        // children and does not recurse.
        work.insert(work.end(), step->m_children.begin(), step->m_children.end());
        step->m_children.clear();
        delete step;
    }
}

int LcOaPathSetNode::FindChild(const LcOaPathSetNode *child) const
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    return found == m_children.end() ? -1 : (int)(found - m_children.begin());
}

int LcOaPathSetNode::FindChild(const LcOaNode *node) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->m_node == node)
            return (int)i;
    return -1;
}

void LcOaPathSetNode::MakePath(LcOaBasePath *path) const
{
    int length = 0;
    for (const LcOaPathSetNode *step = this; step; step = step->m_parent)
        ++length;
    path->Clear();
    path->Reserve(length);
    // Null entries make the slots first, because the climb meets the nodes from last to first: for
    // A/B/C, C goes to 2, B to 1 and A to 0.
    for (int i = 0; i < length; ++i)
        path->Push(nullptr);
    for (const LcOaPathSetNode *step = this; step; step = step->m_parent)
        path->SetNode(--length, step->m_node);
}

void LcOaPathSetNode::AddChild(LcOaPathSetNode *child)
{
    // Takes over the child without looking for a duplicate; callers that need one step per node
    // test with FindChild first.
    child->m_parent = this;
    m_children.push_back(child);
}

LcOaPathSetNode *LcOaPathSetNode::RemoveChild(int i)
{
    LcOaPathSetNode *child = m_children[(size_t)i];
    // The last child fills the gap, so removing 1 from children 0, 1, 2, 3 leaves 0, 3, 2. The
    // caller owns the returned step.
    m_children[(size_t)i] = m_children.back();
    m_children.pop_back();
    child->m_parent = nullptr;
    return child;
}

LcOaPathSetNode *LcOaPathSetNode::Copy() const
{
    LcOaPathSetNode *copy = new LcOaPathSetNode(m_node, nullptr);
    std::vector<std::pair<const LcOaPathSetNode *, LcOaPathSetNode *>> work{{this, copy}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        // Children are attached in stored order whichever subtree is finished first, so a walk of
        // the copy gives the same sequence.
        for (const LcOaPathSetNode *child : from->m_children) {
            LcOaPathSetNode *made = new LcOaPathSetNode(child->m_node, nullptr);
            to->AddChild(made);
            work.emplace_back(child, made);
        }
    }
    return copy;
}

void LcOaPathSetNode::Minimize(int recursive)
{
    // Whether a step may collapse at all: a group whose children all have a
    // step here.
    auto candidate = [](const LcOaPathSetNode *step) {
        return step->m_node && step->m_node->IsGroup() && !step->m_children.empty() &&
               (int)step->m_children.size() == static_cast<const LcOaGroup *>(step->m_node)->GetNumChildren();
    };
    // m_next is the child to test next, and m_ok stays set while all children before it are
    // leaves.
    struct Frame
    {
        LcOaPathSetNode *m_step;
        size_t m_next;
        int m_ok;
    };
    // If this step cannot collapse, nothing below it is touched, even with recursive set.
    if (!candidate(this))
        return;
    std::vector<Frame> frames{{this, 0, 1}};
    while (!frames.empty()) {
        Frame &frame = frames.back();
        LcOaPathSetNode *step = frame.m_step;
        if (frame.m_ok && frame.m_next < step->m_children.size()) {
            LcOaPathSetNode *child = step->m_children[frame.m_next];
            if (child->IsLeaf()) {
                ++frame.m_next;
            } else if (recursive && candidate(child)) {
                // The push may move the frames, so the reference frame must not be used after it.
                frames.push_back(Frame{child, 0, 1});
            } else {
                frame.m_ok = 0;
            }
            continue;
        }
        if (frame.m_ok)
            step->DeleteChildren();
        int leaf = step->IsLeaf();
        frames.pop_back();
        if (frames.empty())
            break;
        // A collapsed child now counts as a leaf and its parent moves on. With G holding X and
        // group H, and H holding Y and Z, all present, H collapses first and then G. A child that
        // stays open keeps its parent open.
        if (leaf)
            ++frames.back().m_next;
        else
            frames.back().m_ok = 0;
    }
}
