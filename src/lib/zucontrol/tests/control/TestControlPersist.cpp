// The control's persisted properties: the stream form against bytes
// written by hand, damaged streams refused whole, loading once, and a
// loaded source that opens its document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestKit.h"
#include "control/ControlPersist.h"

using namespace controltest;

namespace
{
using Events = std::vector<std::string>;

// The stream of a control with _data 7, extent 100 × 200, the strip off,
// _State "s", no localisation code and SRC "@a", byte by byte.
std::string HandWritten()
{
    const unsigned char bytes[] = {
        0x00, 0x03, 0x00, 0x00,             // version 0x0300
        0x07, 0x00, 0x00, 0x00,             // _data
        0x64, 0x00, 0x00, 0x00,             // _cx
        0xC8, 0x00, 0x00, 0x00,             // _cy
        0x0B, 0x00, 0x00, 0x00,             // VT_BOOL, VARIANT_FALSE
        0x08, 0x00, 0x04, 0x00, 0x00, 0x00, // VT_BSTR, 4 bytes
        's',  0x00, 0x00, 0x00,             // "s" and its terminator
        0x08, 0x00, 0x00, 0x00, 0x00, 0x00, // VT_BSTR, none
        0x08, 0x00, 0x06, 0x00, 0x00, 0x00, // VT_BSTR, 6 bytes
        '@',  0x00, 'a',  0x00, 0x00, 0x00, // "@a"
    };
    return std::string(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

class ControlPersistence : public ControlFixture
{};
} // namespace

TEST(ControlPersistStream, WritesAndReadsTheFrameworksForm)
{
    ControlPersist::Properties p;
    p.data = 7;
    p.cx = 100;
    p.cy = 200;
    p.showProgress = false;
    p.state = u"s";
    p.stateSet = true;
    p.src = u"@a";
    p.srcSet = true;
    EXPECT_EQ(ControlPersist::Write(p), HandWritten());
    ControlPersist::Properties back;
    ASSERT_EQ(ControlPersist::Read(HandWritten(), &back), ControlPersist::eOK);
    EXPECT_EQ(back.data, 7u);
    EXPECT_EQ(back.cx, 100);
    EXPECT_EQ(back.cy, 200);
    EXPECT_FALSE(back.showProgress);
    EXPECT_EQ(back.state, u"s");
    EXPECT_FALSE(back.localisationCodeSet);
    EXPECT_EQ(back.src, u"@a");
}

TEST(ControlPersistStream, DamagedStreamsAreRefusedWholeWithTheirReason)
{
    const std::string good = HandWritten();
    struct Case
    {
        const char *what;
        std::string bytes;
        ControlPersist::Error error;
    };
    std::string badVersion = good;
    badVersion[1] = 0x02;
    std::string badType = good;
    badType[16] = 0x03; // ShowProgress as VT_I4
    std::string oddLength = good;
    oddLength[22] = 0x03;
    std::string noTerminator = good;
    noTerminator[28] = 't';
    std::string hugeLength = good;
    hugeLength[25] = 0x7F; // 2 GiB claimed
    std::string innerZero = good;
    innerZero[42] = 0x00;
    innerZero[43] = 0x00;
    std::vector<Case> cases = {
        {"empty", "", ControlPersist::eTRUNCATED},
        {"version only", good.substr(0, 4), ControlPersist::eTRUNCATED},
        {"cut in a text", good.substr(0, 27), ControlPersist::eTRUNCATED},
        {"cut before the last text", good.substr(0, 36), ControlPersist::eTRUNCATED},
        {"another version", badVersion, ControlPersist::eBAD_VERSION},
        {"flag of another type", badType, ControlPersist::eBAD_TYPE},
        {"odd text length", oddLength, ControlPersist::eBAD_TEXT},
        {"text without terminator", noTerminator, ControlPersist::eBAD_TEXT},
        {"text longer than any allowed", hugeLength, ControlPersist::eBAD_TEXT},
        {"zero inside a text", innerZero, ControlPersist::eBAD_TEXT},
        {"bytes after the last property", good + "x", ControlPersist::eTRAILING_BYTES},
    };
    for (const Case &c : cases) {
        ControlPersist::Properties out;
        out.data = 42;
        EXPECT_EQ(ControlPersist::Read(c.bytes, &out), c.error) << c.what;
        EXPECT_EQ(out.data, 42u) << c.what;
    }
    // Every shorter stream is refused as truncated.
    for (std::size_t n = 0; n < good.size(); ++n) {
        ControlPersist::Properties out;
        EXPECT_NE(ControlPersist::Read(good.substr(0, n), &out), ControlPersist::eOK) << n;
    }
}

TEST_F(ControlPersistence, LoadsOnceAndALoadedSourceOpens)
{
    std::string saved;
    EXPECT_EQ(m_control->SaveToStream(&saved, 1), E_UNEXPECTED);
    // A damaged stream changes nothing and the control may still load.
    EXPECT_EQ(m_control->LoadFromStream(HandWritten().substr(0, 30)), E_FAIL);
    ASSERT_EQ(m_control->LoadFromStream(HandWritten()), S_OK);
    EXPECT_EQ(m_control->LoadFromStream(HandWritten()), E_UNEXPECTED);
    EXPECT_EQ(m_control->InitNew(), E_UNEXPECTED);
    // "@a" is a bad name: loading it reported file error 3.
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(3)"}));
    VARIANT_BOOL show = VARIANT_TRUE;
    m_itf->get_ShowProgress(&show);
    EXPECT_EQ(show, VARIANT_FALSE);
    int cx = 0, cy = 0;
    m_control->GetExtent(&cx, &cy);
    EXPECT_EQ(cx, 100);
    EXPECT_EQ(cy, 200);
    EXPECT_FALSE(m_control->IsDirty());
    ASSERT_EQ(m_control->SaveToStream(&saved, 1), S_OK);
    EXPECT_EQ(saved, HandWritten());

    // A property bag naming a real document opens it once the window is
    // there.
    m_control->Unadvise(m_cookie);
    m_itf->Release();
    m_control = nullptr;
    void *p = nullptr;
    ASSERT_EQ(LcAuClassTable::CreateInstance(CLSID_tkControl, IID_ItkControl5, &p), S_OK);
    m_itf = static_cast<ItkControl5 *>(p);
    m_control = static_cast<tkControl *>(m_itf);
    ASSERT_EQ(m_control->Advise(static_cast<IDispatch *>(m_sink), &m_cookie), S_OK);
    m_sink->m_events.clear();
    std::string plant = Plant();
    std::map<std::string, LcAuVariant> bag;
    BSTR src = nullptr;
    LcAuUtf8ToBstr(plant.data(), plant.size(), &src);
    bag["SRC"].vt = VT_BSTR;
    bag["SRC"].bstrVal = src;
    bag["ShowProgress"] = LcAuVariant::Bool(true);
    ASSERT_EQ(m_control->LoadFromPropertyBag(bag), S_OK);
    EXPECT_TRUE(m_control->IsOpenPending());
    MakeWindow();
    for (int i = 0; i < 50 && m_sink->Named("OnFileOpen").empty(); ++i)
        ProcessEvents();
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    std::map<std::string, LcAuVariant> out;
    ASSERT_EQ(m_control->SaveToPropertyBag(&out, 1), S_OK);
    EXPECT_EQ(LcAuNarrowBstr(out["SRC"].bstrVal), plant);
    EXPECT_EQ(out["_cx"].lVal, 5080);
    EXPECT_EQ(out["ShowProgress"].boolVal, VARIANT_TRUE);
}
