/*
 * Makes new rules filled with their defaults, finds the plug-in behind an existing rule, and lists
 * the category and property names of a model. RuleFactory gets the parameter count and the
 * defaults from the virtual GetFormatString and GetParamDef of the concrete plug-in. GetCats and
 * GetProps share one path: empty the output, validate the find cache, append a Name value per
 * sub-cache, then drop adjacent repeats. Initialise and Terminate tie the plug-in base and the
 * find cache to one component.
 */
#include "rule/LcOpRulePlugin.h"

#include "error/LcUComponent.h"
#include "findcache/LcOpFindCache.h"
#include "findcache/LcOpFindPropertyCache.h"
#include "name/LcOaName.h"
#include "plugindb/LcOpDB.h"
#include "rule/LcOpRule.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

LcUComponent s_component;

// Deletes, from the end towards the start, each entry whose name equals the
// name just before it.
void RemoveAdjacentDuplicates(LcUOwnPtrVector<LcOaData> *values, bool byUserName)
{
    // Walking backwards keeps the indexes still to be visited valid after an Erase. Only
    // neighbours are compared: A, A, B, A becomes A, B, A.
    for (int i = values->Size() - 1; i >= 1; --i) {
        const LcOaName *a = (*values)[i]->GetName();
        const LcOaName *b = (*values)[i - 1]->GetName();
        // An entry without a name is kept, and it also keeps equal names on either side of it
        // apart.
        if (!a || !b)
            continue;
        // With byUserName, two names that differ only in their internal name count as the same,
        // and the earlier one stays.
        const int same = byUserName ? LcUWideString::Equal(a->GetUserNameA(), b->GetUserNameA())
                                    : LcUString::Equal(a->GetInternalName(), b->GetInternalName());
        if (same)
            values->Erase(values->Begin() + i);
    }
}

void AppendName(LcUOwnPtrVector<LcOaData> *values, const LcOaName *name)
{
    LcOaData *value = new LcOaData;
    value->SetName(const_cast<LcOaName *>(name));
    // A value that the vector did not take is still owned here.
    if (!values->PushBackOwn(value))
        delete value;
}

} // namespace

LcOpRulePlugin::LcOpRulePlugin(const char *name, ERuleType family, int version)
    : LcOpPlugin(ePLUGIN_RULE, 0, name, version), m_rule_type(family)
{}

LcOpRulePlugin::LcOpRulePlugin(const char *name, ERuleType family, unsigned bits, int version)
    : LcOpPlugin(ePLUGIN_RULE, bits, name, version), m_rule_type(family)
{}

void LcOpRulePlugin::GetParamValues(LcOpState *, LcOpRule *, int, LcUOwnPtrVector<LcOaData> *values)
{
    values->Clear();
}

LcOpRule *LcOpRulePlugin::RuleFactory(LcOpState *state)
{
    // The text is thrown away; GetFormatString is called for the parameter count it answers.
    LcUWideStringBuffer scratch;
    int count = GetFormatString(&scratch);
    if (count < 0)
        count = 0;
    // The rule gets its full parameter count before the loop, because GetParamDef is handed the
    // rule and GetParam(i) must exist when a default is set.
    LcOpRule *rule = new LcOpRule(this, count);
    // In index order, so a definition may look at earlier defaults.
    for (int i = 0; i < count; ++i) {
        ParamDef def = GetParamDef(state, rule, i);
        if (!def.m_default.IsNone())
            rule->GetParam(i)->SetValue(def.m_default);
    }
    return rule;
}

LcOpRulePlugin *LcOpRulePlugin::FindPlugin(const LcOpRule *rule)
{
    if (!rule || !rule->GetCreator() || !*rule->GetCreator())
        return nullptr;
    LcOpPlugin *plugin = LcOpDB::GetPluginByName(rule->GetCreator());
    // The lookup by name covers plug-ins of other kinds too, so the type must be checked before
    // the static_cast below.
    if (!plugin || plugin->GetType() != ePLUGIN_RULE)
        return nullptr;
    return static_cast<LcOpRulePlugin *>(plugin);
}

void LcOpRulePlugin::GetCats(LcOpState *state, LcUOwnPtrVector<LcOaData> *values, bool byUserName)
{
    values->Clear();
    // Without a state or a find cache the list stays empty, as it was already cleared.
    LcOpFindCache *root = state ? LcOpFindCache::GetFindCache(state) : nullptr;
    if (!root)
        return;
    root->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    for (int i = 0; i < root->GetNumSubCaches(); ++i)
        if (const LcOpFindPropertyCache *category = root->GetSubCache(i))
            AppendName(values, category->GetName());
    RemoveAdjacentDuplicates(values, byUserName);
}

void LcOpRulePlugin::GetProps(LcOpState *state, const LcOaName *category, LcUOwnPtrVector<LcOaData> *values,
                              bool byUserName)
{
    values->Clear();
    LcOpFindCache *root = state && category ? LcOpFindCache::GetFindCache(state) : nullptr;
    if (!root)
        return;
    root->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    // A cache that is still not valid after the full pass gets a further, timed pass before the
    // lookup.
    if (!root->IsValid())
        root->Validate(LcOpFindCacheBase::eVALIDATE_ADDED_TIMED);
    LcOpFindPropertyCache *properties = root->Find(category);
    if (!properties) {
        // A category that is not found causes one more validation and a second lookup; if that
        // misses too, the list stays empty.
        root->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
        properties = root->Find(category);
    }
    if (!properties)
        return;
    properties->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    for (int i = 0; i < properties->GetNumSubCaches(); ++i)
        if (const LcOpFindCacheBase *property = properties->GetSubCache(i))
            AppendName(values, property->GetName());
    RemoveAdjacentDuplicates(values, byUserName);
}

int LcOpRulePlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpRulePlugin", __FILE__);
    // Only the first start goes on to start the plug-in base and the find cache; other calls
    // answer 0.
    if (!start.IsFirst())
        return 0;
    LcOpPlugin::Initialise();
    LcOpFindCache::Initialise();
    return 1;
}

int LcOpRulePlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // Shuts down in the reverse order of Initialise.
    LcOpFindCache::Terminate();
    LcOpPlugin::Terminate();
    return 1;
}

int LcOpRulePlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
