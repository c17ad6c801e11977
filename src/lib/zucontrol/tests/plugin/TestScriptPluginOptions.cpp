// A script sets a plug-in's options through the index form of the
// PluginOptions and PluginOption puts, and the plug-in takes the values.
#include "PluginTestKit.h"

namespace
{
using namespace plugintest;

// The name the state object and the kernel know the plug-in by. Create takes the programmatic
// identifier "TkTest.Export" instead, so the two are not interchangeable.
constexpr const char *kAlpha = "tkCOMExportPluginBase_Alpha";

class ScriptPluginOptions : public PluginFixture
{
protected:
    // Reads an option back outside Lua, so a script's write is checked against what the state
    // object answers. The HRESULT is dropped; a failed read shows only through the variant's type
    // or value.
    LcAuVariant Option(const char *option)
    {
        return InvokeName(State(), "PluginOption", DISPATCH_PROPERTYGET,
                          {LcAuVariant::Str(kAlpha), LcAuVariant::Str(option)})
            .value;
    }
};

TEST_F(ScriptPluginOptions, OneOptionIsSetWithTwoIndexes)
{
    ASSERT_EQ(Create("TkTest.Export").hr, S_OK);
    // Verbose has to start as true, or finding false after the script would prove nothing.
    ASSERT_EQ(Option("Verbose").boolVal, VARIANT_TRUE);
    // One option is written by bracket and the other by dot, then both are read in call and index
    // form. 0.125 is exact in binary, so == is a fair comparison.
    RunLua({{"m_state", State()}}, "local name = '" + std::string(kAlpha) +
                                       "'\n"
                                       "m_state.PluginOption[name]['Verbose'] = false\n"
                                       "m_state.PluginOption[name].Scale = 0.125\n"
                                       "assert(m_state.PluginOption[name]['Scale'] == 0.125)\n"
                                       "assert(m_state:PluginOption(name, 'Verbose') == false)\n"
                                       "local of = m_state.PluginOption[name]   -- one index given\n"
                                       "assert(of.Verbose == false and of('Scale') == 0.125)\n");
    // The type is checked too: the option must still be a boolean, not merely something that reads
    // as zero.
    EXPECT_EQ(Option("Verbose").vt, VT_BOOL);
    EXPECT_EQ(Option("Verbose").boolVal, VARIANT_FALSE);
    EXPECT_EQ(Option("Scale").dblVal, 0.125);
    // The plug-in's refusal arrives as the member's error.
    RunLua({{"m_state", State()}},
           "local ok, e = pcall(function() m_state.PluginOption['nobody']['Scale'] = 1 end)\n"
           "assert(not ok and e.code ~= nil, tostring(e))\n");
}

TEST_F(ScriptPluginOptions, TheWholeVectorIsGivenBackWithOneIndex)
{
    ASSERT_EQ(Create("TkTest.Export").hr, S_OK);
    // Changing p.value alters the vector the script holds; the last line hands the whole vector
    // back. The counter makes a loop that matched no option fail with its own message.
    RunLua({{"m_state", State()}}, "local name = '" + std::string(kAlpha) +
                                       "'\n"
                                       "local options = m_state.PluginOptions[name]\n"
                                       "local set = 0\n"
                                       "for _, p in pairs(options:Properties()) do\n"
                                       "  if p.name == 'Scale' then p.value = 4.5 set = set + 1 end\n"
                                       "end\n"
                                       "assert(set == 1, 'no Scale among the options')\n"
                                       "m_state.PluginOptions[name] = options\n");
    EXPECT_EQ(Option("Scale").vt, VT_R8);
    EXPECT_EQ(Option("Scale").dblVal, 4.5);
}

} // namespace
