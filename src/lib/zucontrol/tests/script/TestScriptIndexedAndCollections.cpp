// What a script does with properties that take indexes and with
// collections, over a real state object: hiding and requiring items, an
// Item put that replaces a saved view, and #, pairs and _NewEnum over the
// saved views, checked against the kernel.
#include "ScriptStateKit.h"
#include "find/tkOpSelection.h"
#include "kernelex/LcOpKernelEx.h"
#include "standard/LcOpSavedViewsElement.h"
#include "views/LcOpGroupView.h"

using namespace scripttest;

namespace
{

// Runs Lua statements against m_state and checks the outcome twice, in the script's globals and in
// the kernel's own data. SelectionOf and KernelViewNames supply the kernel's side, while CodeOf
// turns an error raised by a statement into its number. Script blocks run one after another in the
// same parser, so globals such as all and views carry over from one block to the next within a
// test.
class ScriptIndexed : public ScriptStateFixture
{
protected:
    // The kernel's selection behind the script's global `name`.
    const LcOpSelection *SelectionOf(const char *name)
    {
        // Kept in a member so that the wrapper stays referenced while the caller uses the kernel
        // pointer; the next call replaces it.
        m_keep = Global(name);
        EXPECT_EQ(m_keep.vt, VT_DISPATCH) << name;
        return m_keep.vt == VT_DISPATCH ? tkOpSelection::Unwrap(m_keep.pdispVal, true) : nullptr;
    }
    // The names of the top saved views, as the kernel has them.
    std::string KernelViewNames()
    {
        const auto *element = LcOpSavedViewsElement::Get(m_kernel.get());
        // A text no list of view names in these tests equals, so a missing element fails the
        // comparison instead of crashing.
        if (!element)
            return "<no saved views>";
        std::string names;
        const LcOpGroupView &root = element->Get();
        for (int i = 0; i < root.GetNumChildren(); ++i) {
            const char16_t *name = reinterpret_cast<const char16_t *>(root.GetChild(i)->GetName());
            std::string ascii;
            // Cuts each 16-bit character down to a char, which is right for the ASCII names used
            // here. A null name adds nothing.
            for (; name && *name; ++name)
                ascii += static_cast<char>(*name);
            // The space goes before every name but the first: A, D and C become "A D C".
            names += (i ? " " : "") + ascii;
        }
        return names;
    }

    // The automation error code (500-513) the statement raised; 0 when it
    // raised none or another error.
    int CodeOf(const std::string &statement)
    {
        // The statement runs inside pcall, so its error does not fail the block and Script must
        // still return "". The error lands in the global failure, as the description when it is a
        // table and as plain text otherwise.
        EXPECT_EQ(Script("local ok, e = pcall(function() " + statement +
                         " end)\n"
                         "failure = ok and '' or (type(e) == 'table' and e.description or tostring(e))\n"),
                  "");
        return ErrorCodeOf(GlobalText("failure"));
    }

    LcAuVariant m_keep;
};

TEST_F(ScriptIndexed, HiddenAndRequiredAreSetThroughAnIndex)
{
    // Left as a global because each case below is a separate block and could not see a local.
    ASSERT_EQ(Script("all = m_state:ObjectFactory(18)\n"
                     "all:SelectAll()\n"),
              "");
    const LcOpSelection *all = SelectionOf("all");
    ASSERT_NE(all, nullptr);
    // Both flags start out false, so the first two cases each make a visible change.
    ASSERT_FALSE(m_kernel->IsSelectionHidden(all));
    ASSERT_FALSE(m_kernel->IsSelectionRequired(all));

    // The cases build on each other and must keep their order. Hidden and required go through
    // true/false, true/true, false/true and false/false, which also shows that setting one leaves
    // the other alone.
    struct Case
    {
        const char *script;
        bool hidden, required;
    } cases[] = {
        {"m_state.SelectionHidden[all] = true\n"
         "assert(m_state.SelectionHidden[all] == true)\n"
         "assert(m_state:SelectionHidden(all) == true)   -- the call form reads as before\n"
         "assert(m_state.SelectionHidden(all) == true)\n"
         "assert(m_state.SelectionRequired[all] == false)\n",
         true, false},
        {"m_state.SelectionRequired[all] = true\n"
         "assert(m_state.SelectionRequired[all] == true)\n",
         true, true},
        {"local hidden = m_state.SelectionHidden   -- the property kept as a value\n"
         "hidden[all] = false\n"
         "assert(hidden[all] == false)\n",
         false, true},
        {"m_state.SelectionRequired[all] = false\n", false, false},
    };
    for (const Case &c : cases) {
        // ASSERT, as a case that failed would leave the wrong state for the next one.
        ASSERT_EQ(Script(c.script), "") << c.script;
        EXPECT_EQ(m_kernel->IsSelectionHidden(all) != 0, c.hidden) << c.script;
        EXPECT_EQ(m_kernel->IsSelectionRequired(all) != 0, c.required) << c.script;
    }
}

TEST_F(ScriptIndexed, AnIndexedPropertyUsedWithoutItsIndexSaysHowToWriteIt)
{
    ASSERT_EQ(Script("all = m_state:ObjectFactory(18)\n"), "");
    // Covers too few indexes, both none and one of two, and values that cannot be passed: a table
    // gives the type mismatch code 0x80020005, and a lone byte C3 starts a UTF-8 sequence it does
    // not finish. Reading without an index is no error, so the last case raises the text itself to
    // get it back from Script.
    struct Case
    {
        const char *script;
        const char *message;
    } cases[] = {
        {"m_state.SelectionHidden = true",
         "'SelectionHidden' takes 1 index before its value: write obj.SelectionHidden[index] = value"},
        {"m_state.PluginOption = 1",
         "'PluginOption' takes 2 indexes before its value: write obj.PluginOption[index][index] = value"},
        {"m_state.PluginOption['x'] = 1", "'PluginOption' takes 2 indexes before its value"},
        {"m_state.SelectionHidden[all] = {}",
         "the value given to 'SelectionHidden' has the wrong type (0x80020005)"},
        {"m_state.SelectionHidden[all] = '\\xC3'",
         "the value given to 'SelectionHidden' has no automation form"},
        {"error(tostring(m_state.SelectionHidden))", "indexed property 'SelectionHidden'"},
    };
    for (const Case &c : cases)
        EXPECT_NE(Script(c.script).find(c.message), std::string::npos)
            << c.script << ": " << (m_errors.m_got.empty() ? "no error" : m_errors.m_got[0].description);
    // The member's own refusal comes through the index form as through Invoke.
    EXPECT_EQ(CodeOf("m_state.SelectionHidden[m_state:ObjectFactory(33)] = true"), 505);
}

TEST_F(ScriptIndexed, CollectionsHaveLengthPairsAnEnumeratorAndAnItemPut)
{
    // Reads the three views in three ways before the put, then replaces the middle one and reads
    // it back through both the index form and the call form.
    ASSERT_EQ(Script("views = m_state:SavedViews()\n"
                     "for _, name in ipairs({'A', 'B', 'C'}) do\n"
                     "  local v = m_state:ObjectFactory(11)\n"
                     "  v.name = name\n"
                     "  views:Add(v)\n"
                     "end\n"
                     "length = #views\n"
                     "local seen = {}\n"
                     "for i, v in pairs(views) do seen[#seen + 1] = i .. '=' .. v.name end\n"
                     "paired = table.concat(seen, ' ')\n"
                     "local listed = {}\n"
                     "for v in views._NewEnum do listed[#listed + 1] = v.name end\n"
                     "enumerated = table.concat(listed, ' ')\n"
                     "local d = m_state:ObjectFactory(11)\n"
                     "d.name = 'D'\n"
                     "views.Item[2] = d\n"
                     "second = views.Item[2].name .. ' ' .. views:Item(2).name\n"),
              "");
    EXPECT_EQ(Global("length").lVal, 3);
    EXPECT_EQ(GlobalText("paired"), "1=A 2=B 3=C");
    EXPECT_EQ(GlobalText("enumerated"), "A B C");
    EXPECT_EQ(GlobalText("second"), "D D");
    // D stands in B's place and the list still has three names, so the put replaced the item and
    // did not insert one.
    EXPECT_EQ(KernelViewNames(), "A D C");

    // An item that belongs to the collection already is not 'New'.
    EXPECT_EQ(CodeOf("views.Item[1] = views.Item[3]"), 510);
    // The refused put left the kernel's list as it was.
    EXPECT_EQ(KernelViewNames(), "A D C");
    // Item put with an index out of range.
    EXPECT_EQ(CodeOf("views.Item[4] = m_state:ObjectFactory(11)"), 507);
    // With three views the valid indexes are 1 to 3; 4 and 0 are the nearest ones outside.
    EXPECT_EQ(CodeOf("views.Item[0] = m_state:ObjectFactory(11)"), 507);
    // What is no collection says so.
    for (const char *script : {"return #m_state", "for k in pairs(m_state) do end"})
        EXPECT_NE(Script(script).find("it is no collection"), std::string::npos) << script;
}

TEST_F(ScriptIndexed, AnEnumeratorKeepsTheItemsOfItsTimeAndEndsForGood)
{
    // The enumerator is made while only A is in the collection, and B is added before its first
    // step. It is then called three times by hand, to look past its end.
    ASSERT_EQ(Script("views = m_state:SavedViews()\n"
                     "local v = m_state:ObjectFactory(11) v.name = 'A' views:Add(v)\n"
                     "local walk = views._NewEnum\n"
                     "local w = m_state:ObjectFactory(11) w.name = 'B' views:Add(w)\n"
                     "local first = walk()\n"
                     "got = first.name .. ' ' .. tostring(walk()) .. ' ' .. tostring(walk())\n"
                     "local n = 0\n"
                     "for _ in pairs(views) do n = n + 1 end\n"
                     "count = n\n"),
              "");
    // B is not seen, and a second call after the end gives nil again instead of starting over.
    EXPECT_EQ(GlobalText("got"), "A nil nil");
    // A fresh pairs loop sees both views, so B really was added.
    EXPECT_EQ(Global("count").lVal, 2);
}

} // namespace
