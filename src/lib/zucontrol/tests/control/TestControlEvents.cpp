// The control's events and its automation interface: firing to every sink
// with by-reference answers carried from sink to sink and back, sinks that
// disconnect while an event is delivered, and the members reached through
// Invoke by identifier and by name and from a Lua script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestKit.h"
#include "control/ControlAnimationHelper.h"
#include "window/LcOmWindow.h"
#include "error/LcOcomErr.h"
#include "values/ValueTestKit.h"

using namespace controltest;

namespace
{
using Events = std::vector<std::string>;

class ControlEvents : public ControlFixture
{};
} // namespace

TEST_F(ControlEvents, ByReferenceAnswersPassFromSinkToSinkAndBack)
{
    auto *second = new RecordingSink();
    std::uint32_t cookie = 0;
    ASSERT_EQ(m_control->Advise(static_cast<IDispatch *>(second), &cookie), S_OK);
    m_sink->m_enable_user_mode = [](int mode, std::string *name, bool *enable) {
        *name = "Inspect " + std::to_string(mode);
        *enable = true;
    };
    LcUWideString name(reinterpret_cast<const unsigned short *>(u"start"));
    bool enable = false;
    m_control->Fire_OnEnableUserNavMode(3, &name, &enable);
    EXPECT_EQ(m_sink->m_events, (Events{"OnEnableUserNavMode(3,start)"}));
    EXPECT_EQ(second->m_events, (Events{"OnEnableUserNavMode(3,Inspect 3)"}));
    EXPECT_TRUE(enable);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(name.GetString())), u"Inspect 3");

    // A flag that starts true and is left alone stays true; one a sink
    // clears comes back false.
    second->m_progress_error = [](int, bool *cancel, bool *) { *cancel = false; };
    bool cancel = true, handled = true;
    const std::u16string text = u"bad chunk", file = u"/m/p.tkd";
    m_control->Fire_OnProgressError(12, reinterpret_cast<const unsigned short *>(text.c_str()),
                                    reinterpret_cast<const unsigned short *>(file.c_str()), &cancel,
                                    &handled);
    EXPECT_EQ(m_sink->Named("OnProgressError"), (Events{"OnProgressError(12,bad chunk,/m/p.tkd,-1,-1)"}));
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(handled);
    m_control->Unadvise(cookie);
    second->Release();
}

TEST_F(ControlEvents, ASinkThatDisconnectsWhileFiringDoesNotBreakTheLoop)
{
    auto *second = new RecordingSink();
    auto *late = new RecordingSink();
    std::uint32_t secondCookie = 0, lateCookie = 0;
    ASSERT_EQ(m_control->Advise(static_cast<IDispatch *>(second), &secondCookie), S_OK);
    // The first sink leaves, takes the second one with it and connects a
    // third, all from inside the event.
    m_sink->m_on_file_error = [&] {
        EXPECT_EQ(m_control->Unadvise(m_cookie), S_OK);
        EXPECT_EQ(m_control->Unadvise(secondCookie), S_OK);
        EXPECT_EQ(m_control->Advise(static_cast<IDispatch *>(late), &lateCookie), S_OK);
    };
    m_control->Fire_OnFileError(4);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(4)"}));
    EXPECT_EQ(second->m_events, (Events{"OnFileError(4)"}));
    EXPECT_TRUE(late->m_events.empty());
    EXPECT_EQ(m_control->GetLastFileError(), 4);
    // Later events reach only the sink connected now.
    m_control->Fire_OnFileError(9);
    EXPECT_EQ(m_sink->m_events.size(), 1u);
    EXPECT_EQ(late->m_events, (Events{"OnFileError(9)"}));
    EXPECT_EQ(m_control->Unadvise(m_cookie), CONNECT_E_NOCONNECTION);
    m_cookie = lateCookie;
    second->Release();
    late->Release();
}

TEST_F(ControlEvents, WithoutSinksQuestionsFallBack)
{
    m_control->Unadvise(m_cookie);
    bool handled = false;
    m_control->Fire_OnContextMenu(1, 2, &handled);
    EXPECT_FALSE(handled);
    bool cancel = true, errHandled = true;
    m_control->Fire_OnProgressError(1, nullptr, nullptr, &cancel, &errHandled);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(errHandled);
}

TEST_F(ControlEvents, MembersAnswerTheSameByIdByNameAndFromLua)
{
    IDispatch *d = static_cast<IDispatch *>(m_itf);
    // ShowProgress counts only VARIANT_TRUE as true: a flag of 1 is false.
    LcAuVariant one;
    one.vt = VT_BOOL;
    one.boolVal = 1;
    CallResult r = InvokeName(d, "ShowProgress", DISPATCH_PROPERTYPUT, {one});
    EXPECT_EQ(r.hr, S_OK);
    r = InvokeId(d, 1, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.value.vt, VT_BOOL);
    EXPECT_EQ(r.value.boolVal, VARIANT_FALSE);
    InvokeId(d, 1, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)});
    r = InvokeName(d, "showprogress", DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.value.boolVal, VARIANT_TRUE);

    // Members that need the window fail without one.
    EXPECT_EQ(InvokeName(d, "SelectionBehaviour", DISPATCH_PROPERTYGET).hr, E_FAIL);
    EXPECT_EQ(InvokeName(d, "State", DISPATCH_PROPERTYGET).hr, E_FAIL);
    // An unknown extension is error 508.
    r = InvokeName(d, "Xtension", DISPATCH_METHOD, {LcAuVariant::I4(7)});
    EXPECT_EQ(r.code, 508);
    EXPECT_EQ(r.hr, LcOcomErr::kResultBase);

    // The same from a script, with the window made first.
    MakeWindow();
    RunLua({{"control", d}}, "control.ProgressMsg = 'loading'\n"
                             "assert(control.ProgressMsg == 'loading')\n"
                             "control.ForceEvents = true\n"
                             "assert(control.ForceEvents == true)\n"
                             "control.SRC = ''\n"
                             "assert(control.SRC == '')\n"
                             "assert(code_of(function() return control:Xtension('nothing') end) == "
                             "'<<Tarnwick Error - Invalid argument>>')\n"
                             "control.NavigationMode = 3\n"
                             "assert(control.NavigationMode == 3)\n"
                             "control.SelectionBehaviour = 6\n"
                             "assert(control.SelectionBehaviour == 6)\n");
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(3)", "OnNavModeChanged(3)"}));
}

TEST_F(ControlEvents, StateIsTheSameObjectUntilTheWindowIsMadeAgain)
{
    MakeWindow();
    IDispatch *first = nullptr, *again = nullptr, *api = nullptr;
    ASSERT_EQ(m_itf->get_State(&first), S_OK);
    ASSERT_EQ(m_itf->get_State(&again), S_OK);
    ASSERT_EQ(m_itf->get_APIState(&api), S_OK);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, api);
    again->Release();
    api->Release();
    // Through the extension as a dispatch value.
    LcAuVariant in, out;
    in.vt = VT_BSTR;
    in.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR *>(u"Dev_DotNet_State"));
    ASSERT_EQ(m_itf->Xtension(in, &out), S_OK);
    EXPECT_EQ(out.vt, VT_DISPATCH);
    EXPECT_EQ(out.pdispVal, first);
    m_control->DestroyControlWindow();
    IDispatch *none = nullptr;
    EXPECT_EQ(m_itf->get_State(&none), E_FAIL);
    MakeWindow();
    IDispatch *second = nullptr;
    ASSERT_EQ(m_itf->get_State(&second), S_OK);
    EXPECT_NE(second, first);
    second->Release();
    first->Release();
}

TEST_F(ControlEvents, AnimationCommandsReachThePlayer)
{
    IDispatch *d = static_cast<IDispatch *>(m_itf);
    // Without a window there is no player.
    CallResult r = InvokeName(d, "AnimationCommand", DISPATCH_METHOD, {LcAuVariant::I4(16)});
    EXPECT_EQ(r.hr, E_FAIL);
    EXPECT_EQ(r.code, 0);
    MakeWindow();
    ASSERT_EQ(m_itf->put_SRC(Bstr(Plant())), S_OK);
    // The update query of play answers its flags: with no animation,
    // disabled.
    r = InvokeName(d, "AnimationCommand", DISPATCH_METHOD, {LcAuVariant::I4(16)});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.value.vt, VT_I4);
    EXPECT_EQ(r.value.lVal & 3, 2);
    // A command the player does not know is refused without flags.
    std::int32_t flags = -1;
    EXPECT_EQ(m_itf->AnimationCommand(25, &flags), S_FALSE);
    EXPECT_EQ(flags, 0);
    // Recording: its update query then answers checked, and stopping
    // clears it.
    EXPECT_EQ(m_itf->AnimationCommand(3, &flags), S_OK);
    EXPECT_EQ(m_itf->AnimationCommand(13, &flags), S_OK);
    EXPECT_EQ(flags & 0xC, 0x4);
    EXPECT_EQ(m_itf->AnimationCommand(5, &flags), S_OK);
    EXPECT_EQ(m_itf->AnimationCommand(13, &flags), S_OK);
    EXPECT_EQ(flags & 0xC, 0x8);
}

namespace
{
// A host's property-change sink: records what it is asked and told, and
// refuses the edits it is told to.
class PropertySink : public LcAuDispatchImpl<IPropertyNotifySink>
{
public:
    PropertySink() : LcAuDispatchImpl<IPropertyNotifySink>(kIPropertyNotifySinkTable) {}
    HRESULT OnChanged(std::int32_t id) override
    {
        m_calls.push_back("changed " + std::to_string(id));
        return S_OK;
    }
    HRESULT OnRequestEdit(std::int32_t id) override
    {
        m_calls.push_back("edit " + std::to_string(id));
        return id == m_refuse ? S_FALSE : S_OK;
    }
    std::vector<std::string> m_calls;
    int m_refuse = 0;
};
} // namespace

TEST_F(ControlEvents, PropertySinksMayRefuseAChangeAndHearOfEachOne)
{
    auto *sink = new PropertySink();
    std::uint32_t cookie = 0;
    ASSERT_EQ(m_control->AdvisePropertyNotify(static_cast<IDispatch *>(sink), &cookie), S_OK);
    sink->m_refuse = 5;
    EXPECT_EQ(m_itf->put_SRC(Bstr("@/somewhere/plant.tkd")), S_FALSE);
    BSTR src = nullptr;
    m_itf->get_SRC(&src);
    EXPECT_EQ(src, nullptr);
    EXPECT_TRUE(m_sink->m_events.empty());
    EXPECT_EQ(m_itf->put_ShowProgress(VARIANT_FALSE), S_OK);
    EXPECT_EQ(m_itf->put_SRC(Bstr("")), S_FALSE);
    sink->m_refuse = 0;
    EXPECT_EQ(m_itf->put_SRC(Bstr("")), S_OK);
    EXPECT_EQ(m_itf->put_LocalisationCode(Bstr("eng")), S_OK);
    EXPECT_EQ(sink->m_calls, (Events{"edit 5", "edit 1", "changed 1", "edit 5", "edit 5", "changed 5",
                                     "edit 3", "changed 3"}));
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(3)"}));
    EXPECT_EQ(m_control->UnadvisePropertyNotify(cookie), S_OK);
    EXPECT_EQ(m_control->UnadvisePropertyNotify(cookie), CONNECT_E_NOCONNECTION);
    sink->Release();
}
