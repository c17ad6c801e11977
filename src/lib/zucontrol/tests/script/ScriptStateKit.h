// ScriptStateKit: a script parser whose m_state is a real state object over
// a kernel with a plant open, with a sink recording its OnScriptError
// events and the script's globals read back as VARIANTs.
#pragma once

#include "ScriptTestKit.h"
#include "tests/state/StateTestKit.h"

namespace scripttest
{

// A script parser with its engine over the state fixture's review, the
// state object added as m_state; the parser is not running yet.
class ScriptStateParserFixture : public statetest::StateFixture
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
    }
    void TearDown() override
    {
        if (m_parser)
            static_cast<IDispatch *>(m_parser)->Release();
        m_parser = nullptr;
        StateFixture::TearDown();
    }

    ErrorSink m_errors;
    tkScriptParser *m_parser = nullptr;
    std::uint32_t m_cookie = 0;
};

// The same parser, running once set up.
class ScriptStateFixture : public ScriptStateParserFixture
{
protected:
    void SetUp() override
    {
        ScriptStateParserFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(m_parser->Run(), S_OK);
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
    LcAuVariant Global(const char *name) { return ReadGlobal(m_parser, name); }
    std::string GlobalText(const char *name)
    {
        LcAuVariant v = Global(name);
        return v.vt == VT_BSTR ? LcAuNarrowBstr(v.bstrVal) : "<not a text>";
    }
};

} // namespace scripttest
