// The rule plug-in module of the rule editor tests (libzupruletest.so),
// loaded from a plug-in folder. In database order it hands over three
// materials rule templates and one interference-test template:
//   "tk_rule_pair"     "Colour items named %1 with %2": a wide string shown
//                      in quotes (flag 2) and a float; no defaults.
//   "tk_rule_other"    "Turn %1 by %2": an entry of the list "left",
//                      "right" by index (flags 1 and 4) and an angle.
//   "tk_rule_twelve"   twelve parameters "%1" to "%12": a float, an integer,
//                      a length, an angle, then eight integers with the
//                      defaults 105 to 112.
//   "tk_rule_names"    "Colour by %1 in %2": two names chosen from the list
//                      ("Colour", lc_colour) and ("Size", lc_size) or
//                      typed (flags 1 and 2), the second by its internal
//                      name (flag 8).
//   "tk_rule_collidor" an interference-test template of one integer.
// Every template but the last is a materials one. A test binds an int array of its own (ExecuteCommand kBindCommand, in1 the
// array) and the templates count into it: [0] rules applied, [1] the option
// of the last one, [2] the sequence number of that template's last apply.

#include <utility>

#include "container/LcUOwnPtrVector.h"
#include "name/LcOaName.h"
#include "plugin/LcOpPluginList.h"
#include "rule/LcOpRule.h"
#include "rule/LcOpRulePlugin.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

constexpr long kBindCommand = 1;

int g_sequence = 0;

const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

LcOpRulePlugin::ParamDef Def(int type, int flags, const char16_t *label)
{
    LcOpRulePlugin::ParamDef def;
    def.m_type = type;
    def.m_flags = flags;
    def.m_label = LcUWideString(W(label));
    return def;
}

class TestRulePlugin : public LcOpRulePlugin
{
public:
    TestRulePlugin(const char *name, ERuleType type) : LcOpRulePlugin(name, type, 1) {}

    void ApplyRule(LcOpRule *, LcOpState *, int option) override
    {
        if (!m_counts)
            return;
        ++m_counts[0];
        m_counts[1] = option;
        m_counts[2] = ++g_sequence;
    }

protected:
    int IExecuteCommand(long command, long, void *in1, void *, void **) override
    {
        if (command != kBindCommand)
            return 0;
        m_counts = static_cast<int *>(in1);
        return 1;
    }

private:
    int *m_counts = nullptr;
};

class PairRule : public TestRulePlugin
{
public:
    PairRule() : TestRulePlugin("tk_rule_pair", eRULE_VISTREL) {}
    int GetFormatString(LcUWideStringBuffer *text) override
    {
        text->SetString(W(u"Colour items named %1 with %2"));
        return 2;
    }
    ParamDef GetParamDef(LcOpState *, LcOpRule *, int index) override
    {
        if (index == 0)
            return Def(LcOaData::eTYPE_WIDE_STRING, ParamDef::eTYPE_ALLOWED, u"a name");
        return Def(LcOaData::eTYPE_FLOAT, 0, u"a value");
    }
};

class OtherRule : public TestRulePlugin
{
public:
    OtherRule() : TestRulePlugin("tk_rule_other", eRULE_VISTREL) {}
    int GetFormatString(LcUWideStringBuffer *text) override
    {
        text->SetString(W(u"Turn %1 by %2"));
        return 2;
    }
    ParamDef GetParamDef(LcOpState *, LcOpRule *, int index) override
    {
        if (index == 0)
            return Def(LcOaData::eTYPE_INT32, ParamDef::eLIST | ParamDef::eENUM, u"a side");
        return Def(LcOaData::eTYPE_ANGULAR_FLOAT, 0, u"an angle");
    }
    void GetParamValues(LcOpState *, LcOpRule *, int index, LcUOwnPtrVector<LcOaData> *values) override
    {
        values->Clear();
        if (index != 0)
            return;
        for (const char16_t *side : {u"left", u"right"}) {
            auto *value = new LcOaData;
            value->SetWideString(W(side));
            if (!values->PushBackOwn(value))
                delete value;
        }
    }
};

class TwelveRule : public TestRulePlugin
{
public:
    TwelveRule() : TestRulePlugin("tk_rule_twelve", eRULE_VISTREL) {}
    int GetFormatString(LcUWideStringBuffer *text) override
    {
        text->SetString(W(u"%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12"));
        return 12;
    }
    ParamDef GetParamDef(LcOpState *, LcOpRule *, int index) override
    {
        switch (index) {
        case 0:
            return Def(LcOaData::eTYPE_FLOAT, 0, u"f");
        case 1:
            return Def(LcOaData::eTYPE_INT32, 0, u"i");
        case 2:
            return Def(LcOaData::eTYPE_LINEAR_FLOAT, 0, u"l");
        case 3:
            return Def(LcOaData::eTYPE_ANGULAR_FLOAT, 0, u"a");
        default: {
            ParamDef def = Def(LcOaData::eTYPE_INT32, 0, u"n");
            def.m_default.SetInt32(101 + index);
            return def;
        }
        }
    }
};

class NamesRule : public TestRulePlugin
{
public:
    NamesRule() : TestRulePlugin("tk_rule_names", eRULE_VISTREL) {}
    int GetFormatString(LcUWideStringBuffer *text) override
    {
        text->SetString(W(u"Colour by %1 in %2"));
        return 2;
    }
    ParamDef GetParamDef(LcOpState *, LcOpRule *, int index) override
    {
        const int flags = ParamDef::eLIST | ParamDef::eTYPE_ALLOWED;
        if (index == 0)
            return Def(LcOaData::eTYPE_NAME, flags, u"a property");
        return Def(LcOaData::eTYPE_NAME, flags | ParamDef::eINTERNAL_NAME, u"a category");
    }
    void GetParamValues(LcOpState *, LcOpRule *, int, LcUOwnPtrVector<LcOaData> *values) override
    {
        values->Clear();
        const std::pair<const char16_t *, const char *> names[] = {{u"Colour", "lc_colour"},
                                                                   {u"Size", "lc_size"}};
        for (const auto &[user, internal] : names) {
            auto *value = new LcOaData;
            value->SetName(new LcOaName(W(user), internal));
            if (!values->PushBackOwn(value))
                delete value;
        }
    }
};

class CollidorRule : public TestRulePlugin
{
public:
    CollidorRule() : TestRulePlugin("tk_rule_collidor", eRULE_COLLIDOR) {}
    int GetFormatString(LcUWideStringBuffer *text) override
    {
        text->SetString(W(u"Ignore %1"));
        return 1;
    }
    ParamDef GetParamDef(LcOpState *, LcOpRule *, int) override
    {
        return Def(LcOaData::eTYPE_INT32, 0, u"pairs");
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void LcOpPluginMainzupruletest(LcOpPluginList *list)
{
    list->PushBack(new PairRule);
    list->PushBack(new OtherRule);
    list->PushBack(new TwelveRule);
    list->PushBack(new NamesRule);
    list->PushBack(new CollidorRule);
}
