#pragma once
// A real framework control that records every style change and control
// code reaching it before it handles them itself, so a handle's setters are
// checked against the control that takes them.
#include <vector>

struct ControlRecord
{
    struct Code
    {
        unsigned code;
        void *value;
        int children;
    };
    struct Style
    {
        unsigned long long remove, add;
    };
    std::vector<Code> codes;
    std::vector<Style> styles;
};

template <class C>
class Recording : public C
{
public:
    using C::C;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override
    {
        record.styles.push_back({remove, add});
        return C::LFM_ModifyStyle(remove, add);
    }
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override
    {
        record.codes.push_back({id, value, children});
        return C::LFM_ModifyControl(id, value, children);
    }
    ControlRecord record;
};
