// LcOpRulePlugin: a plug-in that defines one sort of rule: it describes the
// rule's parameters to the rule editor, offers the values a parameter may
// take, makes new rules with their defaults and carries a rule out. Rule
// plug-ins come in families: interference-test rules and materials rules.
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "plugin/LcOpPlugin.h"
#include "string/LcUWideString.h"
#include "value/LcOaData.h"

class LcOaName;
class LcOpRule;
class LcUWideStringBuffer;

class LcOpRulePlugin : public LcOpPlugin
{
public:
    enum ERuleType : int
    {
        eRULE_COLLIDOR = 0,
        eRULE_CHRONEL = 1,
        eRULE_VISTREL = 2
    };

    // The definition of one parameter.
    struct ParamDef
    {
        enum Flags : int
        {
            eLIST = 0x1,         // GetParamValues offers values
            eTYPE_ALLOWED = 0x2, // the value may be typed although a list is offered
            eENUM = 0x4,         // the value is the Int32 index of the chosen entry
            eINTERNAL_NAME = 0x8 // a Name is entered as an internal name
        };
        // An LcOaData type number; 0 for none.
        int m_type = 0;
        int m_flags = eTYPE_ALLOWED;
        // Shown while the parameter is not set.
        LcUWideString m_label;
        // What a new rule gets; none leaves the parameter unset.
        LcOaData m_default;
    };

    LcOpRulePlugin(const char *name, ERuleType family, int version);
    LcOpRulePlugin(const LcOpRulePlugin &other) = default;
    LcOpRulePlugin &operator=(const LcOpRulePlugin &other) = default;

    ERuleType GetRuleType() const { return m_rule_type; }

    // Carries out one rule; flags mean what the family defines.
    virtual void ApplyRule(LcOpRule *rule, LcOpState *state, int flags) = 0;
    // The rule's description template ("%1", "%2"... stand for the
    // parameters); answers the number of parameters.
    virtual int GetFormatString(LcUWideStringBuffer *text) = 0;
    virtual ParamDef GetParamDef(LcOpState *state, LcOpRule *rule, int index) = 0;
    // The values parameter index may take; none by default.
    virtual void GetParamValues(LcOpState *state, LcOpRule *rule, int index,
                                LcUOwnPtrVector<LcOaData> *values);

    // A new rule of this plug-in with its defaults; the caller owns it.
    LcOpRule *RuleFactory(LcOpState *state);
    // The registered rule plug-in that created the rule; null when it has
    // no creator, nobody bears that name or it is of another kind.
    static LcOpRulePlugin *FindPlugin(const LcOpRule *rule);
    // The categories in the model, and the properties of one category, as
    // Name values in display order, neighbours of the same name once.
    static void GetCats(LcOpState *state, LcUOwnPtrVector<LcOaData> *values, bool byUserName);
    static void GetProps(LcOpState *state, const LcOaName *category, LcUOwnPtrVector<LcOaData> *values,
                         bool byUserName);

    // Component "LcOpRulePlugin"; starts LcOpPlugin and the find caches.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    LcOpRulePlugin(const char *name, ERuleType family, unsigned bits, int version);

private:
    ERuleType m_rule_type;
};
