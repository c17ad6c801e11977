#pragma once
// FakeEntityControl: a recording control that the handle wrappers' code
// table reads its codes from and that answers the right-click menu tests'
// selected reference (value 6), which the real list and tree controls do
// not answer yet. It records every style change and control code it
// receives and answers value queries from a table the test fills.
#include "Api/LcWidget.h"
#include "CWidgets/LcCWnd.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "lisystem.h"

#include <map>
#include <vector>

class FakeEntityControl : public LcCWnd
{
public:
    struct Code
    {
        unsigned code;
        void *value;
        int children;
    };
    struct Style
    {
        unsigned long long remove;
        unsigned long long add;
    };

    explicit FakeEntityControl(QWidget *parent = nullptr) : LcCWnd(parent) {}

    // The creator the tests register in place of the controls' own: a
    // recording control inside parent.
    static long Create(LcWidget *widget, void *parent, const char *, unsigned, unsigned, unsigned)
    {
        auto *control = new FakeEntityControl(static_cast<QWidget *>(parent));
        widget->SetWindow(control);
        return 0;
    }

    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override
    {
        styles.push_back({remove, add});
        return LcCWnd::LFM_ModifyStyle(remove, add);
    }
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override
    {
        codes.push_back({id, value, children});
        // Pairs passed by address live only during the call.
        if (id == 0x50003) {
            const auto *pair = static_cast<const int *>(value);
            spacing.push_back({pair[0], pair[1]});
        } else if (id == 0x60008) {
            bold.push_back(*static_cast<const LcWidgetTreeCtrl::EntityBold *>(value));
        }
        return answer;
    }
    unsigned LFM_GetValue(unsigned id, LtData *value) override
    {
        asked.push_back(id);
        const auto found = values.find(id);
        if (found == values.end())
            return 2;
        value->type = LtTypeGenericPtr;
        value->value.ptr = found->second;
        return 0;
    }

    std::vector<Code> codes;
    std::vector<Style> styles;
    std::vector<std::pair<int, int>> spacing;
    std::vector<LcWidgetTreeCtrl::EntityBold> bold;
    std::vector<unsigned> asked;
    std::map<unsigned, void *> values;
    unsigned answer = 0;
};
