/*
 * Applies a rule to model items by walking either the selected paths or the whole tree below the
 * state's partition. Each node that passes the optional restriction goes to VisitNode, which may
 * skip items that already have a material, and then to ApplyToItem. That hook, BeginApply and
 * EndApply are empty here, while Assign and AssignWide turn a material name into a mapping on the
 * state. ApplyRule stores the state in m_state before the walk, and VisitNode and Assign depend on
 * it. The hooks and the walk all run inside one edit of the state.
 */
#include "rules/ZurenderInternalRulePlugin.h"

#include "element/LcOwVistrelElement.h"
#include "path/LcOaBasePath.h"
#include "path/LcOaPathLink.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLinkSet.h"
#include "path/LcOaTempPath.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

ZurenderInternalRulePlugin::ZurenderInternalRulePlugin(const char *name) : LcOpVistrelRulePlugin(name, 0, 0)
{}

void ZurenderInternalRulePlugin::CopyResourceString(int id, LcUWideStringBuffer *out)
{
    const LcUWideStringBuffer text =
        LcOwVistrelResourceFile::GetString(static_cast<LcOwVistrelResourceFile::StringId>(id));
    out->SetString(text.GetString());
}

ZurenderInternalRulePlugin::Restriction::Restriction(const LcOpSelection &selection)
{
    const auto &paths = selection.GetPaths();
    m_links.reserve(size_t(paths.Size()));
    for (int i = 0; i < paths.Size(); ++i)
        m_links.insert(paths[i]);
}

bool ZurenderInternalRulePlugin::Restriction::Contains(const LcOaBasePath *path) const
{
    // Climbs from the path's own link towards the root, so an item counts when it or one of its
    // ancestors was selected. With A/B selected, A/B/C matches at the second step, while A alone
    // does not match. A null path matches nothing.
    for (const LcOaPathLink *link = path ? path->FindLink() : nullptr; link; link = link->GetParent())
        if (m_links.count(link))
            return true;
    return false;
}

void ZurenderInternalRulePlugin::ApplyRule(LcOpRule *rule, LcOpState *state, int bits)
{
    m_state = state;
    if (!state)
        return;
    state->BeginEdit(nullptr);
    BeginApply(rule, state, bits);
    if (bits & eAPPLY_SELECTION) {
        // Duplicates drop out; an item under another selected item stays.
        LcOaPathLinkSet links;
        // Without a selection element the set stays empty and no item is visited; the walk does
        // not fall back to the whole model.
        if (const LcOpSelectionElement *selection =
                LcOpSelectionElement::Get(static_cast<const LcOpState *>(state)))
            links.Add(selection->Get().GetPaths());
        WalkLinks(links.GetLinks(), bits, nullptr, nullptr);
    } else if (const LcOaPartition *root = state->GetPartition()) {
        LcOaTempPath path;
        WalkNode(const_cast<LcOaPartition *>(root), &path, bits, nullptr, nullptr);
    }
    EndApply(rule, state, bits);
    state->EndEdit();
}

void ZurenderInternalRulePlugin::WalkLinks(const LcUConstPtrVector<LcOaPathLink> &links, int bits,
                                           const Restriction *restrict, const char *name)
{
    for (int i = 0; i < links.Size(); ++i) {
        const LcOaPathLink *link = links[i];
        if (!link)
            continue;
        LcOaTempPath path;
        link->MakePath(&path);
        if (path.GetLength() == 0)
            continue;
        LcOaNode *node = path.GetNodeFromTail(0);
        // WalkNode pushes the node itself, so the path must hold only its parents. For a link to
        // A/B/C the path is cut to A/B and C is passed as the node; without the Pop, C would stand
        // in the path twice.
        path.Pop();
        WalkNode(node, &path, bits, restrict, name);
    }
}

void ZurenderInternalRulePlugin::WalkNode(LcOaNode *node, LcOaBasePath *path, int bits,
                                          const Restriction *restrict, const char *name)
{
    if (!node)
        return;
    // Pushed before the restriction is tested, because Contains and VisitNode look at the path
    // including this node. The Pop at the end restores the parent's path for the next sibling.
    path->Push(node);
    if (!restrict || restrict->Contains(path))
        VisitNode(node, path, bits, name);
    // Children are walked even when the group itself fails the restriction, since a selected item
    // may lie below a group that is not selected.
    if (node->IsGroup()) {
        const LcOaGroup *group = static_cast<const LcOaGroup *>(node);
        for (int i = 0; i < group->GetNumChildren(); ++i)
            WalkNode(group->GetChild(i), path, bits, restrict, name);
    }
    path->Pop();
}

void ZurenderInternalRulePlugin::VisitNode(LcOaNode *node, LcOaBasePath *path, int bits, const char *name)
{
    if (bits & eAPPLY_KEEP_ASSIGNED) {
        // Without an element nothing is assigned yet.
        if (const LcOwVistrelElement *element =
                LcOwVistrelElement::Get(static_cast<const LcOpState *>(m_state))) {
            const LcOaPathLink *link = path->FindLink();
            const LcOwMaterial *exact = nullptr;
            // The look-up uses the same key that Assign writes: the node with eAPPLY_TO_NODE,
            // otherwise the path's link. A path without a link counts as unassigned and goes on to
            // ApplyToItem.
            if (bits & eAPPLY_TO_NODE)
                exact = link ? element->GetMaterialDict().GetMaterial(
                                   static_cast<const LcOaNode *>(link->GetNode()))
                             : nullptr;
            else
                exact = link ? element->GetMaterialDict().GetMaterial(link) : nullptr;
            if (exact)
                return;
        }
    }
    ApplyToItem(node, path, bits, name);
}

void ZurenderInternalRulePlugin::AssignWide(LcOaBasePath *path, int bits, const unsigned short *name)
{
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(name, &multi);
    // A name that converts to null assigns nothing.
    if (!multi.IsNull())
        Assign(path, bits, multi.GetString());
}

void ZurenderInternalRulePlugin::Assign(LcOaBasePath *path, int bits, const char *name)
{
    const LcOaPathLink *link = path->FindLink();
    if (!name || !link)
        return;
    // A name without a material assigns nothing; the walk goes on.
    if (bits & eAPPLY_TO_NODE)
        LcOwVistrelElement::DeltaAddMapping(m_state, name, static_cast<const LcOaNode *>(link->GetNode()));
    else
        LcOwVistrelElement::DeltaAddMapping(m_state, name, link);
}

LcOpRulePlugin::ParamDef ZurenderInternalRulePlugin::GetParamDef(LcOpState *, LcOpRule *, int)
{
    ParamDef def;
    // The answer is the same for every index: a parameter without a type.
    def.m_type = LcOaData::eTYPE_NONE;
    def.m_flags = ParamDef::eTYPE_ALLOWED;
    return def;
}

void ZurenderInternalRulePlugin::GetParamValues(LcOpState *, LcOpRule *, int,
                                                LcUOwnPtrVector<LcOaData> *values)
{
    // Emptied so that entries the caller left in the list are not taken for values of this
    // parameter.
    if (values)
        values->Clear();
}

void ZurenderInternalRulePlugin::BeginApply(LcOpRule *, LcOpState *, int) {}

void ZurenderInternalRulePlugin::EndApply(LcOpRule *, LcOpState *, int) {}

void ZurenderInternalRulePlugin::ApplyToItem(LcOaNode *, LcOaBasePath *, int, const char *) {}
