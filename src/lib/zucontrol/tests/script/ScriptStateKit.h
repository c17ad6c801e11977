// ScriptStateKit: a script parser whose m_state is a real state object over
// a kernel with a plant open, with a sink recording its OnScriptError
// events and the script's globals read back as VARIANTs.
#pragma once

#include "ScriptTestKit.h"
#include "tests/state/StateTestKit.h"

namespace scripttest
{

class ScriptStateFixture : public statetest::StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(tkScriptParser::CreateInstance(&m_parser), S_OK);
        ASSERT_EQ(m_parser->CreateEngine(Text("Lua")), S_OK);
        ASSERT_EQ(PointOf(m_parser)->Advise(&m_errors, &m_cookie), S_OK);
        ASSERT_EQ(m_parser->AddObject(Text("m_state"), State()), S_OK);
        ASSERT_EQ(m_parser->Run(), S_OK);
    }
    void TearDown() override
    {
        if (m_parser)
            static_cast<IDispatch *>(m_parser)->Release();
        m_parser = nullptr;
        StateFixture::TearDown();
    }
    // Runs a block at once (the parser is running); the first error's
    // description when it failed, "" when it ran.
    std::string Script(const std::string &text)
    {
        m_errors.m_got.clear();
        const HRESULT hr = m_parser->LoadScript(Text(text));
        if (hr == S_OK)
            return std::string();
        return m_errors.m_got.empty() ? "failed without an event" : m_errors.m_got[0].description;
    }
    // The script's global `name`.
    LcAuVariant Global(const char *name)
    {
        LcAuVariant v;
        LcAuPtr<IDispatch> globals;
        EXPECT_EQ(m_parser->GetScriptDispatch(nullptr, globals.Out()), S_OK);
        std::u16string wide(name, name + std::strlen(name));
        const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(wide.c_str())};
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(globals->GetIDsOfNames(names, 1, &id), S_OK);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        EXPECT_EQ(globals->Invoke(id, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK);
        return v;
    }
    std::string GlobalText(const char *name)
    {
        LcAuVariant v = Global(name);
        return v.vt == VT_BSTR ? LcAuNarrowBstr(v.bstrVal) : "<not a text>";
    }

    ErrorSink m_errors;
    tkScriptParser *m_parser = nullptr;
    std::uint32_t m_cookie = 0;
};

} // namespace scripttest
