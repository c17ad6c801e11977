// The kernel's plug-ins as scripts see them: names and parameters by
// one-based index, through Invoke by id, by name and from Lua, with the
// index, type and lock errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../values/ValueTestKit.h"
#include "adaptor/tkOpInternalPlugin.h"
#include "lua/LcAuLua.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

// A kernel plug-in with three parameters: Width (integer 7), Smooth (boolean
// true) and one without a description (text). It takes a value only of the
// parameter's own type, and counts what it is asked.
class OptionsPlugin : public LcOpPlugin
{
public:
    // The stored value fixes a parameter's type for as long as the plug-in lives: ISetParameter
    // compares against it, so a test that resets a value must use the same setter as here.
    OptionsPlugin() : LcOpPlugin(ePLUGIN_GUI, 0, "test_options", 1)
    {
        m_values[0].SetInt32(7);
        m_values[1].SetBoolean(1);
        m_values[2].SetWideString(reinterpret_cast<const unsigned short *>(u"plain"));
    }
    // Public, so that a test can look at what was stored, and put it back, without going through
    // the wrapper it is testing.
    LcOaData m_values[3];
    // Mutable because the count is asked through a const member.
    mutable int m_count_asks = 0;
    int m_gets = 0;
    int m_sets = 0;

protected:
    int IGetNumParameters() const override
    {
        ++m_count_asks;
        return 3;
    }
    // The index is zero-based and used as it comes, so the caller must have held it against the
    // count of 3. The value is filled in even where the name is null, as for index 2.
    const unsigned short *IGetParameter(int index, LcOaData *value) override
    {
        ++m_gets;
        *value = m_values[index];
        static const char16_t *names[] = {u"Width", u"Smooth", nullptr};
        return reinterpret_cast<const unsigned short *>(names[index]);
    }
    void IGetParameterId(int index, LcUStringBuffer *id) override
    {
        // The third id ends in a two-byte UTF-8 character, so a conversion that widened byte by
        // byte would give a different text.
        static const char *ids[] = {"width", "smooth", "label_\xC3\xA9"};
        id->SetString(ids[index]);
    }
    int ISetParameter(int index, const LcOaData &value) override
    {
        // Counted before the type check, so a refused value counts too. An unchanged m_sets
        // therefore means that the call never reached the plug-in.
        ++m_sets;
        if (value.GetType() != m_values[index].GetType())
            return 0;
        // Reached only with equal types, so an assignment can change the value but not the
        // parameter's type.
        m_values[index] = value;
        return 1;
    }
    void IGetDisplayName(LcUWideStringBuffer *out) override
    {
        out->SetString(reinterpret_cast<const unsigned short *>(u"Options for tests"));
    }
};

// A member called by its dispatch id from the table, or by its name.
CallResult Call(bool byName, IDispatch *object, const char *member, std::uint16_t flags,
                std::vector<LcAuVariant> args = {})
{
    if (byName)
        return InvokeName(object, member, flags, std::move(args));
    // Name and kind must both match, because a member's kind decides which calls may use its id: a
    // method is not found when the flags ask for a property. The first match is called.
    for (unsigned i = 0; i < kItkOpInternalPluginTable.GetCount(); ++i) {
        const LcAuMember &m = kItkOpInternalPluginTable.GetMember(i);
        if (std::string(m.name) == member && (m.kind & flags))
            return InvokeId(object, m.id, flags, std::move(args));
    }
    // A name the table lacks fails the test here. The empty result lets the caller's own checks
    // run on without a call being made.
    ADD_FAILURE() << member;
    return {};
}

// Text that is not a BSTR becomes a marker that no test expects, so a wrong variant type shows as
// a failed comparison instead of a read of the wrong union member.
std::string Narrow(const VARIANT &v)
{
    return v.vt == VT_BSTR ? LcAuNarrowBstr(v.bstrVal) : std::string("<not text>");
}

// The plug-in is a member of the fixture and the wrappers are locals of the test body, so the
// wrappers are gone before the plug-in they point to.
class InternalPluginTest : public ::testing::Test
{
protected:
    // Make hands out a reference through its out argument, and Adopt takes that one over without
    // adding another. The lock passed in decides what the wrapper may do later: reading only, or
    // writing until a new scene comes.
    LcAuPtr<IDispatch> Wrap(const LcOcomLockRef &lock)
    {
        IDispatch *made = nullptr;
        EXPECT_TRUE(tkOpInternalPlugin::Make(&m_plugin, lock, &made));
        return LcAuPtr<IDispatch>::Adopt(made);
    }
    ValueState m_state;
    OptionsPlugin m_plugin;
};

} // namespace

TEST_F(InternalPluginTest, NamesAndParametersReadByOneBasedIndex)
{
    // Both ways of calling must give the same answers, each on a wrapper of its own.
    for (bool byName : {false, true}) {
        LcAuPtr<IDispatch> p = Wrap(m_state.Writable());
        EXPECT_EQ(Call(byName, p.Get(), "NumParameters", DISPATCH_PROPERTYGET).value.lVal, 3);
        EXPECT_EQ(Narrow(Call(byName, p.Get(), "InternalObjectName", DISPATCH_PROPERTYGET).value),
                  "test_options");
        EXPECT_EQ(Narrow(Call(byName, p.Get(), "InternalDisplayName", DISPATCH_PROPERTYGET).value),
                  "Options for tests");
        EXPECT_EQ(Narrow(Call(byName, p.Get(), "ObjectName", DISPATCH_PROPERTYGET).value),
                  "tkOpInternalPlugin");

        // One call and its answer. A null text marks a refused index, for which the error code and
        // the untouched plug-in are checked instead of a text.
        struct Text
        {
            const char *member;
            std::int32_t ndx;
            int code;
            const char *text;
        };
        // With three parameters the valid indexes are 1 to 3, so 0, 4 and -1 give 507. Index 3 has
        // a null name in the plug-in, which reads as empty text with code 0 and not as an error.
        const Text texts[] = {
            {"GetParameterName", 1, 0, "Width"},   {"GetParameterName", 2, 0, "Smooth"},
            {"GetParameterName", 3, 0, ""},        {"GetParameterName", 0, 507, nullptr},
            {"GetParameterName", 4, 507, nullptr}, {"GetParameterName", -1, 507, nullptr},
            {"GetParameterId", 2, 0, "smooth"},    {"GetParameterId", 3, 0, "label_\xC3\xA9"},
            {"GetParameterId", 0, 507, nullptr},   {"GetParameterId", 4, 507, nullptr},
        };
        for (const Text &t : texts) {
            // Taken afresh before each call, since the accepted rows raise the count.
            const int gets = m_plugin.m_gets;
            CallResult r = Call(byName, p.Get(), t.member, DISPATCH_METHOD, {LcAuVariant::I4(t.ndx)});
            EXPECT_EQ(r.code, t.code) << t.member << " " << t.ndx;
            if (t.text) {
                EXPECT_EQ(Narrow(r.value), t.text) << t.member << " " << t.ndx;
            } else {
                // A refused index asks the plug-in for nothing but its count.
                EXPECT_EQ(m_plugin.m_gets, gets) << t.member << " " << t.ndx;
            }
        }
        // The variant's type follows the type of the parameter: the integer arrives as VT_I4, the
        // boolean as VT_BOOL with VARIANT_TRUE, which is -1 and not the 1 the plug-in stored.
        CallResult width = Call(byName, p.Get(), "GetParameterData", DISPATCH_METHOD, {LcAuVariant::I4(1)});
        EXPECT_EQ(width.value.vt, VT_I4);
        EXPECT_EQ(width.value.lVal, 7);
        CallResult smooth = Call(byName, p.Get(), "GetParameterData", DISPATCH_METHOD, {LcAuVariant::I4(2)});
        EXPECT_EQ(smooth.value.vt, VT_BOOL);
        EXPECT_EQ(smooth.value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(Call(byName, p.Get(), "GetParameterData", DISPATCH_METHOD, {LcAuVariant::I4(4)}).code, 507);
    }
}

TEST_F(InternalPluginTest, SetParameterDataStoresTheValueOfTheVariantsOwnType)
{
    for (bool byName : {false, true}) {
        LcAuPtr<IDispatch> p = Wrap(m_state.Writable());
        // A value read and written back is accepted.
        CallResult read = Call(byName, p.Get(), "GetParameterData", DISPATCH_METHOD, {LcAuVariant::I4(1)});
        CallResult back = Call(byName, p.Get(), "SetParameterData", DISPATCH_METHOD,
                               {LcAuVariant::I4(1), LcAuVariant::I4(read.value.lVal)});
        EXPECT_EQ(back.hr, S_OK);
        EXPECT_EQ(back.value.boolVal, VARIANT_TRUE);

        // The number 1 could pass for a truth value. Sent as VT_I4 it must stay an integer, or the
        // plug-in would refuse it for Width.
        CallResult one = Call(byName, p.Get(), "SetParameterData", DISPATCH_METHOD,
                              {LcAuVariant::I4(1), LcAuVariant::I4(1)});
        EXPECT_EQ(one.value.boolVal, VARIANT_TRUE);
        EXPECT_TRUE(m_plugin.m_values[0].IsInt32());
        EXPECT_EQ(m_plugin.m_values[0].GetSafeInt32(), 1);
        // VARIANT_TRUE is -1 as a number, yet the kernel's boolean must read 1 afterwards.
        CallResult yes = Call(byName, p.Get(), "SetParameterData", DISPATCH_METHOD,
                              {LcAuVariant::I4(2), LcAuVariant::Bool(true)});
        EXPECT_EQ(yes.value.boolVal, VARIANT_TRUE);
        EXPECT_TRUE(m_plugin.m_values[1].IsBoolean());
        EXPECT_EQ(m_plugin.m_values[1].GetSafeBoolean(), 1);
        // A value the plug-in refuses is no error: the status reads False.
        CallResult refused = Call(byName, p.Get(), "SetParameterData", DISPATCH_METHOD,
                                  {LcAuVariant::I4(1), LcAuVariant::Bool(true)});
        EXPECT_EQ(refused.hr, S_OK);
        EXPECT_EQ(refused.value.boolVal, VARIANT_FALSE);
        EXPECT_EQ(m_plugin.m_values[0].GetSafeInt32(), 1);

        // The three calls below must fail before the plug-in is asked, so its count of sets has to
        // stand still.
        const int sets = m_plugin.m_sets;
        // Index 1 is valid here, so 508 speaks of the empty variant alone. In the two calls after
        // it the value is good and the index is not, which gives 507.
        LcAuVariant empty;
        EXPECT_EQ(
            Call(byName, p.Get(), "SetParameterData", DISPATCH_METHOD, {LcAuVariant::I4(1), empty}).code,
            508);
        EXPECT_EQ(Call(byName, p.Get(), "SetParameterData", DISPATCH_METHOD,
                       {LcAuVariant::I4(4), LcAuVariant::I4(1)})
                      .code,
                  507);
        EXPECT_EQ(Call(byName, p.Get(), "SetParameterData", DISPATCH_METHOD,
                       {LcAuVariant::I4(0), LcAuVariant::I4(1)})
                      .code,
                  507);
        EXPECT_EQ(m_plugin.m_sets, sets);
        // The pass leaves Width at 1. Both values go back to those of the constructor, so the
        // second pass starts as the first did.
        m_plugin.m_values[0].SetInt32(7);
        m_plugin.m_values[1].SetBoolean(1);
    }
}

TEST_F(InternalPluginTest, LocksCopyAndInvalidation)
{
    // The lock stops writing but not reading: the set answers 503, while the count of parameters
    // still comes through.
    LcAuPtr<IDispatch> readOnly = Wrap(m_state.ReadOnly());
    EXPECT_EQ(InvokeName(readOnly.Get(), "SetParameterData", DISPATCH_METHOD,
                         {LcAuVariant::I4(1), LcAuVariant::I4(1)})
                  .code,
              503);
    EXPECT_EQ(InvokeName(readOnly.Get(), "NumParameters", DISPATCH_PROPERTYGET).value.lVal, 3);

    LcAuPtr<IDispatch> p = Wrap(m_state.Writable());
    // Copy is refused with 506, and the result must stay VT_EMPTY so that a script gets no
    // half-made object.
    CallResult copy = InvokeName(p.Get(), "Copy", DISPATCH_METHOD);
    EXPECT_EQ(copy.code, 506);
    EXPECT_EQ(copy.value.vt, VT_EMPTY);

    // A new scene invalidates the writable lock of the moment.
    m_state.state.NewDocument();
    // The wrapper p was made before the new document, so reading fails as well as writing, both
    // with 513.
    EXPECT_EQ(InvokeName(p.Get(), "NumParameters", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(
        InvokeName(p.Get(), "SetParameterData", DISPATCH_METHOD, {LcAuVariant::I4(1), LcAuVariant::I4(1)})
            .code,
        513);

    // Forgotten, the plug-in stays (the database owns it) and every member
    // answers 500.
    LcAuPtr<IDispatch> fresh = Wrap(m_state.Writable());
    // This wrapper was made after the new document and its lock still holds. The 500 below
    // therefore comes from tkInvalidate and not from the lock, which would answer 513.
    EXPECT_EQ(InvokeName(fresh.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    for (const char *member : {"NumParameters", "InternalObjectName", "InternalDisplayName"})
        EXPECT_EQ(InvokeName(fresh.Get(), member, DISPATCH_PROPERTYGET).code, 500) << member;
    EXPECT_EQ(InvokeName(fresh.Get(), "GetParameterName", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 500);
    EXPECT_EQ(
        InvokeName(fresh.Get(), "SetParameterData", DISPATCH_METHOD, {LcAuVariant::I4(1), LcAuVariant::I4(1)})
            .code,
        500);
    EXPECT_STREQ(m_plugin.GetName(), "test_options");
}

TEST_F(InternalPluginTest, ScriptsReadAndSetParameters)
{
    LcAuPtr<IDispatch> p = Wrap(m_state.Writable());
    // The expected message is taken from the module's own error table, so the script compares the
    // same text whatever its wording. Long brackets let it hold quotes without escapes.
    const std::string bad = std::string("local bad_index = [[") + LcOcomModuleErrorString(507) + "]]\n";
    // The script's helper code_of gives the error text of a function, or '' when nothing was
    // raised. The last assert uses this to show that index 3, though nameless, is accepted.
    RunLua({{"p", p.Get()}}, bad + R"(
        assert(p.NumParameters == 3)
        assert(p:GetParameterName(1) == "Width")
        assert(p:GetParameterId(2) == "smooth")
        assert(p:GetParameterData(1) == 7)
        assert(p:GetParameterData(2) == true)
        assert(p:SetParameterData(1, 12) == true)
        assert(p:GetParameterData(1) == 12)
        assert(p:SetParameterData(2, "text") == false)
        assert(p.InternalObjectName == "test_options")
        assert(code_of(function() return p:GetParameterName(0) end) == bad_index)
        assert(code_of(function() return p:GetParameterName(4) end) == bad_index)
        assert(code_of(function() return p:GetParameterName(3) end) == '')
    )");
    // Checked in the plug-in itself: 12 arrived, and the refused text left Smooth a boolean.
    EXPECT_EQ(m_plugin.m_values[0].GetSafeInt32(), 12);
    EXPECT_TRUE(m_plugin.m_values[1].IsBoolean());
}

TEST_F(InternalPluginTest, TkInitBindsAPluginTheDatabaseHoldsByItsKey)
{
    // Registered, the database owns it; not registered, nothing binds it.
    LcOpDB::Initialise();
    // Allocated on its own, because the database takes it over and ends it in ReleasePlugins. The
    // fixture's m_plugin could not be handed over in this way.
    auto *registered = new OptionsPlugin;
    ASSERT_EQ(LcOpDB::LoadPlugin(registered, LcOpDB::eLOAD_DEFAULT), 1);
    IDispatch *made = nullptr;
    ASSERT_TRUE(tkOpInternalPlugin::Make(registered, m_state.Writable(), &made));
    LcAuPtr<IDispatch> listed = LcAuPtr<IDispatch>::Adopt(made);
    LcAuPtr<IDispatch> loose = Wrap(m_state.Writable());
    // Both wrappers have a handle, registered or not. That gives the test a real key which the
    // database does not hold.
    const std::int32_t key = InvokeName(listed.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal;
    const std::int32_t looseKey = InvokeName(loose.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal;

    tkOpInternalPlugin *fresh = nullptr;
    // A null plug-in makes a wrapper bound to nothing, which tkInit can bind later. The pointer
    // made is free for reuse, since listed has taken over the earlier reference.
    ASSERT_TRUE(tkOpInternalPlugin::Make(nullptr, m_state.Writable(), reinterpret_cast<IDispatch **>(&made)));
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(made);
    // The cast goes down through the interface to the class, one step at a time, so that each step
    // may adjust the pointer. It borrows the object; held keeps it alive.
    fresh = static_cast<tkOpInternalPlugin *>(static_cast<ItkOpInternalPlugin *>(made));
    // Zero, a negative number, a number past the key and the key of an unregistered plug-in are
    // refused. None of them spoils the wrapper, for the good key still binds it afterwards.
    for (std::int32_t bad : {0, -1, key + 1000, looseKey})
        EXPECT_EQ(fresh->tkInit(bad, 0), E_FAIL) << bad;
    ASSERT_EQ(fresh->tkInit(key, 0), S_OK);
    EXPECT_EQ(Narrow(InvokeName(held.Get(), "InternalObjectName", DISPATCH_PROPERTYGET).value),
              "test_options");
    // Under the permanent lock it outlives a new scene; the list's wrapper
    // does not.
    m_state.state.NewDocument();
    EXPECT_EQ(InvokeName(held.Get(), "NumParameters", DISPATCH_PROPERTYGET).value.lVal, 3);
    EXPECT_EQ(InvokeName(listed.Get(), "NumParameters", DISPATCH_PROPERTYGET).code, 513);
    // The two wrappers of the registered plug-in go before the database releases it, so neither is
    // left pointing to a plug-in that is gone.
    held = LcAuPtr<IDispatch>();
    listed = LcAuPtr<IDispatch>();
    LcOpDB::ReleasePlugins();
    LcOpDB::Terminate();
}
