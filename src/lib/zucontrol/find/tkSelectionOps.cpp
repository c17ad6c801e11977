#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "find/tkOpSelection.h"
#include "path/LcOaPathLink.h"

namespace
{
using LinkSet = std::unordered_set<const LcOaPathLink *>;

LinkSet Links(const LcOpSelection &s)
{
    LinkSet set;
    set.reserve(static_cast<std::size_t>(s.GetNumPaths()));
    for (int i = 0; i < s.GetNumPaths(); ++i)
        set.insert(s.GetPath(i));
    return set;
}

// The link or one of its ancestors is in the set.
bool Covered(const LinkSet &set, const LcOaPathLink *link)
{
    for (; link; link = link->GetParent())
        if (set.count(link))
            return true;
    return false;
}

// A selection of the links, in order.
void Replace(LcOpSelection *s, const std::vector<const LcOaPathLink *> &links)
{
    LcOpSelection out;
    for (const LcOaPathLink *l : links)
        out.AddPathKnownUnique(l);
    s->Swap(out);
}
} // namespace

namespace tkSelectionOps
{

void IntersectSelection(LcOpSelection *s, const LcOpSelection &a)
{
    if (&a == s || s->IsNoneSelected())
        return;
    LinkSet other = Links(a);
    std::vector<const LcOaPathLink *> kept;
    for (int i = 0; i < s->GetNumPaths(); ++i)
        if (other.count(s->GetPath(i)))
            kept.push_back(s->GetPath(i));
    Replace(s, kept);
}

void SubtractSelection(LcOpSelection *s, const LcOpSelection &a)
{
    if (&a == s) {
        s->SelectNone();
        return;
    }
    LinkSet other = Links(a);
    std::vector<const LcOaPathLink *> kept;
    for (int i = 0; i < s->GetNumPaths(); ++i)
        if (!other.count(s->GetPath(i)))
            kept.push_back(s->GetPath(i));
    if (static_cast<int>(kept.size()) != s->GetNumPaths())
        Replace(s, kept);
}

void IntersectContents(LcOpSelection *s, const LcOpSelection &a)
{
    if (&a == s || s->IsNoneSelected())
        return;
    if (a.IsNoneSelected()) {
        s->SelectNone();
        return;
    }
    LinkSet mine = Links(*s), other = Links(a), taken;
    std::vector<const LcOaPathLink *> result;
    for (int i = 0; i < s->GetNumPaths(); ++i)
        if (Covered(other, s->GetPath(i)) && taken.insert(s->GetPath(i)).second)
            result.push_back(s->GetPath(i));
    for (int i = 0; i < a.GetNumPaths(); ++i)
        if (Covered(mine, a.GetPath(i)) && taken.insert(a.GetPath(i)).second)
            result.push_back(a.GetPath(i));
    Replace(s, result);
}

void SubtractContents(LcOpSelection *s, const LcOpSelection &a)
{
    if (s->IsNoneSelected() || a.IsNoneSelected())
        return;
    if (&a == s) {
        s->SelectNone();
        return;
    }
    // The first cut (in the argument's order) at or above each link.
    std::unordered_map<const LcOaPathLink *, int> cutAt;
    for (int i = 0; i < a.GetNumPaths(); ++i)
        cutAt.emplace(a.GetPath(i), i);
    const int kNever = a.GetNumPaths();
    auto firstCut = [&](const LcOaPathLink *link) {
        int first = kNever;
        for (; link; link = link->GetParent()) {
            auto it = cutAt.find(link);
            if (it != cutAt.end() && it->second < first)
                first = it->second;
        }
        return first;
    };
    // A stored path goes with the first cut it lies in; a cut strictly
    // inside a stored path that is still there when the cut comes splits it.
    std::unordered_map<const LcOaPathLink *, int> goneAt;
    std::vector<const LcOaPathLink *> kept;
    for (int i = 0; i < s->GetNumPaths(); ++i) {
        int at = firstCut(s->GetPath(i));
        goneAt.emplace(s->GetPath(i), at);
        if (at == kNever)
            kept.push_back(s->GetPath(i));
    }
    std::vector<const LcOaPathLink *> cutting;
    for (int i = 0; i < a.GetNumPaths(); ++i) {
        const LcOaPathLink *cut = a.GetPath(i);
        for (const LcOaPathLink *up = cut->GetParent(); up; up = up->GetParent()) {
            auto it = goneAt.find(up);
            if (it != goneAt.end() && it->second > i) {
                cutting.push_back(cut);
                break;
            }
        }
    }
    Replace(s, kept);
    if (cutting.empty())
        return;
    s->MakeDisjoint();

    // The split: the stored path holding a cut gives way to the children
    // off the way down to the cut, the first in its place, the others
    // appended. Stored paths are disjoint, so one holds each cut.
    std::vector<const LcOaPathLink *> slots;
    std::unordered_map<const LcOaPathLink *, std::size_t> slotOf;
    for (int i = 0; i < s->GetNumPaths(); ++i) {
        slotOf[s->GetPath(i)] = slots.size();
        slots.push_back(s->GetPath(i));
    }
    for (const LcOaPathLink *cut : cutting) {
        std::vector<const LcOaPathLink *> way;
        const LcOaPathLink *top = nullptr;
        std::size_t at = 0;
        for (const LcOaPathLink *up = cut; up; up = up->GetParent()) {
            way.push_back(up);
            auto it = slotOf.find(up);
            if (it != slotOf.end()) {
                top = up;
                at = it->second;
                break;
            }
        }
        if (!top)
            continue;
        slotOf.erase(top);
        slots[at] = nullptr;
        // way runs from the cut up to top.
        bool added = false;
        for (std::size_t k = way.size() - 1; k > 0; --k) {
            const LcOaPathLink *onWay = way[k - 1];
            for (const LcOaPathLink *child = way[k]->GetFirstChild(); child;
                 child = child->GetNextSibling()) {
                if (child == onWay)
                    continue;
                if (!added) {
                    slots[at] = child;
                    slotOf[child] = at;
                    added = true;
                } else {
                    slotOf[child] = slots.size();
                    slots.push_back(child);
                }
            }
        }
    }
    // A branch kept by one split may lie inside another cut (one that came
    // earlier, or one inside the branch of an earlier split): it goes too,
    // so nothing inside a subtracted path stays.
    std::vector<const LcOaPathLink *> result;
    for (const LcOaPathLink *l : slots)
        if (l && firstCut(l) == kNever)
            result.push_back(l);
    Replace(s, result);
}

bool IsSelectionSelected(const LcOpSelection &s, const LcOpSelection &a)
{
    LinkSet mine = Links(s);
    for (int i = 0; i < a.GetNumPaths(); ++i)
        if (!mine.count(a.GetPath(i)))
            return false;
    return true;
}

bool IsContained(const LcOpSelection &s, const LcOpSelection &a)
{
    LinkSet mine = Links(s);
    for (int i = 0; i < a.GetNumPaths(); ++i)
        if (!Covered(mine, a.GetPath(i)))
            return false;
    return true;
}

bool IsAnyContained(const LcOpSelection &s, const LcOpSelection &a)
{
    LinkSet mine = Links(s);
    for (int i = 0; i < a.GetNumPaths(); ++i)
        if (Covered(mine, a.GetPath(i)))
            return true;
    return false;
}

bool IsContentsIntersected(const LcOpSelection &s, const LcOpSelection &a)
{
    return IsAnyContained(s, a) || IsAnyContained(a, s);
}

} // namespace tkSelectionOps
