// The state object's member table: every member answers its name at its
// dispatch id; the members not driven elsewhere from Lua are driven here;
// deleting selected files removes a model and refuses to remove the last.
#include "StateTestKit.h"
#include "find/tkOpSelection.h"
#include "kernelex/LcOpKernelEx.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "selection/LcOpSelection.h"
#include "string/LcUWideString.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpTooltipTool.h"

using namespace statetest;

namespace
{

// One row of the member table: a scripting name and the dispatch id it must resolve to. Scripts
// and compiled callers can hold on to these ids, so an id that moves breaks them even when the
// name still works.
struct Member
{
    const char *name;
    DISPID id;
};

// Each constant is the first id of one block, and a member's id is the base plus its decimal slot
// number. ObjectFactory is S1 + 15, which is 0x6003000F. A property that can be read and written
// takes two slots but answers only at the first: CurrentView is at 16 and CurrentSelection at 18,
// so 17 does not appear.
constexpr DISPID S1 = 0x60030000, S2 = 0x60040000, S3 = 0x60050000, S4 = 0x60060000, S6 = 0x60080000;

// Each interface's table entries in order: the n-th entry has the low word
// n, and a property's put and get share the id of its first entry.
const Member kMembers[] = {
    {"tkReadOnly", 0x60020000},
    {"tkInvalidated", 0x60020001},
    {"tkHandle", 0x60020002},
    {"tkID", 0x60020003},
    {"Xtension", 0x60020004},
    {"tkProcess", 0x60020005},
    {"tkThread", 0x60020006},
    {"tkInit", 0x60020007},
    {"tkInvalidate", 0x60020008},
    {"tkLock", 0x60020009},
    {"tkOwn", 0x6002000A},
    {"ObjectName", 0x6002000B},
    {"Copy", 0x6002000C},
    {"NumTriangles", S1 + 0},
    {"GetBoundingBox", S1 + 1},
    {"GlobalAmbient", S1 + 2},
    {"SceneLights", S1 + 4},
    {"SavedView2NdxArray", S1 + 9},
    {"NdxArray2Node", S1 + 10},
    {"Node2NdxArray", S1 + 11},
    {"BeginEdit", S1 + 13},
    {"EndEdit", S1 + 14},
    {"ObjectFactory", S1 + 15},
    {"CurrentView", S1 + 16},
    {"CurrentSelection", S1 + 18},
    {"CurrentPartition", S1 + 20},
    {"GetEnum", S1 + 21},
    {"FrameRate", S1 + 22},
    {"ZoomInCurViewOnSel", S1 + 24},
    {"ZoomInCurViewOnCurSel", S1 + 25},
    {"ZoomInViewOnSel", S1 + 26},
    {"OverrideColor", S1 + 27},
    {"OverrideTransparency", S1 + 28},
    {"OverrideReset", S1 + 29},
    {"OverrideResetAll", S1 + 30},
    {"SelectionHidden", S1 + 31},
    {"SelectionRequired", S1 + 33},
    {"HiddenItemsResetAll", S1 + 35},
    {"RequiredItemsResetAll", S1 + 36},
    {"EventsEnabled", S1 + 37},
    {"BackgroundColor", S1 + 42},
    {"HeadlightAmbient", S1 + 44},
    {"HeadlightIntensity", S1 + 46},
    {"SeekSelection", S1 + 48},
    {"CurrentPlanView", S1 + 49},
    {"CurrentSectionView", S1 + 51},
    {"AreaCullThreshold", S1 + 53},
    {"MaxNearDistance", S1 + 55},
    {"MinFarDistance", S1 + 57},
    {"TwoSided", S1 + 60},
    {"ViewAll", S1 + 62},
    {"StopMovement", S1 + 63},
    {"OverrideTransform", S2 + 0},
    {"OverrideTransformReset", S2 + 1},
    {"OverrideTransformResetAll", S2 + 2},
    {"CurrentFindSpec", S3 + 0},
    {"GetAttributeProperties", S3 + 2},
    {"StdName", S3 + 3},
    {"SetOverrideURL", S3 + 4},
    {"GetOverrideURL", S3 + 5},
    {"OverrideURLReset", S3 + 6},
    {"OverrideURLResetAll", S3 + 7},
    {"DeleteSelectedFiles", S3 + 8},
    {"URLsEnabled", S3 + 10},
    {"IsComposite", S3 + 12},
    {"GetMeasureFirstPos", S3 + 13},
    {"GetMeasureEndPos", S3 + 14},
    {"GetMeasureDiff", S3 + 15},
    {"GetMeasureValue", S3 + 16},
    {"SmartTagsEnabled", S3 + 18},
    {"GetFirstInstanceOfNode", S4 + 0},
    {"ZoomInCurViewOnBoundingBox", S4 + 1},
    {"SmartTagText", S4 + 2},
    {"StartInteractive", S6 + 0},
    {"EndInteractive", S6 + 1},
    {"GetCurrentFilename", S6 + 2},
};

// Adds nothing to the shared fixture; it gives these tests a suite name of their own. googletest
// builds a new fixture object for each test.
class StateMembers : public StateFixture
{};

// Checks only the step from name to id and invokes no member, so the order of the table's rows
// does not matter here.
TEST_F(StateMembers, EveryMemberAnswersItsNameAtItsId)
{
    // EXPECT rather than ASSERT lets the loop run on after a mismatch, so a shifted block shows up
    // as a full list of wrong names.
    for (const Member &m : kMembers) {
        EXPECT_EQ(IdOf(State(), m.name), m.id) << m.name;
    }
    // Names are matched without case, as scripts spell them.
    EXPECT_EQ(IdOf(State(), "objectfactory"), S1 + 15);
    // An unknown name must give DISPID_UNKNOWN rather than the id of some near match.
    EXPECT_EQ(IdOf(State(), "NoSuchMember"), DISPID_UNKNOWN);
}

// Goes through three selections in turn: none, everything, and only the second file. The first two
// must be refused with 500 and leave the models alone; the third must succeed.
TEST_F(StateMembers, DeletingSelectedFilesRemovesAModelButNeverTheLast)
{
    // Nothing selected: nothing to delete.
    EXPECT_EQ(InvokeId(State(), S3 + 8, DISPATCH_METHOD).code, 500);
    // Each element of the path becomes one UTF-16 unit with no decoding, which fits a plain ASCII
    // path. The string is a named local so that its buffer stays valid during the call below.
    const std::u16string name(m_document.begin(), m_document.end());
    // The fixture's own document is appended a second time, which gives models 0 and 1 without
    // needing another test file.
    ASSERT_EQ(
        m_kernel->AppendFile(LcUWideString(reinterpret_cast<const unsigned short *>(name.c_str())), nullptr),
        1);
    ASSERT_NE(m_kernel->GetModel(1), nullptr);
    ASSERT_EQ(m_kernel->GetFileCount(), 2);
    // The path of file index 1, kept to build a selection that holds this file alone. It is a
    // plain pointer and is not used again once the file is deleted.
    const LcOaPathLink *second = m_kernel->FileToPath(1);
    ASSERT_NE(second, nullptr);

    // Every model selected: the last one is never removed.
    m_kernel->SelectAll();
    // With both files selected the refusal is all or nothing: model 1 must still be there
    // afterwards, not only the last remaining one.
    EXPECT_EQ(InvokeName(State(), "DeleteSelectedFiles", DISPATCH_METHOD).code, 500);
    ASSERT_NE(m_kernel->GetModel(1), nullptr);

    LcAuPtr<IDispatch> sel =
        AsDispatch(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(18)}).value);
    // Fills the native selection behind the scripting object directly, so it holds one path, that
    // of the second file.
    tkOpSelection::Unwrap(sel.Get(), true)->AddPath(second);
    // The put replaces the selection left by SelectAll. Without it both models would still be
    // selected and the deletion would be refused again.
    ASSERT_EQ(InvokeName(State(), "CurrentSelection", DISPATCH_PROPERTYPUT, {Dispatch(sel.Get())}).hr, S_OK);
    // Asks the kernel's own check first, so a failure here points to the selection and a failure
    // on the next call points to the deletion.
    ASSERT_TRUE(m_kernel->IsDeleteSelectionOk());
    ASSERT_EQ(InvokeName(State(), "DeleteSelectedFiles", DISPATCH_METHOD).hr, S_OK);
    // Deleting index 1 of 0 and 1 leaves a count of 1, with model 0 in place and nothing at index
    // 1.
    EXPECT_EQ(m_kernel->GetFileCount(), 1);
    EXPECT_NE(m_kernel->GetModel(0), nullptr);
    EXPECT_EQ(m_kernel->GetModel(1), nullptr);
}

// Drives the members through the script binding, then looks at the kernel from C++ to see that the
// puts arrived there.
TEST_F(StateMembers, LuaReachesTheRemainingMembers)
{
    // In the script, refusals are compared by their message text, where the C++ tests compare
    // numbers: DeleteSelectedFiles with nothing selected is 500 there and the "Unspecific" text
    // here.
    RunLua({{"state", State()}}, R"(
        local amb = state:ObjectFactory(3)
        amb:SetValue(0.1, 0.2, 0.3)
        state.GlobalAmbient = amb
        assert(state.GlobalAmbient.data2 == 0.2)
        state.AreaCullThreshold = 4
        state.MaxNearDistance = 5
        state.MinFarDistance = 6
        assert(state.AreaCullThreshold == 4 and state.MaxNearDistance == 5 and state.MinFarDistance == 6)
        state.HeadlightAmbient = 0.25
        assert(state.HeadlightAmbient == 0.25)
        state.URLsEnabled = false
        assert(state.URLsEnabled == false)
        state.SmartTagsEnabled = true
        assert(state.SmartTagsEnabled == true)
        local invalid = "<<Tarnwick Error - Element not present>>"
        assert(code_of(function() return state:GetMeasureFirstPos() end) == invalid)
        assert(code_of(function() return state:GetMeasureDiff() end) == invalid)
        assert(code_of(function() return state:GetMeasureValue() end) == invalid)
        local none = "<<Tarnwick Error - Unspecific>>"
        assert(code_of(function() state:DeleteSelectedFiles() end) == none)
        assert(code_of(function() state:StopMovement() end) == none)
        assert(code_of(function() state:StartInteractive() end) == none)
        assert(code_of(function() state:EndInteractive() end) == none)
        state:ZoomInCurViewOnCurSel()
        state:OverrideTransformResetAll()
        state:OverrideURLResetAll()
        local ni = "<<Tarnwick Error - Not implemented>>"
        assert(code_of(function() return state:SavedView2NdxArray(state) end) == ni)
        assert(code_of(function() return state:NdxArray2Node(1) end) == ni)
        assert(code_of(function() return state:Node2NdxArray(state) end) == ni)
        local all = state:ObjectFactory(18)
        all:SelectAll()
        local red = state:ObjectFactory(3)
        red:SetValue(1, 0, 0)
        state:OverrideColor(all, red)
        state:OverrideTransparency(all, 0.5)
        state:OverrideTransform(all, state:ObjectFactory(24))
        state:OverrideTransformReset(all)
        state:OverrideURLReset(all)
        state:ZoomInViewOnSel(all, state:ObjectFactory(7))
        state.CurrentSectionView = state:ObjectFactory(7)
        assert(state.CurrentSectionView.ObjectName == "tkOpAnonView")
        local box = state:ObjectFactory(1)
        local lo, hi = state:ObjectFactory(2), state:ObjectFactory(2)
        hi:SetValue(1, 1, 1)
        box.min_pos = lo
        box.max_pos = hi
        state:ZoomInCurViewOnBoundingBox(box, 1.5)
        local p = state.CurrentPartition
        assert(state:IsComposite(p) == false or state:IsComposite(p) == true)
        local first = state:GetFirstInstanceOfNode(p)
        assert(first.ObjectName == "tkOaPath")
        assert(type(state:SmartTagText(first)) == "string")
        assert(code_of(function() return state:SmartTagText(p) end) == "<<Tarnwick Error - Invalid object>>")
        assert(state:StdName(3, false) ~= "")
    )");
    // The script set URLsEnabled to false and SmartTagsEnabled to true. Reading the kernel's tools
    // shows that the values went through to them and were not just remembered by the state object.
    EXPECT_EQ(m_kernel->GetHyperLinkTool()->GetHyperlinksEnabled(), 0);
    EXPECT_NE(m_kernel->GetTooltipTool()->GetTooltipsEnabled(), 0);
    // The script passed 0.1, 0.2 and 0.3, so index 2 holds the third component. The exact
    // comparison works only if the value stays a double all the way; a trip through float would
    // give about 0.30000001.
    EXPECT_EQ(m_kernel->GetPartition()->GetGlobalAmbient()[2], 0.3);
}

} // namespace
