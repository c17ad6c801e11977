/*
 * Builds the label text for a path from the tag lines configured in the state's global properties.
 * GetSmartTagsForPath takes each line in turn and climbs from the path towards the root until
 * TagText yields a value. TagText does its lookup as a one-path property search and formats the
 * first match. Initialise must have brought up the string, data, properties and find components
 * before this is used.
 */
#include "smarttag/LcOpSmartTags.h"

#include "error/LcUComponent.h"
#include "find/LcOpFindCondition.h"
#include "find/LcOpFindSpec.h"
#include "name/LcOaName.h"
#include "options/LcOpGlobalProps.h"
#include "path/LcOaPathLink.h"
#include "search/LcOpFind.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "string/LcUString.h"
#include "string/LcUWideStringBuffer.h"
#include "unit/LcOaGlobalProps.h"
#include "value/LcOaData.h"

namespace
{

LcUComponent s_component;

const unsigned short kEmpty[] = {0};
// The arguments passed to Format must match these in number and order. Category "Item", property
// "Name" and value "Wall" give "Item Name: Wall", or "Name: Wall" with the category hidden.
const unsigned short kWithCategory[] = {'%', 's', ' ', '%', 's', ':', ' ', '%', 's', 0};
const unsigned short kWithoutCategory[] = {'%', 's', ':', ' ', '%', 's', 0};

// Gives an empty string for a missing name, so Format does not receive a null argument.
const unsigned short *UserName(const LcOaName *name)
{
    return name && name->GetUserNameA() ? name->GetUserNameA() : kEmpty;
}

// The text of one tag on one path: "<category> <property>: <value>" (or
// without the category), or empty when the path has no printable value.
void TagText(LcOpState *state, const LcOpGlobalProps &props, const LcOaPathLink *path,
             const LcOaName *category, const LcOaName *property, unsigned flags, LcUWideStringBuffer *out)
{
    // Cleared first because the caller reuses one buffer for several levels and takes an empty
    // result to mean no value.
    out->SetString(kEmpty);
    LcOpFindSpec spec;
    spec.AddCondition(LcOpFindCondition(const_cast<LcOaName *>(category), const_cast<LcOaName *>(property),
                                        flags, LcOpFindCondition::ePROP, LcOaData()));
    // The search is confined to a selection holding just this path, so a match elsewhere in the
    // model cannot supply the value.
    LcOpSelection only;
    only.AddPath(path);
    spec.SetExplicitSelection(only);
    spec.SetSearchMode(LcOpFindSpec::eSELECTED);
    LcOpFind find(state, &spec);
    find.Reset();
    // One label can take many searches, so progress display is turned off for each.
    find.SetDisplayProgress(0);
    if (find.FindFirst() != LcOpFind::eFOUND || find.GetNumMatchingValues() < 1)
        return;
    const LcOaData *value = find.GetMatchingValue(0);
    LcUWideStringBuffer printed;
    if (!value || !value->PrettyPrint(&printed, props, 0) || printed.IsEmpty())
        return;
    if (props.m_smart_tags.m_hide_category)
        out->Format(kWithoutCategory, UserName(property), printed.GetString());
    else
        out->Format(kWithCategory, UserName(category), UserName(property), printed.GetString());
}

} // namespace

void LcOpSmartTags::GetSmartTagsForPath(LcOpState *state, const LcOaPathLink *path,
                                        const unsigned short *separator, LcUWideStringBuffer *text)
{
    if (!text)
        return;
    text->SetString(kEmpty);
    if (!path || !state)
        return;
    const LcOpGlobalProps *props = state->GetGlobalProps();
    if (!props)
        return;
    const LcOpSmartTagsProps &tags = props->m_smart_tags;
    for (int i = 0; i < tags.GetNumLines(); ++i) {
        LcUWideStringBuffer tag;
        // The nearest level with a value wins, so an item's own property hides the same one on its
        // ancestors. Each step is a full search: 4 lines on a path 5 levels deep may run 20.
        for (const LcOaPathLink *level = path; level; level = level->GetParent()) {
            TagText(state, *props, level, tags.GetCategory(i), tags.GetProperty(i), tags.GetFlags(i), &tag);
            if (!tag.IsEmpty())
                break;
        }
        if (tag.IsEmpty())
            continue;
        // The separator goes in only before a tag that follows earlier text. If the second of
        // three lines is empty, the result is first, separator, third. With a null separator the
        // tags run together.
        if (!text->IsEmpty() && separator)
            text->Append(separator);
        text->Append(tag.GetString());
    }
}

int LcOpSmartTags::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpSmartTags", __FILE__);
    if (!start.IsFirst())
        return 0;
    // Started in this order and stopped in exactly the reverse by Terminate, so find goes down
    // before the data and strings started ahead of it.
    LcUString::Initialise();
    LcOaData::Initialise();
    LcOaGlobalProps::Initialise();
    LcOpFind::Initialise();
    return 1;
}

int LcOpSmartTags::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpFind::Terminate();
    LcOaGlobalProps::Terminate();
    LcOaData::Terminate();
    LcUString::Terminate();
    return 1;
}

int LcOpSmartTags::IsInitialised()
{
    return s_component.IsInitialised();
}
