// The control's automation interface member by member: every member's
// dispatch identifier and kind in interface order, the members that need
// the window, flags that count only VARIANT_TRUE as true, selection
// highlighting through the global properties, picking a pixel, the hidden
// extension names and the property-change sinks' refusals — through Invoke
// by identifier and by name and from Lua.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ControlTestKit.h"
#include "IPropertyNotifySink.h"
#include "convert/LcOcomValueConvert.h"
#include "error/LcOcomErr.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "state/LcOpState.h"
#include "values/ValueTestKit.h"
#include "driver/LcNvNavDriver.h"
#include "window/LcOmWindow.h"

using namespace controltest;

namespace
{
class ControlMembers : public ControlFixture
{
protected:
    IDispatch *Disp() const { return static_cast<IDispatch *>(m_itf); }

    void OpenPlant()
    {
        MakeWindow();
        ASSERT_EQ(m_itf->put_SRC(Bstr(Plant())), S_OK);
        m_control->GetWindow()->InvalidateRect();
        ProcessEvents();
        ControlViewer *viewer = m_control->GetViewer();
        for (int i = 0; i < 1000 && (m_control->GetNavigation()->GetDriverState() != LcNvNavDriver::eIDLE ||
                                     viewer->GetNavWnd().IsTimeEventArmed() ||
                                     viewer->GetNavWnd().IsDelayedRedrawArmed());
             ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_EQ(m_control->GetNavigation()->GetDriverState(), LcNvNavDriver::eIDLE);
    }
};

struct Row
{
    const char *name;
    DISPID id;
    std::uint16_t kind;
};

constexpr std::uint16_t kGet = DISPATCH_PROPERTYGET;
constexpr std::uint16_t kPut = DISPATCH_PROPERTYPUT;
constexpr std::uint16_t kMethod = DISPATCH_METHOD;

// The interface in slot order: ItkControl, then what each later version adds.
const Row kRows[] = {
    {"ShowProgress", 1, kGet},
    {"ShowProgress", 1, kPut},
    {"_State", 2, kGet},
    {"_State", 2, kPut},
    {"LocalisationCode", 3, kGet},
    {"LocalisationCode", 3, kPut},
    {"SRC", 5, kGet},
    {"SRC", 5, kPut},
    {"Xtension", 0x6002000A, kMethod},
    {"State", 0x6002000B, kGet},
    {"HighlightSelection", 0x6002000C, kPut},
    {"HighlightSelection", 0x6002000C, kGet},
    {"NavigationMode", 0x6002000E, kPut},
    {"NavigationMode", 0x6002000E, kGet},
    {"SelectionBehaviour", 0x60020010, kPut},
    {"SelectionBehaviour", 0x60020010, kGet},
    {"UserModeSelection", 0x60020012, kPut},
    {"UserModeSelection", 0x60020012, kGet},
    {"PickPixel", 0x60020014, kMethod},
    {"AnimationCommand", 0x60020015, kMethod},
    {"SaveFile", 0x60020016, kMethod},
    {"AppendFile", 0x60020017, kMethod},
    {"AutoSetFocusMode", 0x60030000, kPut},
    {"AutoSetFocusMode", 0x60030000, kGet},
    {"SyncSRC", 0x60030002, kMethod},
    {"SyncAppendFile", 0x60030003, kMethod},
    {"APIState", 0x60030004, kGet},
    {"SRC_As", 0x60040000, kMethod},
    {"SyncSRC_As", 0x60040001, kMethod},
    {"AppendFile_As", 0x60040002, kMethod},
    {"SyncAppendFile_As", 0x60040003, kMethod},
    {"SaveFile_As", 0x60040004, kMethod},
    {"ForceEvents", 0x60050000, kPut},
    {"ForceEvents", 0x60050000, kGet},
    {"ProgressMsg", 0x60060000, kPut},
    {"ProgressMsg", 0x60060000, kGet},
};

// An argument passed by reference to `v`.
LcAuVariant ByRef(LcAuVariant *v)
{
    LcAuVariant r;
    r.vt = VT_BYREF | VT_VARIANT;
    r.pvarVal = v;
    return r;
}

std::string Narrow16(const LcUWideString &text)
{
    return text.GetString() ? LcAuNarrow(text.GetString(), std::size_t(text.GetLength())) : std::string();
}

class RefusingSink : public LcAuDispatchImpl<IPropertyNotifySink>
{
public:
    RefusingSink() : LcAuDispatchImpl<IPropertyNotifySink>(kIPropertyNotifySinkTable) {}
    HRESULT OnChanged(std::int32_t id) override
    {
        m_calls.push_back("changed " + std::to_string(id));
        return S_OK;
    }
    HRESULT OnRequestEdit(std::int32_t id) override
    {
        m_calls.push_back("edit " + std::to_string(id));
        return m_refuse ? S_FALSE : S_OK;
    }
    std::vector<std::string> m_calls;
    bool m_refuse = true;
};
} // namespace

TEST_F(ControlMembers, TheTableListsEveryMemberInInterfaceOrderWithItsIdentifier)
{
    const std::size_t count = sizeof kRows / sizeof kRows[0];
    ASSERT_EQ(std::size(kItkControl5Members), count);
    for (std::size_t i = 0; i < count; ++i) {
        const LcAuMember &m = kItkControl5Members[i];
        EXPECT_EQ(std::string(m.name), kRows[i].name) << i;
        EXPECT_EQ(m.id, kRows[i].id) << kRows[i].name;
        EXPECT_EQ(m.kind, kRows[i].kind) << kRows[i].name;
        // Names are found without regard to case.
        std::string lower = kRows[i].name;
        for (char &c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(IdOf(Disp(), kRows[i].name), kRows[i].id);
        EXPECT_EQ(IdOf(Disp(), lower.c_str()), kRows[i].id);
    }
    // A pick answers a fragment and three positions written by reference.
    const LcAuMember &pick = kItkControl5Members[18];
    ASSERT_EQ(pick.paramCount, 7u);
    EXPECT_EQ(pick.result, VT_DISPATCH);
    for (unsigned i = 4; i < 7; ++i)
        EXPECT_EQ(pick.params[i].flags, kLcAuOut) << i;
    // The older interfaces are the same object.
    for (const IID *iid : {&IID_ItkControl, &IID_ItkControl2, &IID_ItkControl3, &IID_ItkControl4}) {
        void *p = nullptr;
        ASSERT_EQ(m_itf->QueryInterface(*iid, &p), S_OK);
        EXPECT_EQ(p, static_cast<void *>(m_itf));
        m_itf->Release();
    }
}

TEST_F(ControlMembers, MembersThatNeedTheWindowFailWithoutOneByIdByNameAndFromLua)
{
    struct Case
    {
        const char *name;
        std::uint16_t kind;
        std::vector<LcAuVariant> args;
    };
    LcAuVariant pos[3];
    const std::vector<Case> cases = {
        {"HighlightSelection", kPut, {LcAuVariant::Bool(true)}},
        {"HighlightSelection", kGet, {}},
        {"NavigationMode", kPut, {LcAuVariant::I4(3)}},
        {"NavigationMode", kGet, {}},
        {"SelectionBehaviour", kPut, {LcAuVariant::I4(1)}},
        {"SelectionBehaviour", kGet, {}},
        {"State", kGet, {}},
        {"APIState", kGet, {}},
        {"AnimationCommand", kMethod, {LcAuVariant::I4(16)}},
        {"PickPixel",
         kMethod,
         {LcAuVariant::I4(10), LcAuVariant::I4(10), LcAuVariant::I4(1), LcAuVariant::I4(0), ByRef(&pos[0]),
          ByRef(&pos[1]), ByRef(&pos[2])}},
    };
    for (const Case &c : cases) {
        CallResult byName = InvokeName(Disp(), c.name, c.kind, c.args);
        EXPECT_EQ(byName.hr, E_FAIL) << c.name;
        EXPECT_EQ(byName.code, 0) << c.name;
        CallResult byId = InvokeId(Disp(), IdOf(Disp(), c.name), c.kind, c.args);
        EXPECT_EQ(byId.hr, E_FAIL) << c.name;
    }
    // A script sees the same failures as the HRESULT E_FAIL.
    RunLua({{"control", Disp()}},
           "local function hr_of(f) local ok, e = pcall(f) assert(not ok) return e.code end\n"
           "local E_FAIL = 0x80004005\n"
           "assert(hr_of(function() return control.HighlightSelection end) == E_FAIL)\n"
           "assert(hr_of(function() control.NavigationMode = 2 end) == E_FAIL)\n"
           "assert(hr_of(function() return control.SelectionBehaviour end) == E_FAIL)\n"
           "assert(hr_of(function() return control.State end) == E_FAIL)\n"
           "assert(hr_of(function() return control:PickPixel(1, 1, 1, 0) end) == E_FAIL)\n"
           "assert(hr_of(function() return control:AnimationCommand(16) end) == E_FAIL)\n");
    // The appending forms with a file type are not implemented and tell no
    // sink anything.
    for (const char *name : {"AppendFile_As", "SyncAppendFile_As"}) {
        CallResult r = InvokeName(Disp(), name, kMethod, {LcAuVariant::Str("plant.tkd"), LcAuVariant::I4(2)});
        EXPECT_EQ(r.hr, E_NOTIMPL) << name;
    }
    EXPECT_TRUE(m_sink->m_events.empty());
}

TEST_F(ControlMembers, FlagsCountOnlyVariantTrueAsTrue)
{
    MakeWindow();
    const char *flags[] = {"ShowProgress", "HighlightSelection", "UserModeSelection", "AutoSetFocusMode",
                           "ForceEvents"};
    struct Put
    {
        VARIANT_BOOL given;
        VARIANT_BOOL read;
    };
    // A value of the wrong type reaches the member converted to a flag, so
    // the raw values are given as VT_BOOL.
    const Put puts[] = {{VARIANT_TRUE, VARIANT_TRUE}, {1, VARIANT_FALSE}, {VARIANT_TRUE, VARIANT_TRUE},
                        {0, VARIANT_FALSE},           {2, VARIANT_FALSE}, {-2, VARIANT_FALSE}};
    for (const char *name : flags) {
        const DISPID id = IdOf(Disp(), name);
        for (const Put &p : puts) {
            LcAuVariant v;
            v.vt = VT_BOOL;
            v.boolVal = p.given;
            EXPECT_EQ(InvokeId(Disp(), id, kPut, {v}).hr, S_OK) << name << " " << p.given;
            CallResult r = InvokeName(Disp(), name, kGet);
            EXPECT_EQ(r.hr, S_OK);
            EXPECT_EQ(r.value.vt, VT_BOOL);
            EXPECT_EQ(r.value.boolVal, p.read) << name << " " << p.given;
        }
    }
    // From a script a Lua true is VARIANT_TRUE.
    RunLua({{"control", Disp()}}, "control.ForceEvents = true\n"
                                  "assert(control.ForceEvents == true)\n"
                                  "control.AutoSetFocusMode = false\n"
                                  "assert(control.AutoSetFocusMode == false)\n");
}

TEST_F(ControlMembers, HighlightSelectionGoesThroughTheSelectionOptionsToTheViewer)
{
    MakeWindow();
    ControlKernel *kernel = m_control->GetKernel();
    ControlViewer *viewer = m_control->GetViewer();
    // The window switched highlighting on.
    EXPECT_EQ(kernel->GetOmGlobalProps().m_select.m_highlight, 0);
    EXPECT_NE(viewer->GetHighlightAppearance(), nullptr);
    ASSERT_EQ(InvokeName(Disp(), "HighlightSelection", kPut, {LcAuVariant::Bool(false)}).hr, S_OK);
    EXPECT_EQ(kernel->GetOmGlobalProps().m_select.m_highlight, 1);
    EXPECT_EQ(viewer->GetHighlightAppearance(), nullptr);
    EXPECT_EQ(InvokeName(Disp(), "HighlightSelection", kGet).value.boolVal, VARIANT_FALSE);
    RunLua({{"control", Disp()}}, "assert(control.HighlightSelection == false)\n"
                                  "control.HighlightSelection = true\n"
                                  "assert(control.HighlightSelection == true)\n");
    EXPECT_EQ(kernel->GetOmGlobalProps().m_select.m_highlight, 0);
    EXPECT_NE(viewer->GetHighlightAppearance(), nullptr);
    // The behaviour is stored in the same options; a number that names no
    // behaviour is error 508 and leaves the one stored.
    for (int behaviour : {0, 2, 6, 7}) {
        ASSERT_EQ(InvokeId(Disp(), 0x60020010, kPut, {LcAuVariant::I4(behaviour)}).hr, S_OK);
        EXPECT_EQ(kernel->GetOmGlobalProps().m_select.m_behaviour, behaviour);
        EXPECT_EQ(InvokeId(Disp(), 0x60020010, kGet).value.lVal, behaviour);
    }
    for (int behaviour : {-1, 8, 99}) {
        EXPECT_EQ(InvokeId(Disp(), 0x60020010, kPut, {LcAuVariant::I4(behaviour)}).code, 508) << behaviour;
        EXPECT_EQ(kernel->GetOmGlobalProps().m_select.m_behaviour, 7);
    }
}

TEST_F(ControlMembers, PickPixelAnswersTheFragmentAndThePositionOrError500)
{
    OpenPlant();
    // The middle of the window shows the plant.
    LcAuVariant p1, p2, p3;
    p1.vt = VT_I4; // whatever the host passed is replaced
    p1.lVal = 7;
    const auto byRef = ByRef;
    CallResult r = InvokeName(Disp(), "PickPixel", kMethod,
                              {LcAuVariant::I4(kWidth / 2), LcAuVariant::I4(kHeight / 2), LcAuVariant::I4(3),
                               LcAuVariant::I4(0), byRef(&p1), byRef(&p2), byRef(&p3)});
    ASSERT_EQ(r.hr, S_OK) << r.description;
    ASSERT_EQ(r.value.vt, VT_DISPATCH);
    ASSERT_NE(r.value.pdispVal, nullptr);
    ASSERT_EQ(p1.vt, VT_R8);
    ASSERT_EQ(p2.vt, VT_R8);
    ASSERT_EQ(p3.vt, VT_R8);
    // The picked point lies in the picked fragment's world box.
    CallResult box = InvokeName(r.value.pdispVal, "GetWorldBox", kMethod);
    ASSERT_EQ(box.hr, S_OK) << box.description;
    const double point[3] = {p1.dblVal, p2.dblVal, p3.dblVal};
    CallResult lo = InvokeName(box.value.pdispVal, "min_pos", kGet);
    CallResult hi = InvokeName(box.value.pdispVal, "max_pos", kGet);
    ASSERT_EQ(lo.hr, S_OK);
    ASSERT_EQ(hi.hr, S_OK);
    const char *data[3] = {"data1", "data2", "data3"};
    for (int i = 0; i < 3; ++i) {
        const double low = InvokeName(lo.value.pdispVal, data[i], kGet).value.dblVal;
        const double high = InvokeName(hi.value.pdispVal, data[i], kGet).value.dblVal;
        EXPECT_LT(low, high) << i;
        EXPECT_GE(point[i], low - 1e-3) << i;
        EXPECT_LE(point[i], high + 1e-3) << i;
    }

    // Far outside the window nothing is hit: error 500 and no fragment.
    LcAuVariant q1, q2, q3;
    CallResult miss = InvokeName(Disp(), "PickPixel", kMethod,
                                 {LcAuVariant::I4(-5000), LcAuVariant::I4(-5000), LcAuVariant::I4(1),
                                  LcAuVariant::I4(0), byRef(&q1), byRef(&q2), byRef(&q3)});
    EXPECT_EQ(miss.code, 500);
    EXPECT_EQ(miss.hr, LcOcomErr::kResultBase);
    EXPECT_EQ(miss.value.vt, VT_EMPTY);
    EXPECT_EQ(q1.vt, VT_EMPTY);

    // From a script: the fragment and the three coordinates.
    RunLua({{"control", Disp()}},
           "local f, x, y, z = control:PickPixel(" + std::to_string(kWidth / 2) + ", " +
               std::to_string(kHeight / 2) +
               ", 3, 0)\n"
               "assert(f ~= nil)\n"
               "assert(type(x) == 'number' and type(y) == 'number' and type(z) == 'number')\n"
               "assert(code_of(function() return control:PickPixel(-5000, -5000, 1, 0) end) == "
               "'<<Tarnwick Error - Unspecific>>')\n");

    // The fragment belongs to the scene it was picked in: after a reopen
    // it answers 513 instead of reaching the old scene.
    ASSERT_EQ(m_itf->put_SRC(Bstr(Plant("second.tkd"))), S_OK);
    CallResult stale = InvokeName(r.value.pdispVal, "GetWorldBox", kMethod);
    EXPECT_EQ(stale.code, 513);
}

TEST_F(ControlMembers, ExtensionNamesAndTheirAnswers)
{
    MakeWindow();
    // Absolute source: a relative name is opened as it stands.
    LcAuVariant out;
    out.vt = VT_I4;
    out.lVal = 42;
    LcAuVariant name = LcAuVariant::Str("Dev_DotNet_AbsoluteSRC");
    ASSERT_EQ(m_itf->Xtension(name, &out), S_OK);
    EXPECT_EQ(out.vt, VT_EMPTY); // cleared, nothing given back

    // The state as a dispatch value, the same object State answers.
    CallResult state = InvokeName(Disp(), "Xtension", kMethod, {LcAuVariant::Str("Dev_DotNet_State")});
    ASSERT_EQ(state.hr, S_OK);
    ASSERT_EQ(state.value.vt, VT_DISPATCH);
    CallResult direct = InvokeId(Disp(), 0x6002000B, kGet);
    EXPECT_EQ(state.value.pdispVal, direct.value.pdispVal);

    // Arrays handed out start at 0 after "Dev_DotNet_ArrayBase0"; the base
    // changes for the whole process, so in a child.
    EXPECT_EQ(GetArrayBase(), 1);
    EXPECT_EXIT(
        {
            CallResult base =
                InvokeName(Disp(), "Xtension", kMethod, {LcAuVariant::Str("Dev_DotNet_ArrayBase0")});
            std::_Exit(base.hr == S_OK && base.value.vt == VT_EMPTY && GetArrayBase() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    // Any other name, or a value that is no text, is error 508 and leaves
    // the answer empty.
    const std::vector<LcAuVariant> bad = {LcAuVariant::Str("Dev_DotNet_Other"), LcAuVariant::Str(""),
                                          LcAuVariant::Str("dev_dotnet_state"), LcAuVariant::I4(7)};
    for (const LcAuVariant &v : bad) {
        CallResult r = InvokeId(Disp(), 0x6002000A, kMethod, {v});
        EXPECT_EQ(r.code, 508);
        EXPECT_EQ(r.hr, LcOcomErr::kResultBase);
        EXPECT_EQ(r.value.vt, VT_EMPTY);
    }
    LcAuVariant notText;
    notText.vt = VT_ERROR;
    notText.scode = E_FAIL;
    LcAuVariant cleared;
    cleared.vt = VT_I4;
    cleared.lVal = 1;
    LcAuSetErrorInfo(nullptr);
    EXPECT_EQ(m_itf->Xtension(notText, &cleared), LcOcomErr::kResultBase);
    EXPECT_EQ(cleared.vt, VT_EMPTY);
    // The error names the control's class and its first interface.
    LcAuErrorInfo info;
    ASSERT_TRUE(LcAuGetErrorInfo(&info));
    EXPECT_TRUE(info.guid == IID_ItkControl);
    EXPECT_EQ(info.hr, LcOcomErr::kResultBase);
    EXPECT_EQ(LcAuNarrow(info.description.data(), info.description.size()),
              "<<Tarnwick Error - Invalid argument>>");
    EXPECT_EQ(LcAuNarrow(info.source.data(), info.source.size()), "TarnwickFullCtrlAPI.tkControl.4");
}

TEST_F(ControlMembers, ARefusedEditAnswersSFalseAndChangesNothing)
{
    auto *sink = new RefusingSink();
    std::uint32_t cookie = 0;
    ASSERT_EQ(m_control->AdvisePropertyNotify(static_cast<IDispatch *>(sink), &cookie), S_OK);
    EXPECT_EQ(m_itf->put_ShowProgress(VARIANT_FALSE), S_FALSE);
    EXPECT_EQ(InvokeName(Disp(), "ShowProgress", kGet).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(m_itf->put_LocalisationCode(Bstr("deu")), S_FALSE);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(Disp(), "LocalisationCode", kGet).value.bstrVal), "");
    EXPECT_FALSE(m_control->IsDirty());
    EXPECT_EQ(sink->m_calls, (std::vector<std::string>{"edit 1", "edit 3"}));
    // Accepted, the same puts change the value, mark the control dirty and
    // tell the sink after.
    sink->m_refuse = false;
    EXPECT_EQ(InvokeName(Disp(), "ShowProgress", kPut, {LcAuVariant::Bool(false)}).hr, S_OK);
    EXPECT_EQ(InvokeName(Disp(), "ShowProgress", kGet).value.boolVal, VARIANT_FALSE);
    EXPECT_TRUE(m_control->IsDirty());
    EXPECT_EQ(sink->m_calls, (std::vector<std::string>{"edit 1", "edit 3", "edit 1", "changed 1"}));
    // _State is a stored text that no sink hears of.
    ASSERT_EQ(InvokeId(Disp(), 2, kPut, {LcAuVariant::Str("page 3")}).hr, S_OK);
    EXPECT_EQ(LcAuNarrowBstr(InvokeId(Disp(), 2, kGet).value.bstrVal), "page 3");
    EXPECT_EQ(sink->m_calls.size(), 4u);
    EXPECT_EQ(m_control->UnadvisePropertyNotify(cookie), S_OK);
    sink->Release();
}

TEST_F(ControlMembers, ANewLocalisationCodeAddsThePluginFoldersTablesInThatLanguage)
{
    // The plug-in folder is pointed at the test's own folder for the test.
    const LcUWideString before = LcOpDB::GetPluginDir();
    for (const char *code : {"deu", "fra"}) {
        std::FILE *f = std::fopen((m_folder.Path() + "/probe_" + code + ".name").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "$utf8\ntk_member_probe=Probe %s\n", code);
        std::fclose(f);
    }
    const std::u16string folder = U16(m_folder.Path());
    LcOpDB::LoadPlugins(reinterpret_cast<const unsigned short *>(folder.c_str()), 0);
    auto probe = [] {
        const unsigned short *text = LcUResource::FindString("tk_member_probe");
        return text ? LcAuNarrow(text,
                                 std::char_traits<char16_t>::length(reinterpret_cast<const char16_t *>(text)))
                    : std::string("(none)");
    };
    EXPECT_EQ(probe(), "(none)");
    EXPECT_EQ(InvokeName(Disp(), "LocalisationCode", kPut, {LcAuVariant::Str("deu")}).hr, S_OK);
    EXPECT_EQ(probe(), "Probe deu");
    RunLua({{"control", Disp()}}, "control.LocalisationCode = 'fra'\n"
                                  "assert(control.LocalisationCode == 'fra')\n");
    EXPECT_EQ(probe(), "Probe fra");
    // The code in force again loads nothing; an empty one loads nothing.
    LcUResource::RemoveString("tk_member_probe");
    EXPECT_EQ(m_itf->put_LocalisationCode(Bstr("fra")), S_OK);
    EXPECT_EQ(m_itf->put_LocalisationCode(Bstr("")), S_OK);
    EXPECT_EQ(probe(), "(none)");
    LcOpDB::LoadPlugins(before.GetString(), 0);
    EXPECT_EQ(Narrow16(LcOpDB::GetPluginDir()), Narrow16(before));
}

TEST_F(ControlMembers, NavigationModesNameTheKernelsTools)
{
    OpenPlant();
    // Every tool is stored and read back and tells the host.
    for (int mode : {0, 1, 2, 3, 4, 5, 100, 200, 207, 300, 305, 0}) {
        m_sink->m_events.clear();
        ASSERT_EQ(InvokeName(Disp(), "NavigationMode", kPut, {LcAuVariant::I4(mode)}).hr, S_OK) << mode;
        CallResult r = InvokeId(Disp(), 0x6002000E, kGet);
        EXPECT_EQ(r.value.vt, VT_I4);
        EXPECT_EQ(r.value.lVal, mode);
        EXPECT_EQ(m_sink->m_events,
                  (std::vector<std::string>{"OnNavModeChanged(" + std::to_string(mode) + ")"}));
    }
    // A number that names no tool is error 508: the tool stays and the host
    // hears nothing.
    m_sink->m_events.clear();
    for (int mode : {-1, 6, 99, 199, 208, 306, 0x7FFFFFFF}) {
        EXPECT_EQ(InvokeName(Disp(), "NavigationMode", kPut, {LcAuVariant::I4(mode)}).code, 508) << mode;
        EXPECT_EQ(InvokeId(Disp(), 0x6002000E, kGet).value.lVal, 0);
    }
    RunLua({{"control", Disp()}}, "assert(code_of(function() control.NavigationMode = -1 end) == "
                                  "'<<Tarnwick Error - Invalid argument>>')\n"
                                  "assert(control.NavigationMode == 0)\n");
    EXPECT_TRUE(m_sink->m_events.empty());
}
