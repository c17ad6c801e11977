/*
 * Runs one walk per selection set inside a single edit and hands the set's name down to
 * ApplyToItem, which assigns the material of that name. The optional restriction is built once and
 * shared by all the walks.
 */
#include "rules/ZurenderSelectionSetRulePlugin.h"

#include "path/LcOaPathLinkSet.h"
#include "selection/LcOpSelectionSet.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

#include <memory>

int ZurenderSelectionSetRulePlugin::GetFormatString(LcUWideStringBuffer *text)
{
    CopyResourceString(44, text);
    return 0;
}

void ZurenderSelectionSetRulePlugin::IGetDisplayName(LcUWideStringBuffer *out)
{
    CopyResourceString(43, out);
}

void ZurenderSelectionSetRulePlugin::ApplyRule(LcOpRule *rule, LcOpState *state, int bits)
{
    SetState(state);
    if (!state)
        return;
    const LcOpSelectionSetsElement *sets =
        LcOpSelectionSetsElement::Get(static_cast<const LcOpState *>(state));
    // Leaves before BeginEdit, so the edit below is always paired with its EndEdit.
    if (!sets)
        return;
    state->BeginEdit(nullptr);
    BeginApply(rule, state, bits);
    // Null means no restriction. With bit 4 and no selection element, an empty Restriction is made
    // instead, so the walks reach nothing rather than the whole set.
    std::unique_ptr<Restriction> restrict;
    if (bits & eAPPLY_SELECTION) {
        const LcOpSelectionElement *selection =
            LcOpSelectionElement::Get(static_cast<const LcOpState *>(state));
        restrict = std::make_unique<Restriction>(selection ? selection->Get() : LcOpSelection());
    }
    for (int i = 0; i < sets->GetNum(); ++i) {
        const LcOpSelectionSet *set = sets->Get(i);
        if (!set)
            continue;
        LcUStringBuffer name;
        LcUWideString::ExtractMultiString(set->m_name.GetString(), &name);
        // The set's items (a search's current results), an item under
        // another item of the set dropped.
        LcOaPathLinkSet links;
        links.Add(set->m_content.GetSelection(state).GetPaths());
        // A walk already covers everything below a link, so a nested item left in would be visited
        // twice.
        links.Minimize();
        // The name buffer lives until the walk returns; a null name goes down as an empty string.
        WalkLinks(links.GetLinks(), bits, restrict.get(), name.IsNull() ? "" : name.GetString());
    }
    EndApply(rule, state, bits);
    state->EndEdit();
}

void ZurenderSelectionSetRulePlugin::ApplyToItem(LcOaNode *, LcOaBasePath *path, int bits, const char *name)
{
    Assign(path, bits, name);
}
