#pragma once
// LcOmNotifyRulesChanged: what the owner of a rule list hears from it. The
// list calls RulesChanged after every change a user made through it, once
// the rules file has been written, and InitialiseRules when no rules file
// could be read, so that the owner may give the list its first rules.

class LcOpState;

class LcOmNotifyRulesChanged
{
public:
    virtual ~LcOmNotifyRulesChanged() = default;
    virtual void RulesChanged() = 0;
    virtual void InitialiseRules(LcOpState *state) = 0;
};
