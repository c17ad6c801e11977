// The review operations of the extended kernel: overrides of the selected
// items, selection changes and zooming. Each change is made under the lock
// its review data needs, so that it is recorded, undone, saved and watched
// like any other edit.
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "driver/LcNvNavigator.h"
#include "fragment/LcOaFragment.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "kernelex/LcOpKernelEx.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaBasePath.h"
#include "path/LcOaPathLink.h"
#include "record/LcOpElementRecord.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "selection/LcOpSelectFragIt.h"
#include "selection/LcOpSelectPathIt.h"
#include "shadow/LcOpShadFragMaterialElement.h"
#include "shadow/LcOpShadFragTransformElement.h"
#include "shadow/LcOpShadOverridesElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "viewer/LcOaViewer.h"
#include "views/LcOpAnonView.h"
#include "views/LcOpView.h"

namespace
{

using LinkSet = std::unordered_set<const LcOaPathLink *>;

// Opens an edit block for the life of the object.
class EditBlock
{
public:
    // Pairs BeginEdit with EndEdit on every way out of the scope, early returns included. Copying
    // is deleted because a copy would call EndEdit a second time for one BeginEdit.
    explicit EditBlock(LcOpState *state) : m_state(state) { m_state->BeginEdit(nullptr); }
    ~EditBlock() { m_state->EndEdit(); }
    EditBlock(const EditBlock &) = delete;
    EditBlock &operator=(const EditBlock &) = delete;

private:
    // Not owned; the state has to outlive the block.
    LcOpState *m_state;
};

// A dictionary whose keys and values each hold one reference on a drawing
// node while it lives.
template <class T>
class NodeMap
{
public:
    NodeMap() = default;
    NodeMap(const NodeMap &) = delete;
    NodeMap &operator=(const NodeMap &) = delete;
    // Gives back the references that Add took. A key may be null, since a fragment without an
    // appearance is stored under null, but a value may not be.
    ~NodeMap()
    {
        for (auto &entry : m_map) {
            if (entry.first)
                const_cast<T *>(entry.first)->Unref();
            entry.second->Unref();
        }
    }
    // Null is a valid key here. A null result means that nothing has been stored under the key
    // yet, because stored values are not null.
    T *Find(const T *key) const
    {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }
    // Call this only after Find has failed for the key: emplace leaves an existing entry alone,
    // yet both references would already have been taken, and the destructor would give back just
    // one pair.
    void Add(T *key, T *value)
    {
        if (key)
            key->Ref();
        value->Ref();
        m_map.emplace(key, value);
    }

private:
    std::unordered_map<const T *, T *> m_map;
};

// The selection's paths and every ancestor of each.
LinkSet PathsWithAncestors(const LcOpSelection &selection)
{
    // The climb from a path stops at the first link already in the set, because that link's
    // ancestors went in with it. For paths M/A/B and M/A/C, the first adds B, A, M and whatever is
    // above; the second adds C and stops at A.
    LinkSet out;
    for (int i = 0; i < selection.GetNumPaths(); ++i)
        for (const LcOaPathLink *link = selection.GetPath(i); link && out.insert(link).second;
             link = link->GetParent()) {
        }
    return out;
}

// Only the selected links themselves. Callers compare this set with the one above to tell a
// selected item from one that merely has something selected below it.
LinkSet Paths(const LcOpSelection &selection)
{
    LinkSet out;
    for (int i = 0; i < selection.GetNumPaths(); ++i)
        out.insert(selection.GetPath(i));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Colour and transparency

void LcOpKernelEx::OverrideMaterial(const LcOpSelection *selection, const ZuglVec3f &colour,
                                    double transparency, int setColour)
{
    // Leaving before the edit block is opened means that an empty selection does not open an edit
    // at all.
    if (!selection || selection->IsNoneSelected())
        return;
    EditBlock edit(this);
    // Declared after the block so that the references go before it closes.
    NodeMap<ZuglAppearance> appearances;
    NodeMap<ZuglMaterial> materials;
    for (LcOpSelectFragIt it(selection); it.IsValid(); it.Next()) {
        auto *fragment = const_cast<LcOaFragment *>(it.Current());
        // The lock covers one fragment and is released at the end of each pass, also on continue.
        // A fragment that cannot be locked is skipped while the rest are still changed, so the
        // override can be partial.
        LcOpAutoLock lock(fragment, this, ePART_FRAG_MATERIAL);
        if (!lock.IsLocked())
            continue;
        ZuglAppearance *old = fragment->Appearance();
        // If three fragments share one appearance, the first makes the copy and the other two find
        // it here, so one new appearance serves all three.
        if (ZuglAppearance *made = appearances.Find(old)) {
            fragment->UpdateAppearance(made);
            continue;
        }
        // Fragments without an appearance all look up the null key, so they end up sharing one
        // default appearance made here.
        ZuglAppearance *copy = old ? old->Copy() : new ZuglAppearance;
        if (!copy)
            continue;
        ZuglMaterial *oldMaterial = old ? old->GetMaterial() : nullptr;
        // A material counts only if the appearance has its material part. Otherwise the null key
        // is used, and such appearances share one newly made material.
        if (old && !old->HasPart(ZuglAppearance::eMATERIAL))
            oldMaterial = nullptr;
        // Two different appearances that used the same material arrive here separately and find
        // the same replacement, so the material stays shared although the appearances differ.
        ZuglMaterial *material = materials.Find(oldMaterial);
        if (!material) {
            material = oldMaterial ? oldMaterial->Copy() : new ZuglMaterial;
            if (!material) {
                copy->Unref();
                continue;
            }
            // Only one property is changed and the other argument is ignored. A colour override
            // therefore keeps the transparency copied from the old material, and a transparency
            // override keeps its colours.
            if (setColour) {
                material->SetAmbient(colour);
                material->SetDiffuse(colour);
            } else {
                material->SetTransparency((float)transparency);
            }
            materials.Add(oldMaterial, material);
        }
        copy->SetMaterial(material);
        // Set for both kinds of override, so also when only the transparency changes.
        copy->SetNoVertexColor(1);
        // This must come before UpdateAppearance. The map's reference keeps the old appearance
        // alive once the last fragment lets go of it; otherwise its address could be reused by a
        // new appearance, which Find would then mistake for the old one.
        appearances.Add(old, copy);
        // The fragment takes its own reference and gives up the old one.
        fragment->UpdateAppearance(copy);
    }
}

void LcOpKernelEx::OverrideMaterialReset(const LcOpSelection *selection)
{
    LcUConstPtrVector<LcOaPathLink> paths;
    if (selection) {
        // A null selection and an empty one differ: null resets from the root link down, while a
        // selection that yields no paths ends the call without a reset.
        selection->MakeContainingSet(&paths);
    } else if (const LcOaPartition *root = GetPartition()) {
        if (root->GetRootLink())
            paths.PushBack(root->GetRootLink());
    }
    if (!paths.Empty())
        LcOpShadFragMaterialElement::Reset(this, paths);
}

// ---------------------------------------------------------------------------
// Hyperlinks

void LcOpKernelEx::OverrideHyperlinks(const LcOpSelection *selection, const LcOaURLDefVector &links)
{
    if (!selection || selection->IsNoneSelected())
        return;
    EditBlock edit(this);
    for (int i = 0; i < selection->GetNumPaths(); ++i)
        LcOpHyperlinksOverrideElement::SetHyperlinks(this, selection->GetPath(i), links);
}

int LcOpKernelEx::GetOverrideHyperlinks(const LcOaBasePath *path, LcOaURLDefVector &links)
{
    // Cleared first, so that every return of 0 leaves the caller with an empty list and not with
    // links from an earlier call.
    links.Clear();
    const LcOaPathLink *link = path ? path->FindLink() : nullptr;
    if (!link)
        return 0;
    const LcOaURLDefVector *override = LcOpHyperlinksOverrideElement::GetHyperlinks(this, link, 1);
    if (!override)
        return 0;
    links = *override;
    return 1;
}

void LcOpKernelEx::OverrideHyperlinksReset(const LcOpSelection *selection)
{
    // Null means every override and is handled by a single call. An empty selection, by contrast,
    // changes nothing.
    if (!selection) {
        LcOpHyperlinksOverrideElement::ResetAllHyperlinks(this);
        return;
    }
    if (selection->IsNoneSelected())
        return;
    EditBlock edit(this);
    for (int i = 0; i < selection->GetNumPaths(); ++i)
        LcOpHyperlinksOverrideElement::ResetHyperlinks(this, selection->GetPath(i));
}

// ---------------------------------------------------------------------------
// Hidden and required items

int LcOpKernelEx::IsSelectionFlag(const LcOpSelection *selection, int hide)
{
    // Without this test an empty selection would run through the loop below unchallenged and
    // answer 1.
    if (!selection || selection->IsNoneSelected())
        return 0;
    for (LcOpSelectPathIt it = selection->BeginTailSelected(); it.IsValid(); it.Next()) {
        // The first node that lacks the flag settles the answer, and a path without a node counts
        // as lacking it. A nonzero hide tests the hide flag, zero the flag behind "required".
        const LcOaNode *node = it.Current()->GetNode();
        if (!node || !(hide ? node->IsOverrideHide() : node->IsOverrideShow()))
            return 0;
    }
    return 1;
}

int LcOpKernelEx::IsSelectionHidden(const LcOpSelection *selection)
{
    return IsSelectionFlag(selection, 1);
}

int LcOpKernelEx::IsSelectionRequired(const LcOpSelection *selection)
{
    return IsSelectionFlag(selection, 0);
}

void LcOpKernelEx::SetSelectionFlag(const LcOpSelection *selection, int on, int hide)
{
    if (!selection || selection->IsNoneSelected())
        return;
    EditBlock edit(this);
    for (LcOpSelectPathIt it = selection->BeginTailSelected(); it.IsValid(); it.Next()) {
        // The flag is stored on the node and not on the path, so a node reached by several paths
        // changes for all of them.
        LcOaNode *node = it.Current()->GetNode();
        if (!node)
            continue;
        LcOpAutoLock lock(node, this, ePART_NODE_OVERRIDES);
        if (!lock.IsLocked())
            continue;
        if (hide)
            node->SetOverrideHide(on);
        else
            node->SetOverrideShow(on);
    }
}

void LcOpKernelEx::SetSelectionHidden(const LcOpSelection *selection, int on)
{
    SetSelectionFlag(selection, on, 1);
}

void LcOpKernelEx::SetSelectionRequired(const LcOpSelection *selection, int on)
{
    SetSelectionFlag(selection, on, 0);
}

void LcOpKernelEx::ResetAllFlags(int hide)
{
    LcOaPartition *root = EditRootPartition();
    if (!root)
        return;
    EditBlock edit(this);
    // A node shared by several groups is met once.
    std::unordered_set<const LcOaNode *> seen;
    // An explicit stack replaces recursion, so a deep model cannot exhaust the call stack. Null
    // children may be pushed; they are dropped when popped.
    std::vector<LcOaNode *> stack{root};
    while (!stack.empty()) {
        LcOaNode *node = stack.back();
        stack.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        // Only nodes that carry the flag are locked, so untouched parts of the model do not enter
        // the edit. The walk goes on below a flagged node, since its descendants may carry flags
        // of their own.
        if (hide ? node->IsOverrideHide() : node->IsOverrideShow()) {
            LcOpAutoLock lock(node, this, ePART_NODE_OVERRIDES);
            if (lock.IsLocked()) {
                if (hide)
                    node->SetOverrideHide(0);
                else
                    node->SetOverrideShow(0);
            }
        }
        if (!node->IsGroup())
            continue;
        // Children are pushed last to first so that they are popped first to last: with three
        // children the order is 2, 1, 0 in and 0, 1, 2 out.
        if (auto *group = dynamic_cast<LcOaGroup *>(node))
            for (int i = group->GetNumChildren() - 1; i >= 0; --i)
                stack.push_back(group->GetChild(i));
    }
}

void LcOpKernelEx::HiddenItemsResetAll()
{
    ResetAllFlags(1);
}

void LcOpKernelEx::RequiredItemsResetAll()
{
    ResetAllFlags(0);
}

int LcOpKernelEx::IsUnselectedHidden(const LcOpSelection *selection)
{
    const LcOaPartition *root = GetPartition();
    if (!root || !root->GetRootLink() || !selection || selection->IsNoneSelected())
        return 0;
    LinkSet selected = Paths(*selection);
    LinkSet withAncestors = PathsWithAncestors(*selection);
    int unselectedMet = 0;
    // Held in a std::function because the lambda has to call itself by name. Links for which
    // PathToFile is negative are not tested themselves; only their children are.
    std::function<int(const LcOaPathLink *)> satisfied = [&](const LcOaPathLink *link) -> int {
        if (PathToFile(link) >= 0) {
            // This has to precede the ancestor test, because the ancestor set also contains the
            // selected links. A selected subtree is accepted whole.
            if (selected.count(link))
                return 1;
            // Nothing in this subtree is selected, so the flag on its top link decides and nothing
            // below is looked at. With A selected among M's children A, B and C, M is walked
            // through, A passes, and both B and C must be hidden.
            if (!withAncestors.count(link)) {
                unselectedMet = 1;
                return link->GetNode() && link->GetNode()->IsOverrideHide();
            }
        }
        for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            if (!satisfied(child))
                return 0;
        return 1;
    };
    // The order of the operands matters: the walk on the left sets unselectedMet, which is read
    // only afterwards. If everything met was selected, it is still 0 and so is the answer.
    return satisfied(root->GetRootLink()) && unselectedMet;
}

// ---------------------------------------------------------------------------
// Transforms

void LcOpKernelEx::OverrideTransform(const LcOpSelection &selection, const LcLTransform3f &transform)
{
    LcUConstPtrVector<LcOaPathLink> paths;
    // The paths come from the containing set and not straight from the selection; each gets its
    // own override inside the one edit block.
    selection.MakeContainingSet(&paths);
    EditBlock edit(this);
    for (int i = 0; i < paths.Size(); ++i)
        LcOpShadFragTransformElement::Override(this, paths[i], transform);
}

void LcOpKernelEx::OverrideTransformReset(const LcOpSelection &selection)
{
    CalcPreciseFragmentTransformOverrideFlags();
    LcUConstPtrVector<LcOaPathLink> paths;
    selection.MakeContainingSet(&paths);
    if (!paths.Empty())
        LcOpShadFragTransformElement::Reset(this, paths);
}

void LcOpKernelEx::OverrideTransformResetAll()
{
    const LcOaPartition *root = GetPartition();
    if (!root || !root->GetRootLink())
        return;
    // A temporary selection holding only the root link sends the full reset through the same steps
    // as a partial one.
    LcOpSelection all;
    all.AddPath(root->GetRootLink());
    OverrideTransformReset(all);
}

// ---------------------------------------------------------------------------
// Selection

template <class F>
void LcOpKernelEx::EditCurrentSelection(F apply)
{
    const LcOpElementClass *selectionClass = LcOpSelectionElement::GetClass();
    if (!selectionClass)
        return;
    // The lock is handed to EditElement and stays in scope until apply has returned, so the whole
    // change to the selection happens under it.
    LcOpAutoLock lock(selectionClass, this, 0);
    if (!lock.IsLocked())
        return;
    auto *element =
        dynamic_cast<LcOpSelectionElement *>(EditElement(LcOpSelectionElement::GetClassIndex(), lock));
    // Taking the selection for change forgets how a found selection was
    // made.
    if (element)
        apply(element->Edit());
}

void LcOpKernelEx::SelectAll()
{
    // The pointer argument picks the overload that works on a selection object, so this is not a
    // recursive call.
    EditCurrentSelection([this](LcOpSelection *selection) { SelectAll(selection); });
}

void LcOpKernelEx::SelectNone()
{
    // Checked before the element is taken for change: clearing an already empty selection makes no
    // edit and leaves the record of a found selection intact.
    const LcOpSelection *current = GetSelection();
    if (!current || current->IsNoneSelected())
        return;
    EditCurrentSelection([](LcOpSelection *selection) { selection->SelectNone(); });
}

void LcOpKernelEx::InvertSelection()
{
    // The overload called below makes the same test, but by then the selection element would
    // already have been taken for change.
    if (!GetPartition())
        return;
    EditCurrentSelection([this](LcOpSelection *selection) { InvertSelection(selection); });
}

void LcOpKernelEx::SelectAll(LcOpSelection *selection)
{
    if (!selection)
        return;
    // The old contents go first, so the result is exactly one path per model, whatever was
    // selected before.
    selection->SelectNone();
    for (int i = 0; i < GetFileCount(); ++i)
        selection->AddPath(FileToPath(i));
}

int LcOpKernelEx::IsSelectAll(LcOpSelection *selection)
{
    const LcOaPartition *root = GetPartition();
    if (!root || !root->GetRootLink() || !selection || selection->IsNoneSelected())
        return 0;
    LinkSet selected = Paths(*selection);
    std::function<int(const LcOaPathLink *)> passes = [&](const LcOaPathLink *link) -> int {
        // The first link on each branch with a file index decides, and only by being selected
        // itself. Selecting all children of a model but not the model gives 0.
        if (PathToFile(link) >= 0)
            return selected.count(link) ? 1 : 0;
        for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            if (!passes(child))
                return 0;
        return 1;
    };
    return passes(root->GetRootLink());
}

void LcOpKernelEx::InvertSelection(LcOpSelection *selection)
{
    const LcOaPartition *root = GetPartition();
    if (!root || !root->GetRootLink() || !selection)
        return;
    // Both sets are taken from the old selection before the walk, and the result is built in a
    // separate object, so selection stays unchanged until the swap.
    LinkSet selected = Paths(*selection);
    LinkSet withAncestors = PathsWithAncestors(*selection);
    LcOpSelection inverse;
    std::function<void(const LcOaPathLink *)> walk = [&](const LcOaPathLink *link) {
        if (PathToFile(link) >= 0) {
            if (selected.count(link))
                return;
            // An untouched subtree is added by its top link alone. If A1 is selected under M/A,
            // beside A2, and M also holds B, the result is A2 and B. With nothing selected, the
            // first link with a file index on each branch is added.
            if (!withAncestors.count(link)) {
                // Each link is walked at most once and the walk does not go below an added one, so
                // no check for duplicates is needed.
                inverse.AddPathKnownUnique(link);
                return;
            }
        }
        for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            walk(child);
    };
    walk(root->GetRootLink());
    selection->Swap(inverse);
}

// ---------------------------------------------------------------------------
// Zoom

void LcOpKernelEx::ZoomInCurViewOnCurSel()
{
    ZoomInCurViewOnSel(GetSelection());
}

void LcOpKernelEx::ZoomInCurViewOnSel(const LcOpSelection *selection)
{
    if (!GetPartition() || !selection || selection->IsNoneSelected())
        return;
    // A scale of 1 keeps the box at its own size.
    ZoomInCurViewOnBoundingBox(selection->BoundingBox(0), 1.0);
}

void LcOpKernelEx::ZoomInViewOnSel(const LcOpSelection *selection, LcOpAnonView *view)
{
    // The main viewer only supplies the aspect ratio; the camera that changes belongs to the view
    // passed in.
    LcOaViewer *viewer = GetMainViewer();
    if (!GetPartition() || !viewer || !viewer->GetNavigator() || !view || !selection ||
        selection->IsNoneSelected())
        return;
    LcLBox3f box = selection->BoundingBox(0);
    if (box.IsEmpty())
        return;
    view->EditViewPoint()->EditCamera()->ViewAll(box, viewer->GetNavigator()->GetExternalAspectRatio());
}

void LcOpKernelEx::ZoomInCurViewOnBoundingBox(const LcLBox3f &box, double scale)
{
    LcOaViewer *viewer = GetMainViewer();
    LcNvNavigator *navigator = viewer ? viewer->GetNavigator() : nullptr;
    // NaN scales fail the comparison too.
    if (!navigator || box.IsEmpty() || !(scale > 0.0))
        return;
    LcLPos3f centre = box.GetCenter();
    // Half the size divided by scale. For a side of 10, scale 2 gives a half of 2.5 and so a
    // fitted side of 5, which brings the view closer; scale 0.5 gives a side of 20.
    LcLVec3f half = box.GetSize() * (0.5 / scale);
    LcLBox3f fitted(centre - half, centre + half);
    const LcOaPartition *root = GetPartition();
    // Every early return lies above this point, so PreEdit is always matched by PostEdit below.
    navigator->PreEdit();
    // ViewAll fits whatever box the navigator holds, so the fitted box is put in just for that
    // call. The root's box is set afterwards, or the navigator would go on treating the small box
    // as the extent of the model.
    navigator->SetBoundingBox(fitted);
    navigator->ViewAll();
    if (root)
        navigator->SetBoundingBox(root->GetBoundingBox());
    navigator->PostEdit(0);
}

// ---------------------------------------------------------------------------
// What a saved view carries

void LcOpKernelEx::GetViewSavedAttributeStatus(LcOpView *view, int &hasVisibility, int &hasMaterials)
{
    // Written before the null test, so the caller gets defined answers even without a view.
    hasVisibility = 0;
    hasMaterials = 0;
    if (!view)
        return;
    const LcOpElementRecordList &records = view->GetRecords();
    for (int i = 0; i < records.Size(); ++i) {
        if (!records[i])
            continue;
        int index = records[i]->GetElementIndex();
        if (index == LcOpShadOverridesElement::GetClassIndex())
            hasVisibility = 1;
        else if (index == LcOpShadFragMaterialElement::GetClassIndex())
            hasMaterials = 1;
    }
}

void LcOpKernelEx::SetViewSavedAttributeStatus(LcOpView *view, int visibility, int materials)
{
    if (!view)
        return;
    int visibilityIndex = LcOpShadOverridesElement::GetClassIndex();
    int materialIndex = LcOpShadFragMaterialElement::GetClassIndex();
    LcOpElementRecordList *records = view->EditRecords();
    int hadVisibility = 0, hadMaterials = 0;
    // Runs backwards because Erase moves the later records down by one: after erasing 3, the
    // former 4 sits at 3 and has already been visited.
    for (int i = records->Size() - 1; i >= 0; --i) {
        LcOpElementRecord *record = (*records)[i];
        int index = record ? record->GetElementIndex() : -1;
        if (index < 0)
            continue;
        // A record already present is kept as it is, so asking again does not replace the
        // overrides captured earlier with the current ones.
        if (index == visibilityIndex) {
            if (visibility)
                hadVisibility = 1;
            else
                records->Erase(i);
        } else if (index == materialIndex) {
            if (materials)
                hadMaterials = 1;
            else
                records->Erase(i);
        }
    }
    // Capturing needs exactly 1, while any nonzero value keeps a record above. A value such as 2
    // therefore preserves what the view carries without adding anything. If the capture yields no
    // record, the list stays as it is.
    if (visibility == 1 && !hadVisibility)
        if (LcOpElementRecord *record = CaptureElement(visibilityIndex))
            records->PushBack(record);
    if (materials == 1 && !hadMaterials)
        if (LcOpElementRecord *record = CaptureElement(materialIndex))
            records->PushBack(record);
}
