// Without the materials module loaded (this test program does not load
// it), the control finds no table of its calls and lists no element object:
// the state's plug-ins have no item for it, and a material copy through a
// mapping reports 500.
#include <gtest/gtest.h>

#include "values/ValueTestKit.h"
#include "vistrel/LcOwScriptModule.h"
#include "vistrel/tkOwVistrelElement.h"

TEST(VistrelWithoutModule, NoTableAndNoElementObject)
{
    ValueState state;
    EXPECT_EQ(LcOwScriptModule::Calls(), nullptr);
    EXPECT_FALSE(tkOwVistrelElement::Make(&state.state, state.Writable()));
    bool raised = false;
    try {
        LcOwScriptModule::Require();
    } catch (const LcOcomErr &e) {
        raised = e.GetCode() == LcOcomErr::eUNSPECIFIC;
    }
    EXPECT_TRUE(raised);
}
