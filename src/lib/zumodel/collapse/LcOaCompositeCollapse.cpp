/*
 * Merges the pieces of a composite group by the attributes that govern how they draw. A first walk
 * over the group graph records which parents hold each composite, and a second walk hands the
 * composites one by one to CollapseOne. That runs a Gatherer, which only reads the subtree and
 * sorts its geometry into entries, and then has MakeEntryNode build a node per entry. A composite
 * either gives way to a single node in its parents or stays and gets the new nodes as children.
 * Entries hold plain pointers without references, so the old subtree must stay alive until the
 * entry nodes are made.
 */
#include "collapse/LcOaCompositeCollapse.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "attribute/LcOaAttribute.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaNameAttribute.h"
#include "attribute/LcOaNat64Attribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "attribute/LcOaSemanticPriority.h"
#include "attribute/LcOaTextAttribute.h"
#include "attribute/LcOaTransform.h"
#include "geomnode/LcOaExGeometry.h"
#include "geomnode/LcOaExGeometryAttribute.h"
#include "geomnode/LcOaMultiGeometry.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaGroup.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "vistrel/LcOaVistrelMaterialAttribute.h"
#include "vistrel/LcOaVistrelTextureSpaceAttribute.h"

namespace
{

// Pieces nested deeper than a run path may be are not gathered: the
// partition could not unfold them anyway, and the gathering recurses.
constexpr int kMaxGatherDepth = LcOaPartition::kMaxRunPathDepth;

// The attribute slots that decide which pieces draw as one geometry.
enum Slot
{
    // Unlike the other slots, this one may be filled only once on the way from the composite down
    // to a piece.
    eSLOT_TRANSFORM = 0,
    eSLOT_MATERIAL,
    eSLOT_PRIORITY,
    eSLOT_VISTREL_MATERIAL,
    eSLOT_VISTREL_TEXTURE_SPACE,
    eNUM_SLOTS
};

// The slot attributes in force at one point of the descent; null where none has been met. It is
// passed down by value, so what one child sets is not seen by its siblings.
struct State
{
    LcOaAttribute *m_slots[eNUM_SLOTS] = {};
};

// One future node: the slots its pieces share, the other attributes collected from groups between
// the composite and those pieces, and the pieces in the order they were met.
struct Entry
{
    State m_state;
    std::vector<LcOaAttribute *> m_extra;
    std::vector<LcOaNode *> m_geometry;
};

// A class whose component is not started has type 0, and nothing is of it.
bool IsOf(const LcOaAttribute *attribute, int type)
{
    return type != 0 && attribute->IsOfType(type);
}

// Attributes that may be put on another node: not those that keep their
// owners (they would have to be told), not the materials module's, and not
// a geometry's own data.
bool IsEligible(const LcOaAttribute *attribute)
{
    if (!attribute || attribute->IsDynamicRenderAttribute())
        return false;
    return !IsOf(attribute, LcOaVistrelMaterialAttribute::GetClassType()) &&
           !IsOf(attribute, LcOaVistrelTextureSpaceAttribute::GetClassType()) &&
           !IsOf(attribute, LcOaExGeometryAttribute::GetClassType());
}

// Two null names are equal; a null and a non-null name are not, and strcmp is never given a null.
bool SameName(const char *a, const char *b)
{
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Type, class name and user name must agree before values are compared. Values are compared for
// the nat64, property and text kinds only.
bool IsDuplicate(const LcOaAttribute *a, const LcOaAttribute *b)
{
    if (a == b)
        return true;
    if (!a || !b || a->GetType() != b->GetType() || !SameName(a->GetClassNameA(), b->GetClassNameA()) ||
        !LcUWideString::Equal(a->GetUserNameEx(), b->GetUserNameEx()))
        return false;
    if (IsOf(a, LcOaNat64Attribute::GetClassType()))
        return static_cast<const LcOaNat64Attribute *>(a)->GetValue() ==
               static_cast<const LcOaNat64Attribute *>(b)->GetValue();
    if (IsOf(a, LcOaPropertyAttribute::GetClassType()))
        return static_cast<const LcOaPropertyAttribute *>(a)->GetPropertyVector().Equal(
                   static_cast<const LcOaPropertyAttribute *>(b)->GetPropertyVector()) != 0;
    if (IsOf(a, LcOaTextAttribute::GetClassType()))
        return LcUWideString::Equal(static_cast<const LcOaTextAttribute *>(a)->GetTextString(),
                                    static_cast<const LcOaTextAttribute *>(b)->GetTextString()) != 0;
    // A name attribute has matched by now, as its names were compared above. Any other kind
    // duplicates nothing but itself, so it is kept rather than lost on a guess.
    return IsOf(a, LcOaNameAttribute::GetClassType()) != 0;
}

bool DuplicatesAny(const LcOaAttribute *attribute, const std::vector<LcOaAttribute *> &list)
{
    for (const LcOaAttribute *other : list)
        if (IsDuplicate(attribute, other))
            return true;
    return false;
}

// The node's attributes, loaded; entries that stay unloaded are left out.
std::vector<LcOaAttribute *> AttributesOf(const LcOaNode *node)
{
    std::vector<LcOaAttribute *> out;
    for (int i = 0; i < node->GetNumAttributes(); ++i)
        if (LcOaAttribute *attribute = node->GetAttribute(i))
            out.push_back(attribute);
    return out;
}

// The slot an attribute belongs to, or -1 when it has no say in which pieces are merged.
int SlotOf(const LcOaAttribute *attribute)
{
    if (IsOf(attribute, LcOaTransform::GetClassType()))
        return eSLOT_TRANSFORM;
    if (IsOf(attribute, LcOaMaterial::GetClassType()))
        return eSLOT_MATERIAL;
    if (IsOf(attribute, LcOaSemanticPriority::GetClassType()))
        return eSLOT_PRIORITY;
    if (IsOf(attribute, LcOaVistrelMaterialAttribute::GetClassType()))
        return eSLOT_VISTREL_MATERIAL;
    if (IsOf(attribute, LcOaVistrelTextureSpaceAttribute::GetClassType()))
        return eSLOT_VISTREL_TEXTURE_SPACE;
    return -1;
}

// Compares by pointer, not by value: two pieces with equal but separate material objects land in
// different entries.
bool SameSlots(const State &a, const State &b)
{
    for (int i = 0; i < eNUM_SLOTS; ++i)
        if (a.m_slots[i] != b.m_slots[i])
            return false;
    return true;
}

// One composite group's pieces, sorted into entries by their slots.
class Gatherer
{
public:
    explicit Gatherer(LcOaGroup *composite)
        : m_composite(composite), m_composite_attributes(AttributesOf(composite))
    {}

    // False when the composite cannot be collapsed.
    bool Run() { return Gather(m_composite, State(), 0); }
    std::vector<Entry> &GetEntries() { return m_entries; }

private:
    // Visits node with the slots inherited from above. Nothing in the graph is changed here, so a
    // false return at any depth leaves the composite as it was.
    bool Gather(LcOaNode *node, State state, int depth)
    {
        if (depth > kMaxGatherDepth)
            return false;
        // m_extra serves as a stack along the current path; its size on entry is restored before
        // returning, so that attributes of one branch do not reach the next.
        const size_t extraOnEntry = m_extra.size();
        const std::vector<LcOaAttribute *> attributes = AttributesOf(node);
        for (size_t i = 0; i < attributes.size(); ++i) {
            LcOaAttribute *attribute = attributes[i];
            int slot = SlotOf(attribute);
            // A slot holds one attribute and transforms are not multiplied together, so a second
            // one on the path ends the collapse. The composite's own transform counts: with one
            // there and another on a piece, nothing is merged.
            if (slot == eSLOT_TRANSFORM && state.m_slots[eSLOT_TRANSFORM])
                return false;
            if (slot >= 0) {
                // The deepest attribute wins: a material on a piece takes the place of one set on
                // a group above it.
                state.m_slots[slot] = attribute;
                continue;
            }
            // The composite's own attributes are dealt with in CollapseOne, and those of a piece
            // in MakeEntryNode; only groups in between add to m_extra.
            if (node == m_composite || node->IsGeometry() || !IsEligible(attribute))
                continue;
            bool duplicate =
                DuplicatesAny(attribute, m_composite_attributes) || DuplicatesAny(attribute, m_extra);
            for (size_t k = 0; k < i && !duplicate; ++k)
                duplicate = IsDuplicate(attribute, attributes[k]);
            if (!duplicate)
                m_extra.push_back(attribute);
        }
        bool ok = true;
        if (node->IsGeometry()) {
            AddPiece(node, state, attributes);
        } else if (node->IsGroup()) {
            LcOaGroup *group = static_cast<LcOaGroup *>(node);
            for (int i = 0; ok && i < group->GetNumChildren(); ++i) {
                LcOaNode *child = group->GetChild(i);
                // A count above one means something else also holds the child, and moving its
                // pieces or adding attributes to them would show there too.
                ok = child && child->GetCount() <= 1 && Gather(child, state, depth + 1);
            }
        }
        m_extra.resize(extraOnEntry);
        return ok;
    }

    // Puts the piece into the first entry with the same slots, or starts a new one. Two pieces of
    // one material, under groups with the texts "x" and "y", give one entry that carries both
    // texts.
    void AddPiece(LcOaNode *geometry, const State &state, const std::vector<LcOaAttribute *> &own)
    {
        for (Entry &entry : m_entries) {
            if (!SameSlots(entry.m_state, state))
                continue;
            for (LcOaAttribute *attribute : m_extra)
                if (IsEligible(attribute) && !DuplicatesAny(attribute, own) &&
                    !DuplicatesAny(attribute, entry.m_extra))
                    entry.m_extra.push_back(attribute);
            entry.m_geometry.push_back(geometry);
            return;
        }
        Entry entry;
        entry.m_state = state;
        entry.m_extra = m_extra;
        entry.m_geometry.push_back(geometry);
        m_entries.push_back(std::move(entry));
    }

    LcOaGroup *m_composite;
    std::vector<LcOaAttribute *> m_composite_attributes;
    std::vector<LcOaAttribute *> m_extra;
    std::vector<Entry> m_entries;
};

// A piece may itself be the source of a slot attribute, in which case it already carries it and
// must not get it twice.
void AddIfAbsent(LcOaNode *node, LcOaAttribute *attribute)
{
    if (attribute && node->FindAttributeIndex(attribute) < 0)
        node->AddAttribute(attribute);
}

// The node that draws an entry, with a reference held for the caller.
LcOaNode *MakeEntryNode(const Entry &entry, LcOaNameDict *names, const char *multiGeometryName)
{
    // A lone piece needs no wrapper: it is reused and takes on what it inherited. The added
    // reference lets the caller release it just like a newly made node.
    if (entry.m_geometry.size() == 1) {
        LcOaNode *geometry = entry.m_geometry.front();
        geometry->Ref();
        for (LcOaAttribute *attribute : entry.m_state.m_slots)
            AddIfAbsent(geometry, attribute);
        for (LcOaAttribute *attribute : entry.m_extra)
            geometry->AddAttribute(attribute);
        return geometry;
    }
    LcOaMultiGeometry *multi = new LcOaMultiGeometry;
    multi->Ref();
    multi->SetClassNameEx(names->Find(nullptr, multiGeometryName));
    for (LcOaNode *geometry : entry.m_geometry)
        multi->AddGeom(static_cast<LcOaExGeometry *>(geometry));
    // Tracks what the new node already carries, so that three pieces with the same text attribute
    // give it one copy, not three.
    std::vector<LcOaAttribute *> added;
    for (LcOaAttribute *attribute : entry.m_state.m_slots)
        if (attribute) {
            multi->AddAttribute(attribute);
            added.push_back(attribute);
        }
    for (LcOaAttribute *attribute : entry.m_extra) {
        multi->AddAttribute(attribute);
        added.push_back(attribute);
    }
    for (LcOaNode *geometry : entry.m_geometry)
        for (LcOaAttribute *attribute : AttributesOf(geometry))
            if (IsEligible(attribute) && !DuplicatesAny(attribute, added)) {
                multi->AddAttribute(attribute);
                added.push_back(attribute);
            }
    return multi;
}

// Collapses one composite; the node that replaces it in its parents (a
// reference held for the caller), or null when it stays in place.
LcOaNode *CollapseOne(LcOaGroup *composite, bool heldByParentsOnly, LcOaNameDict *names,
                      const char *multiGeometryName, bool *changed)
{
    *changed = false;
    Gatherer gatherer(composite);
    if (!gatherer.Run())
        return nullptr;
    std::vector<Entry> &entries = gatherer.GetEntries();
    // Replacing the composite is possible only if its parents are its only holders; another holder
    // would be left with a node that is no longer in the graph.
    if (entries.size() == 1 && heldByParentsOnly) {
        LcOaNode *node = MakeEntryNode(entries.front(), names, multiGeometryName);
        // Read after the entry node is made, because the composite's slot attributes may have
        // reached it already through the state.
        std::vector<LcOaAttribute *> present = AttributesOf(node);
        for (LcOaAttribute *attribute : AttributesOf(composite))
            if (IsEligible(attribute) && !DuplicatesAny(attribute, present)) {
                node->AddAttribute(attribute);
                present.push_back(attribute);
            }
        node->SetUserNameEx(composite->GetUserNameEx());
        LcOaName *className = composite->GetClassNameEx();
        // Without a class name object of its own, the composite's class user name and class name
        // are looked up to make one, so that the replacement still shows the composite's class.
        if (!className) {
            LcUWideStringBuffer classUserName;
            composite->GetClassUserName(&classUserName);
            className = names->Find(classUserName.GetString(), composite->GetClassNameA());
        }
        node->SetClassNameEx(className);
        *changed = true;
        return node;
    }
    // Three pieces with three materials give three entries of one piece, and rebuilding would save
    // nothing, so the composite stays. With five pieces split three and two, it gets two children
    // instead. A composite without geometry also stops here.
    bool anyShared = false;
    for (const Entry &entry : entries)
        anyShared = anyShared || entry.m_geometry.size() >= 2;
    if (!anyShared)
        return nullptr;
    // The new children are held while the old subtree (which may hold the
    // last reference to a piece) is released.
    std::vector<LcOaNode *> made;
    for (const Entry &entry : entries)
        made.push_back(MakeEntryNode(entry, names, multiGeometryName));
    composite->RemoveAllChildren();
    for (LcOaNode *node : made) {
        composite->AddChild(node);
        // The composite holds the node now, so the reference from MakeEntryNode is given back.
        node->Unref();
    }
    // The composite's transform, if it had one, was handed to the new children through their
    // state; left here as well it would apply twice. Gather has made sure that there is at most
    // one.
    composite->RemoveAttributeOfType(LcOaTransform::GetClassType());
    *changed = true;
    return nullptr;
}

} // namespace

int LcOaCompositeCollapse::CollapseCompositeObjects(LcOaPartition *partition, const char *multiGeometryName)
{
    if (!partition || partition->HasRunPaths() || partition->GetTravRoot())
        return 0;

    // Every reference from a parent group to each composite reached.
    std::unordered_map<LcOaGroup *, std::vector<LcOaGroup *>> parents;
    {
        // Each group is scanned once, however many parents it has, so the lists get one item per
        // reference: a group that holds a composite twice appears twice. Composites are not
        // entered, so one nested in another is treated as part of the outer one.
        std::unordered_set<const LcOaGroup *> visited{partition};
        std::vector<LcOaGroup *> work{partition};
        while (!work.empty()) {
            LcOaGroup *group = work.back();
            work.pop_back();
            for (LcOaNode *child : group->GetChildren()) {
                if (!child || !child->IsGroup())
                    continue;
                LcOaGroup *childGroup = static_cast<LcOaGroup *>(child);
                if (childGroup->IsComposite())
                    parents[childGroup].push_back(group);
                else if (visited.insert(childGroup).second)
                    work.push_back(childGroup);
            }
        }
    }
    if (parents.empty())
        return 0;

    LcOaNameDict names;
    int count = 0;
    std::unordered_set<const LcOaGroup *> visited{partition};
    // Depth-first, with the next child index kept per group. An index stays usable when
    // ReplaceChild swaps a child during the walk.
    std::vector<std::pair<LcOaGroup *, int>> work{{partition, 0}};
    while (!work.empty()) {
        LcOaGroup *group = work.back().first;
        // The index moves on before the child is handled, and no reference into work is kept,
        // since emplace_back below may move its elements.
        int index = work.back().second++;
        if (index >= group->GetNumChildren()) {
            work.pop_back();
            continue;
        }
        LcOaNode *child = group->GetChild(index);
        if (!child || !child->IsGroup())
            continue;
        LcOaGroup *childGroup = static_cast<LcOaGroup *>(child);
        if (!childGroup->IsComposite()) {
            if (visited.insert(childGroup).second)
                work.emplace_back(childGroup, 0);
            continue;
        }
        auto found = parents.find(childGroup);
        // Already handled through another parent and left in place.
        if (found == parents.end())
            continue;
        // Moved out first, because erasing the map entry destroys the list.
        std::vector<LcOaGroup *> holders = std::move(found->second);
        parents.erase(found);
        // Must be taken before the Ref below, which raises the count. With two references from
        // parents and a count of 2 the composite can be replaced; a count of 3 means another
        // holder.
        const bool heldByParentsOnly = (int)holders.size() == childGroup->GetCount();
        // Held while its parents let go of it.
        childGroup->Ref();
        bool changed = false;
        LcOaNode *replacement =
            CollapseOne(childGroup, heldByParentsOnly, &names, multiGeometryName, &changed);
        if (replacement) {
            for (LcOaGroup *holder : holders) {
                // A holder listed twice comes round twice, and the second search finds the
                // occurrence that is still there.
                int at = holder->FindChild(childGroup);
                if (at >= 0)
                    holder->ReplaceChild(at, replacement);
            }
            replacement->Unref();
        }
        // If the parents have let go, this releases the composite and what is left of its subtree;
        // a reused piece lives on through its new parents.
        childGroup->Unref();
        count += changed ? 1 : 0;
    }
    return count;
}
