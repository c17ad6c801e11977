// ScriptTestKit: a script parser with its engine, a sink that records the
// OnScriptError events it is told, and a small automation object with a
// SaveFile member for the sandbox tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "events/LcAuConnectionPointContainer.h"
#include "script/tkScriptParser.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace scripttest
{

// Gives parser tests a way to load Lua text, catch the errors it raises and read back what it left
// in its globals. PointOf finds the parser's event connection point, ErrorSink is advised on it
// and turns each event into a ScriptError, and ReadGlobal fetches a value through the script's
// dispatch object. ParserFixture joins these in the order they need: create the parser, make its
// engine, then connect the sink before a script is loaded.
struct ScriptError
{
    std::string source, description, line;
};

// The counts are kept but never delete the object, because a sink lives as a member of its fixture
// or holder.
class ErrorSink : public IDispatch
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        // The events interface is answered with the plain IDispatch pointer, since events arrive
        // through Invoke.
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID__ItkScriptParserEvents) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override { return --m_refs; }
    HRESULT GetIDsOfNames(const OLECHAR *const *, unsigned, DISPID *) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                   unsigned *) override
    {
        EXPECT_EQ(id, kScriptParserEvent_OnScriptError);
        EXPECT_EQ(flags, DISPATCH_METHOD);
        // EXPECT does not stop the call, so the count is tested again before the three arguments
        // are read. Automation passes arguments last first: source is at index 2, description at 1
        // and line at 0.
        EXPECT_EQ(params->cArgs, 3u);
        if (params->cArgs == 3)
            m_got.push_back({LcAuNarrowBstr(params->rgvarg[2].bstrVal),
                             LcAuNarrowBstr(params->rgvarg[1].bstrVal),
                             LcAuNarrowBstr(params->rgvarg[0].bstrVal)});
        return S_OK;
    }
    const LcAuMemberTable *GetTypeInfo() const override { return nullptr; }

    std::vector<ScriptError> m_got;
    std::uint32_t m_refs = 1;
};

// Returns a value, so it can only use EXPECT; on failure the result is null and the caller has to
// check it.
inline LcAuPtr<IConnectionPoint> PointOf(tkScriptParser *parser)
{
    LcAuPtr<IConnectionPointContainer> container;
    EXPECT_EQ(static_cast<IDispatch *>(parser)->QueryInterface(IID_IConnectionPointContainer,
                                                               reinterpret_cast<void **>(container.Out())),
              S_OK);
    LcAuPtr<IConnectionPoint> point;
    if (container) {
        EXPECT_EQ(container->FindConnectionPoint(DIID__ItkScriptParserEvents, point.Out()), S_OK);
    }
    return point;
}

// A BSTR owned by the test.
class Text
{
public:
    // If the conversion fails m_b stays null, which SysFreeString accepts.
    explicit Text(const std::string &s) { LcAuUtf8ToBstr(s.data(), s.size(), &m_b); }
    ~Text() { SysFreeString(m_b); }
    // A copy would free the same string twice.
    Text(const Text &) = delete;
    Text &operator=(const Text &) = delete;
    // Lends the string without giving it away. A temporary such as Text("Lua") lasts until the end
    // of the full call expression.
    operator BSTR() const { return m_b; }

private:
    BSTR m_b = nullptr;
};

// The script's global `name`, read through parser's GetScriptDispatch.
inline LcAuVariant ReadGlobal(tkScriptParser *parser, const char *name)
{
    // A name the script never set still gets an id and reads as VT_EMPTY, which the limits tests
    // rely on.
    LcAuVariant v;
    LcAuPtr<IDispatch> globals;
    EXPECT_EQ(parser->GetScriptDispatch(nullptr, globals.Out()), S_OK);
    // Widens char by char, so it suits ASCII names only.
    std::u16string wide(name, name + std::strlen(name));
    const OLECHAR *names[] = {reinterpret_cast<const OLECHAR *>(wide.c_str())};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(globals->GetIDsOfNames(names, 1, &id), S_OK);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(globals->Invoke(id, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK);
    return v;
}

class ParserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(tkScriptParser::CreateInstance(&m_parser), S_OK);
        ASSERT_EQ(m_parser->CreateEngine(Text("Lua")), S_OK);
        LcAuPtr<IConnectionPoint> point = PointOf(m_parser);
        ASSERT_TRUE(point);
        ASSERT_EQ(point->Advise(&m_sink, &m_cookie), S_OK);
    }
    void TearDown() override
    {
        // Null when SetUp failed to create the parser.
        if (m_parser)
            static_cast<IDispatch *>(m_parser)->Release();
    }
    HRESULT Load(const std::string &script) { return m_parser->LoadScript(Text(script)); }
    // A global read through GetScriptDispatch.
    LcAuVariant Global(const char *name) { return ReadGlobal(m_parser, name); }

    ErrorSink m_sink; // outlives the parser, which holds it while connected
    tkScriptParser *m_parser = nullptr;
    std::uint32_t m_cookie = 0;
};

} // namespace scripttest
