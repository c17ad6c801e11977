/*
 * Opens a tree of found items lazily: Build makes the children of one item the first time they are
 * asked for, choosing by the item's kind between model items, the next run of searches and the
 * bottom items. Everything hangs from m_root, whose selection is the scope of the first searches;
 * each item's selection is in turn the scope of the searches below it. GetNumRootChildren decides
 * first whether the first level can match at all, and CreateHandle goes through it before walking
 * down. Handles are plain item pointers, so Notify, SetSpec and OnCollapsed, which drop items,
 * also end the handles given out for them. Names and base icons are cached in the items, while
 * captions and icons of single nodes come from the standard tree's helpers.
 */
#include "tree/LcOpUserSelectionTreeInterface.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "find/LcOpFindSpec.h"
#include "findcache/LcOpFindCache.h"
#include "kernel/LcOpKernel.h"
#include "options/LcOpGlobalProps.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "scene/LcOpSceneRefList.h"
#include "scene/LcOpSceneSet.h"
#include "search/LcOpFind.h"
#include "state/LcOpState.h"
#include "tree/LcOpSelectionTreeOwner.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "tree/LcOpUserSelectionTreeItem.h"
#include "tree/LcOpUserSelectionTreePlugin.h"
#include "unit/LcOaGlobalProps.h"

namespace
{

using Item = LcOpUserSelectionTreeItem;

// GetName gives this text for a null handle instead of failing. The texts are arrays of 16-bit
// units because that is what the string buffer takes.
const unsigned short kBadHandle[] = {'B', 'A', 'D', ' ', 'H', 'A', 'N', 'D', 'L', 'E', '!', 0};
const unsigned short kRootHandle[] = {'R', 'O', 'O', 'T', ' ', 'H', 'A', 'N', 'D', 'L', 'E', '!', 0};

// The texts that mark a level specification that cannot name its items.
constexpr const char *kNoValue = "eNAME_VALUE BUT NO MATCHES!";
constexpr const char *kNoExplicitName = "eNAME_EXPLICIT BUT NO EXPLICIT NAME!";
constexpr const char *kNoPath = "eNAME_STANDARD BUT NO PATH!";

// Either of these bits makes Notify drop every item. Both lie within kWatchedParts, so they are
// watched whatever parts the caller passes.
constexpr unsigned kScenePart = 0x20000u;
constexpr unsigned kModelContentsPart = 0x10000u;
// Everything an owner can be told.
constexpr unsigned kUpdateAll = 255;

// Widens each char to one UTF-16 unit, which is right for 7-bit text only.
void SetAscii(LcUWideStringBuffer *out, const char *text)
{
    std::u16string wide(text, text + std::char_traits<char>::length(text));
    out->SetString(reinterpret_cast<const unsigned short *>(wide.c_str()));
}

// A handle is the item pointer itself, so a null handle gives a null item, and each caller tests
// for it.
Item *AsItem(void *handle)
{
    return static_cast<Item *>(handle);
}

// Null when the item has no selected path, so callers must allow for a missing node.
const LcOaNode *FirstNode(const Item *item)
{
    const LcOaPathLink *path = item->m_selection.GetSelectedPath();
    return path ? path->GetNode() : nullptr;
}

int HasUserName(const LcOaNode *node, LcUWideStringBuffer *scratch)
{
    if (!node)
        return 0;
    // Cleared first so that text left from an earlier use cannot be taken for a user name.
    scratch->SetString(nullptr);
    node->GetUserNameA(scratch);
    return scratch->IsEmpty() ? 0 : 1;
}

int IsDirectGroup(const LcOaNode *node)
{
    return node && node->IsGroup() && node->IsDirect();
}

// UTF-16 to the C library's wide characters (code points), so that the
// locale's collation sees whole characters, surrogate pairs included.
void ToWide(const unsigned short *text, std::wstring *out)
{
    // A null text gives an empty result, the same as an empty one.
    out->clear();
    for (; text && *text; ++text) {
        unsigned c = *text;
        // Reading text[1] stays inside the text, as at worst it is the terminating zero, which
        // fails the range test. A surrogate without its partner passes through as its own value.
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            // For example, 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600; the extra step of text then skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        }
        out->push_back((wchar_t)c);
    }
}

// Orders by the collation of wide texts made once per item.
int CompareWide(const std::wstring &a, const std::wstring &b)
{
    // After this test at most one of the texts is empty, so the two tests below place the empty
    // one first without asking the locale. Two different texts may still compare as 0 when the
    // collation ranks them alike.
    if (a == b)
        return 0;
    if (a.empty())
        return -1;
    if (b.empty())
        return 1;
    return std::wcscoll(a.c_str(), b.c_str());
}

// Pairs an item with its converted name, so that sorting does not convert the texts again at each
// comparison. The item is not yet a child of anything while it waits here.
struct Keyed
{
    std::wstring m_key;
    Item *m_item;
};

// Sorts items by name and appends them to parent's children; with
// dropEmpty an item without paths is released instead.
void AppendSorted(Item *parent, std::vector<Keyed> *items, int dropEmpty)
{
    // Stable, so items whose names rank alike keep the order in which their matches were found.
    std::stable_sort(items->begin(), items->end(),
                     [](const Keyed &a, const Keyed &b) { return CompareWide(a.m_key, b.m_key) < 0; });
    for (Keyed &k : *items) {
        if (dropEmpty && k.m_item->m_selection.IsNoneSelected()) {
            // No parent has taken this item, so taking one reference and giving it back disposes
            // of it.
            k.m_item->Ref();
            k.m_item->Release();
            continue;
        }
        parent->AddChild(k.m_item);
    }
    // The caller uses the same vector again for the next specification, so nothing may stay
    // behind.
    items->clear();
}

} // namespace

// The standard tree made here supplies the model items and is owned by this object. A state that
// is not a kernel is accepted, but then no user-property event is watched. The root holds one
// reference for the life of the tree and takes the paths of all models as its scope; it is never
// handed out as a handle, because CreateHandle refuses an empty path.
LcOpUserSelectionTreeInterface::LcOpUserSelectionTreeInterface(const LcOpUserSelectionTreeSpec &spec,
                                                               LcOpState *state, unsigned parts)
    : LcOpSelectionTreeInterface(state, parts | kWatchedParts), m_spec(spec)
{
    m_std = new LcOpStdSelectionTreeInterface(state, 0);
    if (LcOpKernel *kernel = dynamic_cast<LcOpKernel *>(state))
        AddWatch(kernel->GetUserPropertyEvent());
    SetSyncWithSelection(m_spec.IsSyncWithSelection());
    m_root = new Item(Item::eROOT);
    m_root->Ref();
    SelectAllModels(&m_root->m_selection);
}

// Watching ends before anything is taken down, and the creator forgets this tree while it is still
// whole. The standard tree goes last because the model items under the root hold handles that it
// made.
LcOpUserSelectionTreeInterface::~LcOpUserSelectionTreeInterface()
{
    EndWatch();
    if (LcOpUserSelectionTreePlugin::IsA(GetCreator()))
        static_cast<LcOpUserSelectionTreePlugin *>(GetCreator())->RemoveInterface(this);
    if (m_root)
        m_root->Release();
    m_root = nullptr;
    delete m_std;
}

int LcOpUserSelectionTreeInterface::CompareNames(const unsigned short *a, const unsigned short *b)
{
    // Both texts are converted at each call; sorting inside the tree uses keys prepared beforehand
    // but the same comparison. The result is brought to exactly -1, 0 or 1, since wcscoll promises
    // only a sign.
    std::wstring wa, wb;
    ToWide(a, &wa);
    ToWide(b, &wb);
    const int order = CompareWide(wa, wb);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void LcOpUserSelectionTreeInterface::SelectAllModels(LcOpSelection *out) const
{
    // The selection is replaced, not extended. Without a state or a scene set it ends up empty.
    out->SelectNone();
    LcOpState *state = GetState();
    const LcOpSceneSet *set = state ? state->GetSceneSet() : nullptr;
    const int count = set ? set->GetSceneRefs().GetSize() : 0;
    for (int i = 0; i < count; ++i)
        out->AddPath(state->FileToPath(i));
}

void LcOpUserSelectionTreeInterface::DropItems()
{
    // The root item itself survives with its selection; a caller that needs fresh model paths must
    // call SelectAllModels afterwards, as Notify does.
    if (m_root)
        m_root->DropChildren();
    // Makes the next GetNumRootChildren test the first level again instead of using the remembered
    // answer.
    m_root_evaluated = 0;
}

void LcOpUserSelectionTreeInterface::SetSpec(const LcOpUserSelectionTreeSpec &spec)
{
    // Group items keep indexes into m_spec, such as m_spec_index and m_next_start, so none may
    // outlive the specification it was built from. They are dropped before the owner is told,
    // because the owner may ask for the new items at once.
    m_spec = spec;
    DropItems();
    SetSyncWithSelection(m_spec.IsSyncWithSelection());
    if (LcOpSelectionTreeOwner *owner = GetOwner())
        owner->Update(kUpdateAll, this);
}

void LcOpUserSelectionTreeInterface::Notify(unsigned parts, Access)
{
    // A new scene, or models added or taken away, may leave the items'
    // paths pointing at links that no longer exist: every item goes and
    // the root takes the models' paths afresh.
    if (parts & (kScenePart | kModelContentsPart)) {
        DropItems();
        if (m_root) {
            SelectAllModels(&m_root->m_selection);
            // The cached icon was worked out from the old paths, so it must be computed again for
            // the new ones.
            m_root->m_base_icon = Item::kIconNotComputed;
        }
    } else {
        // Other changes leave the built items and their handles in place; only the question
        // whether the first level matches is asked again.
        m_root_evaluated = 0;
        // BaseIconOf keeps its answer in the item, and node overrides can change that answer.
        if ((parts & LcOpPluginEnum::ePART_NODE_OVERRIDES) && m_root)
            m_root->ResetIcons();
    }
    if (LcOpSelectionTreeOwner *owner = GetOwner())
        owner->Update(LcOpStdSelectionTreeInterface::GetUpdateBits(parts), this);
}

// ---------------------------------------------------------------------------
// The first level

int LcOpUserSelectionTreeInterface::FirstLevelCanMatch()
{
    // Asks each specification of the first run in turn and stops at the first that can match. The
    // conditions are asked for a quick answer first; a search over all models runs only when that
    // answer is unknown, and it ends at its first match.
    LcOpState *state = GetState();
    const int end = m_spec.GetRunEnd(0);
    for (int i = 0; i < end; ++i) {
        const LcOpUserFindSpec *r = m_spec.GetSpec(i);
        LcOpFindSpec spec;
        spec.SetConditions(r->GetConditions());
        LcOpFind find(state, &spec);
        find.SetDisplayProgress(0);
        const LcOpFindCondition::Any any =
            r->GetConditions().AnyMatch(find.GetFindContext(), LcOpFindCache::GetFindCache(state), 1);
        if (any == LcOpFindCondition::eANY_CERTAIN)
            return 1;
        // An answer that is neither certain nor unknown rules this specification out, so the
        // search is saved.
        if (any != LcOpFindCondition::eANY_UNKNOWN)
            continue;
        // The scope is filled in only here, so specifications settled by the quick answer never
        // collect the model paths.
        SelectAllModels(spec.EditExplicitSelection());
        // Any result other than eFOUND counts as no match, and the next specification is tried.
        if (find.FindFirst() == LcOpFind::eFOUND)
            return 1;
    }
    return 0;
}

int LcOpUserSelectionTreeInterface::GetNumRootChildren()
{
    LcOpState *state = GetState();
    // Without a state or a loaded model there is nothing to show, and items left from before must
    // not be reachable.
    if (!state || !state->GetPartition() || !m_root) {
        DropItems();
        return 0;
    }
    if (!m_root_evaluated) {
        // A specification with no levels gives a tree without items, even when it asks for models
        // on top. The same holds when the first level matches nothing: the models are then not
        // listed either.
        m_root_has_children = m_spec.GetNumSpecs() > 0 ? FirstLevelCanMatch() : 0;
        m_root_evaluated = 1;
    }
    if (!m_root_has_children)
        return 0;
    // Costs nothing on later calls, since Build returns at once for a built item.
    Build(m_root);
    return (int)m_root->m_children.size();
}

// ---------------------------------------------------------------------------
// Building children

void LcOpUserSelectionTreeInterface::Build(Item *item)
{
    if (!item || item->m_built)
        return;
    // Set before the work and whatever its outcome, so an item whose searches find nothing is not
    // searched again at each question.
    item->m_built = 1;
    switch (item->m_kind) {
    case Item::eROOT:
        if (m_spec.GetTop() != LcOpUserSelectionTreeSpec::eTOP_NONE)
            BuildModelItems(item, LcUInt32Vector(), nullptr);
        else if (m_spec.GetNumSpecs() == 0)
            BuildBottom(item);
        else
            BuildLevelRun(item, 0);
        break;
    case Item::eMODEL:
        // A standard path of length 1 is a model itself. Model {3} therefore opens into {3,0},
        // {3,1} and so on, and those, with length 2, fall through to the first level.
        if (m_spec.GetTop() == LcOpUserSelectionTreeSpec::eTOP_FILES_AND_CHILDREN &&
            item->m_std_path.Size() == 1)
            BuildModelItems(item, item->m_std_path, item->m_std_handle);
        else if (m_spec.GetNumSpecs() == 0)
            BuildBottom(item);
        else
            BuildLevelRun(item, 0);
        break;
    case Item::eGROUP:
        // m_next_start is the end of the run that made the item. With three specifications and a
        // first run of two, its groups carry 2 and open specification 2; the groups made there
        // carry 3, which is past the last, and open the bottom items.
        if (item->m_next_start < m_spec.GetNumSpecs())
            BuildLevelRun(item, item->m_next_start);
        else
            BuildBottom(item);
        break;
    case Item::eNODE:
        BuildNodeChildren(item);
        break;
    }
}

void LcOpUserSelectionTreeInterface::BuildModelItems(Item *parent, const LcUInt32Vector &stdPath,
                                                     void *stdHandle)
{
    // An empty standard path stands for the root of the standard tree, which has its own calls for
    // counting and making handles.
    const int count =
        stdPath.Empty() ? m_std->GetNumRootChildren() : m_std->GetNumChildren(stdPath, stdHandle);
    LcUInt32Vector path(stdPath);
    for (int i = 0; i < count; ++i) {
        path.PushBack(i);
        void *handle =
            stdPath.Empty() ? m_std->CreateHandle(path) : m_std->CreateChildHandle(path, stdHandle);
        if (handle) {
            Item *item = new Item(Item::eMODEL);
            // The standard path is stored because a null handle is skipped: an item's position
            // among its siblings may then differ from its index in the standard tree.
            item->m_std_path = path;
            item->m_std_handle = handle;
            m_std->GetSelection(path, handle, &item->m_selection);
            parent->AddChild(item);
        }
        // Takes the index off again so that path is the parent's path at the start of each round.
        path.PopBack();
    }
}

// Runs the specifications from start up to the run's end on the parent's paths and sorts their
// matches into items. The children come out in this order: for each specification its single group
// or its sorted separate items, and after the whole run the items grouped by name, sorted
// together.
void LcOpUserSelectionTreeInterface::BuildLevelRun(Item *parent, int start)
{
    LcOpState *state = GetState();
    const int end = m_spec.GetRunEnd(start);
    const int nextEnd = m_spec.GetRunEnd(end);
    // Shared by the whole run, so equal names from different specifications meet in one item. The
    // key is the exact text, so names that differ but collate alike remain separate items.
    std::unordered_map<std::u16string, Item *> byName;
    std::vector<Keyed> named;
    std::vector<Keyed> single;
    LcUWideStringBuffer name;
    std::wstring key;
    std::u16string nameKey;
    for (int ri = start; ri < end; ++ri) {
        const LcOpUserFindSpec *r = m_spec.GetSpec(ri);
        LcOpFindSpec spec;
        spec.SetConditions(r->GetConditions());
        spec.SetExplicitSelection(parent->m_selection);
        spec.SetSearchMode(r->GetSearchMode());
        spec.SetResultDisjoint(r->IsSelectionDisjoint());
        LcOpFind find(state, &spec);
        find.SetDisplayProgress(1);
        const int byValue = r->GetNameMode() == LcOpUserFindSpec::eNAME_VALUE;
        Item *all = nullptr;
        auto makeGroup = [&](const LcOaData &value) {
            Item *item = new Item(Item::eGROUP);
            // Remembers the specification that first made the item; its name, format and icon
            // rules apply even if matches of a later one join it.
            item->m_spec_index = ri;
            // Set before the item is added to the parent, whose selection and rules ItemFindSpec
            // needs later.
            item->m_parent = parent;
            item->m_value = value;
            // Each item made in this run opens the run after it, whichever specification made it.
            item->m_next_start = end;
            item->m_next_end = nextEnd;
            return item;
        };
        // One search over the whole scope, under one progress bracket (a
        // cancel keeps the matches found so far); the values that name the
        // matches are read again from each match alone.
        LcOpSelection matches;
        find.FindAll(&matches);
        std::vector<LcOaData> values(byValue ? (size_t)r->GetNumConditions() : 0);
        LcOaData none, noValue;
        SetAscii(&name, kNoValue);
        // Stands in when a match has no value at all, so that such matches share one visible name
        // instead of an empty one.
        noValue.SetWideString(name.GetString());
        for (int m = 0; m < matches.GetNumPaths(); ++m) {
            const LcOaPathLink *path = matches.GetPath(m);
            // The value is copied only into the items it makes.
            const LcOaData *found = &none;
            if (byValue) {
                // Tests the single path again only to collect one value for each condition;
                // whether it matches is already known.
                if (!values.empty())
                    r->GetConditions().IsMatch(path, find.GetFindContext(), values.data());
                found = &noValue;
                // The last condition that yields a value names the match. With the values (none,
                // Steel, none) the walk starts at index 2, passes it and takes Steel at index 1.
                for (int v = (int)values.size() - 1; v >= 0; --v) {
                    if (!values[(size_t)v].IsNone()) {
                        found = &values[(size_t)v];
                        break;
                    }
                }
            }
            const LcOaData &value = *found;
            switch (r->GetGroupMode()) {
            case LcOpUserFindSpec::eGROUP_ALL:
                // Made at the first match, whose value it keeps; when nothing matches, no item is
                // made. A group named by value therefore shows the first match's value.
                if (!all)
                    all = makeGroup(value);
                all->AddPathUnchecked(path);
                break;
            case LcOpUserFindSpec::eGROUP_BY_NAME: {
                NameFor(*r, path, value, &name);
                const unsigned short *text = name.GetString();
                nameKey.clear();
                for (const unsigned short *c = text; c && *c; ++c)
                    nameKey.push_back((char16_t)*c);
                // A new name leaves a null pointer in the map, and the reference lets the item
                // made below fill that place directly.
                Item *&item = byName[nameKey];
                if (!item) {
                    item = makeGroup(value);
                    item->m_name.SetString(text);
                    // The name is already known here, so ItemName must not derive it again from
                    // the paths.
                    item->m_name_computed = 1;
                    ToWide(text, &key);
                    named.push_back({key, item});
                }
                // The item was made by an earlier specification. Say that one found A and B under
                // this name, and this one finds B, C and A: B is held already and changes nothing,
                // C marks the item as merged, and A then goes through the checked call. A merged
                // item no longer stands for one search, so ItemFindSpec refuses it.
                if (item->m_spec_index != ri && !item->m_merged) {
                    if (item->HoldsPath(path))
                        break;
                    item->m_merged = 1;
                }
                // Matches of a single search are added without looking for duplicates; once two
                // searches feed the item, the same path may arrive twice.
                if (item->m_merged)
                    item->AddPathChecked(path);
                else
                    item->AddPathUnchecked(path);
                break;
            }
            case LcOpUserFindSpec::eGROUP_NONE: {
                Item *item = makeGroup(value);
                // Added before the name is made, since a standard name is taken from the item's
                // first path.
                item->AddPathUnchecked(path);
                ItemName(item, &name);
                ToWide(name.GetString(), &key);
                single.push_back({key, item});
                break;
            }
            default:
                break;
            }
        }
        if (all) {
            if (all->m_selection.IsNoneSelected()) {
                all->Ref();
                all->Release();
            } else {
                parent->AddChild(all);
            }
        }
        // Sorted inside the loop, so separate items stay together by specification and do not mix
        // with those of the next.
        AppendSorted(parent, &single, 0);
    }
    // Done after the loop because any later specification of the run could still add paths to
    // these items.
    AppendSorted(parent, &named, 1);
}

void LcOpUserSelectionTreeInterface::AddNodeItem(Item *parent, const LcOaPathLink *link, Item *scope)
{
    if (!link || !scope)
        return;
    Item *item = new Item(Item::eNODE);
    // The link is what the item shows and opens; its selection may be narrower, holding just those
    // paths of scope that lie under the link.
    item->m_link = link;
    item->m_scope = scope;
    // When the parent stands for one whole path and the link lies within it, the whole link
    // belongs to the item and scope need not be searched.
    if (parent->m_selection.GetNumPaths() == 1 && parent->m_selection.GetPath(0)->Contains(link)) {
        item->m_selection.AddPathKnownUnique(link);
    } else {
        const LcOpSelection &paths = scope->m_selection;
        // If scope holds L/a, L/b and M/c, the item for L selects L/a and L/b. Scope's paths are
        // distinct, so they are added without a check for duplicates.
        for (int i = 0; i < paths.GetNumPaths(); ++i)
            if (link->Contains(paths.GetPath(i)))
                item->m_selection.AddPathKnownUnique(paths.GetPath(i));
    }
    if (item->m_selection.IsNoneSelected()) {
        // Deleted directly, as no reference has been taken. The missing child is how branches
        // without found items stay out of the tree.
        delete item;
        return;
    }
    parent->AddChild(item);
}

void LcOpUserSelectionTreeInterface::BuildBottom(Item *parent)
{
    const LcOpSelection &paths = parent->m_selection;
    switch (m_spec.GetBottom()) {
    case LcOpUserSelectionTreeSpec::eBOTTOM_NONE:
        return;
    case LcOpUserSelectionTreeSpec::eBOTTOM_GEOMETRY:
        // Walks everything contained in the parent's paths and keeps geometry nodes only; each
        // selects exactly itself.
        for (LcOpSelectPathIt it = paths.BeginPathContained(); it.IsValid(); it.Next()) {
            const LcOaPathLink *link = it.Current();
            if (!link->GetNode() || !link->GetNode()->IsGeometry())
                continue;
            Item *item = new Item(Item::eNODE);
            item->m_link = link;
            item->m_scope = parent;
            item->m_selection.AddPathKnownUnique(link);
            parent->AddChild(item);
        }
        return;
    case LcOpUserSelectionTreeSpec::eBOTTOM_FILES:
    case LcOpUserSelectionTreeSpec::eBOTTOM_LAYERS:
    case LcOpUserSelectionTreeSpec::eBOTTOM_TOP_ITEMS: {
        // Many found paths can lead to the same file, layer or top item, which must appear once.
        std::unordered_set<const LcOaPathLink *> met;
        LcUConstPtrVector<LcOaPathLink> links;
        for (int p = 0; p < paths.GetNumPaths(); ++p) {
            links.Clear();
            paths.GetPath(p)->MakePath(&links);
            const int n = links.Size();
            if (n == 0)
                continue;
            // Counts the partitions at the start of the chain; models nested in other models make
            // this longer than one.
            int run = 0;
            while (run < n && links[run]->GetNode() && links[run]->GetNode()->IsPartition())
                ++run;
            // Take the chain P1, P2, G, W with two partitions. Files picks P2, the innermost.
            // Layers picks G if it is a direct group and otherwise stays with P2. Top items picks
            // W, the link under G, if G is a direct group, and G otherwise or when the chain ends
            // there.
            const LcOaPathLink *target = run > 0 ? links[run - 1] : links[0];
            if (m_spec.GetBottom() == LcOpUserSelectionTreeSpec::eBOTTOM_LAYERS) {
                if (run < n && IsDirectGroup(links[run]->GetNode()))
                    target = links[run];
            } else if (m_spec.GetBottom() == LcOpUserSelectionTreeSpec::eBOTTOM_TOP_ITEMS) {
                // The found path is itself a partition, with nothing below it in the chain, so it
                // becomes its own top item.
                if (run >= n)
                    target = links[n - 1];
                else if (IsDirectGroup(links[run]->GetNode()) && run + 1 < n)
                    target = links[run + 1];
                else
                    target = links[run];
            }
            // Later paths with the same target can be skipped, because AddNodeItem gathers from
            // scope all the paths under it.
            if (!met.insert(target).second)
                continue;
            AddNodeItem(parent, target, parent);
        }
        return;
    }
    default:
        // Shows each found path as it is, in the order of the selection.
        for (int p = 0; p < paths.GetNumPaths(); ++p)
            AddNodeItem(parent, paths.GetPath(p), parent);
        return;
    }
}

void LcOpUserSelectionTreeInterface::BuildNodeChildren(Item *node)
{
    // With eBOTTOM_ITEMS the found items are the leaves of the tree and do not open.
    if (m_spec.GetBottom() == LcOpUserSelectionTreeSpec::eBOTTOM_ITEMS || !node->m_link)
        return;
    const LcOaNode *n = node->m_link->GetNode();
    if (!n || !n->IsGroup())
        return;
    // The scope is handed down unchanged, so at any depth a child appears only if it holds some of
    // the originally found paths or lies wholly inside its parent's single path.
    for (const LcOaPathLink *child = node->m_link->GetFirstChild(); child; child = child->GetNextSibling())
        AddNodeItem(node, child, node->m_scope);
}

// Answers for an item not yet built, and except for the root it does so without searching. For a
// group, 1 means that it may open: building it can still give no children.
int LcOpUserSelectionTreeInterface::KindHasChildren(Item *item)
{
    switch (item->m_kind) {
    case Item::eROOT:
        return GetNumRootChildren() > 0;
    case Item::eMODEL:
        return m_std->HasChildren(item->m_std_path, item->m_std_handle);
    case Item::eGROUP: {
        if (item->m_next_start >= m_spec.GetNumSpecs())
            return m_spec.GetBottom() != LcOpUserSelectionTreeSpec::eBOTTOM_NONE;
        // The last specification decides for all levels still to come. If bit 0 of its search mode
        // is set the answer is 1 whatever the item holds; otherwise only an item that is one
        // single geometry path is taken to have nothing beneath it.
        const LcOpUserFindSpec *last = m_spec.GetSpec(m_spec.GetNumSpecs() - 1);
        if (last->GetSearchMode() & 1u)
            return 1;
        const LcOaNode *node = FirstNode(item);
        return item->m_selection.GetNumPaths() == 1 && node && node->IsGeometry() ? 0 : 1;
    }
    case Item::eNODE: {
        if (m_spec.GetBottom() == LcOpUserSelectionTreeSpec::eBOTTOM_ITEMS || !item->m_link)
            return 0;
        const LcOaNode *node = item->m_link->GetNode();
        return node && node->IsGroup() && static_cast<const LcOaGroup *>(node)->GetNumChildren() > 0;
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Answers for one item

void LcOpUserSelectionTreeInterface::NameFor(const LcOpUserFindSpec &r, const LcOaPathLink *firstPath,
                                             const LcOaData &value, LcUWideStringBuffer *out) const
{
    // Cleared first, so an unknown name mode gives an empty name and not the text of an earlier
    // call.
    out->SetString(nullptr);
    switch (r.GetNameMode()) {
    case LcOpUserFindSpec::eNAME_EXPLICIT:
        if (LcUWideString::IsEmpty(r.GetExplicitName().GetString()))
            SetAscii(out, kNoExplicitName);
        else
            out->SetString(r.GetExplicitName().GetString());
        break;
    case LcOpUserFindSpec::eNAME_VALUE: {
        // Values are printed with the state's properties where it has any, and otherwise with the
        // defaults.
        const LcOpGlobalProps *props = GetState() ? GetState()->GetGlobalProps() : nullptr;
        value.PrettyPrint(out, props ? *props : LcOaGlobalProps::GetDefault(), 0);
        break;
    }
    case LcOpUserFindSpec::eNAME_STANDARD:
        if (firstPath && firstPath->GetNode())
            LcOpStdSelectionTreeInterface::GetCaptionForNode(firstPath->GetNode(), out);
        else
            SetAscii(out, kNoPath);
        break;
    default:
        break;
    }
}

void LcOpUserSelectionTreeInterface::ItemName(Item *item, LcUWideStringBuffer *out)
{
    out->SetString(nullptr);
    switch (item->m_kind) {
    case Item::eROOT:
        out->SetString(kRootHandle);
        return;
    case Item::eMODEL:
        m_std->GetName(item->m_std_path, item->m_std_handle, out);
        return;
    case Item::eNODE:
        LcOpStdSelectionTreeInterface::GetCaptionForNode(item->m_link ? item->m_link->GetNode() : nullptr,
                                                         out);
        return;
    case Item::eGROUP:
        break;
    }
    // Only group items keep their name; models and nodes returned above are asked afresh each
    // time.
    if (item->m_name_computed) {
        out->SetString(item->m_name.GetString());
        return;
    }
    // The stored value and the first selected path replace the match that made the item, so the
    // same rule can run long after the search.
    NameFor(*m_spec.GetSpec(item->m_spec_index), item->m_selection.GetSelectedPath(), item->m_value, out);
    item->m_name.SetString(out->GetString());
    item->m_name_computed = 1;
}

int LcOpUserSelectionTreeInterface::ItemFindSpec(const Item *item, LcOpFindSpec *out) const
{
    // Each refusal comes before out is written, here and in the calls for the parents, so a result
    // of 0 leaves out as it was. Only groups made by a single specification can be expressed.
    if (item->m_kind != Item::eGROUP || item->m_merged || !item->m_parent)
        return 0;
    const LcOpUserFindSpec *r = m_spec.GetSpec(item->m_spec_index);
    const unsigned group = r->GetGroupMode();
    if (group != LcOpUserFindSpec::eGROUP_ALL && group != LcOpUserFindSpec::eGROUP_BY_NAME)
        return 0;
    const unsigned naming = r->GetNameMode();
    // An item grouped by a node's caption cannot be stated as a condition, so it has no find
    // specification.
    if (group == LcOpUserFindSpec::eGROUP_BY_NAME && naming != LcOpUserFindSpec::eNAME_EXPLICIT &&
        naming != LcOpUserFindSpec::eNAME_VALUE)
        return 0;
    // If the parent can be expressed too, its conditions stay and these are appended: conditions
    // c1 of the upper level and c2 of this one give c1, c2 on the upper parent's paths. Otherwise
    // the search is tied to the paths the parent holds now.
    if (r->GetSearchMode() == LcOpFindSpec::eSELECTED && ItemFindSpec(item->m_parent, out)) {
        for (int i = 0; i < r->GetNumConditions(); ++i)
            out->AddCondition(*r->GetCondition(i));
    } else {
        out->SetConditions(r->GetConditions());
        out->SetExplicitSelection(item->m_parent->m_selection);
    }
    if (group == LcOpUserFindSpec::eGROUP_BY_NAME && naming == LcOpUserFindSpec::eNAME_VALUE &&
        out->GetNumConditions() > 0) {
        // Without this the specification would bring back the matches of every name together. The
        // last condition is turned into an equality with the value of the match that made the
        // item.
        LcOpFindConditionVector *conditions = out->EditConditions();
        LcOpFindCondition *last = (*conditions)[conditions->Size() - 1];
        last->SetCondition(LcOpFindCondition::eEQUALS);
        last->SetValue(item->m_value);
    }
    return 1;
}

int LcOpUserSelectionTreeInterface::BaseIconOf(Item *item)
{
    if (item->m_base_icon != Item::kIconNotComputed)
        return item->m_base_icon;
    int icon = 0;
    const int count = item->m_selection.GetNumPaths();
    if (count > 0) {
        // Holds the icon that all paths share, or 0 when they differ. Paths with base icons 4, 4
        // and 2 give 0, and the loop ends at the first difference. An item without paths also
        // gives 0.
        icon = LcOpStdSelectionTreeInterface::BaseIcon(GetState(), item->m_selection.GetPath(0));
        for (int i = 1; i < count && icon != 0; ++i)
            if (LcOpStdSelectionTreeInterface::BaseIcon(GetState(), item->m_selection.GetPath(i)) != icon)
                icon = 0;
    }
    item->m_base_icon = icon;
    return icon;
}

// ---------------------------------------------------------------------------
// The tree interface

void *LcOpUserSelectionTreeInterface::CreateHandle(const LcUInt32Vector &path)
{
    if (path.Empty() || !m_root)
        return nullptr;
    // The root's children exist only once the first level is known to hold
    // something.
    if (path[0] < 0 || path[0] >= GetNumRootChildren())
        return nullptr;
    // Builds each item on the way down, so a deep path can run several searches. Path {1,0} takes
    // the root's second child, builds it and returns its first child. An index outside the
    // children gives null, and no reference is taken for the caller.
    Item *item = m_root;
    for (int i = 0; i < path.Size(); ++i) {
        Build(item);
        const int index = path[i];
        if (index < 0 || index >= (int)item->m_children.size())
            return nullptr;
        item = item->m_children[(size_t)index];
    }
    return item;
}

// Nothing to free: the handle is borrowed from the tree, which decides how long the item lives.
void LcOpUserSelectionTreeInterface::DestroyHandle(const LcUInt32Vector &, void *) {}

int LcOpUserSelectionTreeInterface::GetNumChildren(const LcUInt32Vector &, void *handle)
{
    Item *item = AsItem(handle);
    if (!item)
        return 0;
    // An exact count needs the children themselves, so this may search; HasChildren avoids that
    // for closed items.
    Build(item);
    return (int)item->m_children.size();
}

int LcOpUserSelectionTreeInterface::HasChildren(const LcUInt32Vector &, void *handle)
{
    Item *item = AsItem(handle);
    if (!item)
        return 0;
    // Once the children are built the real answer replaces the estimate of KindHasChildren.
    if (item->m_built)
        return item->m_children.empty() ? 0 : 1;
    return KindHasChildren(item) ? 1 : 0;
}

void LcOpUserSelectionTreeInterface::GetSelection(const LcUInt32Vector &, void *handle, LcOpSelection *out)
{
    if (!out)
        return;
    Item *item = AsItem(handle);
    // A bad handle empties the selection, so the caller does not go on with old paths.
    if (!item)
        out->SelectNone();
    else
        *out = item->m_selection;
}

int LcOpUserSelectionTreeInterface::GetFindSpec(const LcUInt32Vector &, void *handle, LcOpFindSpec *out)
{
    Item *item = AsItem(handle);
    return item && out ? ItemFindSpec(item, out) : 0;
}

void LcOpUserSelectionTreeInterface::GetName(const LcUInt32Vector &, void *handle, LcUWideStringBuffer *out)
{
    if (!out)
        return;
    Item *item = AsItem(handle);
    if (!item)
        out->SetString(kBadHandle);
    else
        ItemName(item, out);
}

LcOpSelectionTreeInterface::TextFormat LcOpUserSelectionTreeInterface::GetTextFormat(const LcUInt32Vector &,
                                                                                     void *handle)
{
    Item *item = AsItem(handle);
    if (!item)
        return eTEXT_PLAIN;
    LcUWideStringBuffer scratch;
    switch (item->m_kind) {
    case Item::eROOT:
        return eTEXT_PLAIN;
    case Item::eMODEL:
        return m_std->GetTextFormat(item->m_std_path, item->m_std_handle);
    case Item::eNODE:
        // A node counts as marked when its user has given it a name of its own.
        return HasUserName(item->m_link ? item->m_link->GetNode() : nullptr, &scratch) ? eTEXT_MARKED
                                                                                       : eTEXT_PLAIN;
    case Item::eGROUP:
        break;
    }
    const LcOpUserFindSpec *r = m_spec.GetSpec(item->m_spec_index);
    switch (r->GetTextFormatMode()) {
    case LcOpUserFindSpec::eTEXT_FORMAT_EXPLICIT:
        return r->GetExplicitTextFormat();
    case LcOpUserFindSpec::eTEXT_FORMAT_STANDARD:
        // Judged by the item's first node alone, even when the group holds many paths.
        return HasUserName(FirstNode(item), &scratch) ? eTEXT_MARKED : eTEXT_PLAIN;
    default:
        return eTEXT_PLAIN;
    }
}

LcLVec3f LcOpUserSelectionTreeInterface::GetTextColor(const LcUInt32Vector &, void *handle)
{
    Item *item = AsItem(handle);
    if (!item)
        return LcLVec3f(0.0, 0.0, 0.0);
    // Uses the shared base icon only, so a group with mixed base icons takes the colour for 0.
    return LcOpStdSelectionTreeInterface::ColorForBaseIcon((Icon)BaseIconOf(item));
}

LcOpSelectionTreeInterface::Icon LcOpUserSelectionTreeInterface::GetIcon(const LcUInt32Vector &, void *handle)
{
    Item *item = AsItem(handle);
    if (!item)
        return eICON_NONE;
    Icon icon = eICON_NONE;
    switch (item->m_kind) {
    case Item::eROOT:
        icon = eICON_NONE;
        break;
    case Item::eMODEL:
        icon = LcOpStdSelectionTreeInterface::NormalIcon(FirstNode(item));
        break;
    case Item::eNODE:
        icon = LcOpStdSelectionTreeInterface::NormalIcon(item->m_link ? item->m_link->GetNode() : nullptr);
        break;
    case Item::eGROUP: {
        const LcOpUserFindSpec *r = m_spec.GetSpec(item->m_spec_index);
        // The standard icon needs a first node to look at; without one, and for other modes, the
        // group icon is used.
        if (r->GetIconMode() == LcOpUserFindSpec::eICON_EXPLICIT)
            icon = r->GetExplicitIcon();
        else if (r->GetIconMode() == LcOpUserFindSpec::eICON_STANDARD && FirstNode(item))
            icon = LcOpStdSelectionTreeInterface::NormalIcon(FirstNode(item));
        else
            icon = eICON_GROUP;
        break;
    }
    }
    // The base icon tells the common state of all the item's paths and the other its type; the
    // host gets both in one value.
    return LcOpStdSelectionTreeInterface::CombineIcons((Icon)BaseIconOf(item), icon);
}

void LcOpUserSelectionTreeInterface::OnCollapsed(const LcUInt32Vector &, void *handle)
{
    // The item itself and its handle stay valid; handles of anything below it do not.
    if (Item *item = AsItem(handle))
        item->DropChildren();
}
