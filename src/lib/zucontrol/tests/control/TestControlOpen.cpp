// Opening, appending and saving through the control: a real control under
// X, real published plants from disk and over a loopback HTTP server, the
// events a sink receives and the file error codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "ControlTestKit.h"
#include "ItkScriptParser.h"
#include "classes/LcAuClassTable.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdFormat.h"
#include "LoopbackHttpServer.h"
#include "plugin/LcOpSceneSetPlugin.h"
#include "plugindb/LcOpDB.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneSet.h"
#include "string/LcUStringBuffer.h"
#include "control/ControlProgress.h"
#include "error/LcUError.h"
#include "resource/LcUResource.h"
#include "control/ControlProgressStrip.h"
#include "error/LcOcomErr.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "kernel/LcOpKernel.h"
#include "state/tkOpState.h"
#include "variant/LcAuVariant.h"

using namespace controltest;

namespace
{
using Events = std::vector<std::string>;

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A wide text of the kernel's as UTF-8; "" for none.
std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer out;
    if (text)
        LcUWideString::ExtractUTF8String(text, &out);
    return out.GetString() ? out.GetString() : "";
}

void WriteAll(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The description of the error a member reported, through the thread's
// error information.
int LastErrorCode()
{
    LcAuErrorInfo e;
    if (!LcAuGetErrorInfo(&e))
        return 0;
    std::string text;
    for (OLECHAR c : e.description)
        text += char(c);
    for (int code = 500; code <= 513; ++code)
        if (LcOcomModuleErrorString(code) && text == LcOcomModuleErrorString(code))
            return code;
    return -1;
}

// The description of the error a member reported, as a host reads it.
std::string LastErrorDescription()
{
    LcAuErrorInfo e;
    if (!LcAuGetErrorInfo(&e))
        return "<none>";
    std::string text;
    for (OLECHAR c : e.description)
        text += char(c);
    return text;
}

// The message boxes the control asks for, answered as the test says.
std::vector<std::string> g_boxes;
int g_box_answer = LcUError::eID_CANCEL;
int RecordBox(const char *text, int, int, int)
{
    g_boxes.push_back(text ? text : "");
    return g_box_answer;
}

// A file set of one model file a line, whose references the application
// resolves (the plug-in has no search of its own).
class LineSetPlugin : public LcOpSceneSetPlugin
{
public:
    LineSetPlugin() : LcOpSceneSetPlugin(eCAP_LOAD | eCAP_LOAD_PROGRESS, "tkcontrolset", 1)
    {
        SetFormat(nullptr, reinterpret_cast<const unsigned short *>(u".tkcontrolset"), nullptr, nullptr);
    }

protected:
    int ILoadSet(const LcUWideString &name, LcOpSceneSet *set, LcOpProgress *) override
    {
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(name.GetString(), &path);
        std::ifstream in(path.GetString() ? path.GetString() : "");
        if (!in)
            return LcOpFileStatus::eCANNOT_OPEN;
        for (std::string line; std::getline(in, line);) {
            const std::u16string model(line.begin(), line.end());
            auto *ref = new LcOpSceneRef;
            ref->SetFilename(reinterpret_cast<const unsigned short *>(model.c_str()));
            set->EditSceneRefs().Append(ref);
        }
        return 0;
    }
};

class ControlOpen : public ControlFixture
{
protected:
    // A published plant that opens only with `password`; its path. With
    // `shown` its publish information, titled `title`, is shown with the
    // question for the password.
    std::string ProtectedPlant(const std::string &name, const char16_t *password, bool shown = false,
                               const char16_t *title = u"")
    {
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(500);
        LcOpTkdDocument document;
        document.SetPartition(root);
        root->Unref();
        EXPECT_EQ(root->Update(), 1);
        auto *publish = new LcOaExPublishAttribute;
        publish->SetFlags(LcOpTkdFormat::eNEW | LcOpTkdFormat::ePASSWORD_PROTECTED |
                          (shown ? LcOpTkdFormat::eDISPLAY_AT_PASSWORD : 0u));
        publish->SetPassword(reinterpret_cast<const unsigned short *>(password));
        publish->SetTitle(reinterpret_cast<const unsigned short *>(title));
        document.GetPartition()->AddAttribute(publish);
        std::string path = m_folder.Path() + "/" + name;
        std::u16string wide = U16(path);
        LcOpTkdWriter writer;
        EXPECT_EQ(writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &document, nullptr),
                  LcOpTkdWriter::eSAVED);
        return path;
    }
};
} // namespace

TEST_F(ControlOpen, BadSourceNamesReportCodeThreeAndLeaveTheKernel)
{
    MakeWindow();
    std::string plant = Plant();
    ASSERT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    ASSERT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    ASSERT_FALSE(m_control->GetKernel()->IsEmpty());
    struct Case
    {
        const char *name;
        int code;
    };
    for (const Case &c : {Case{"", 3}, Case{"@a", 3}}) {
        m_sink->m_events.clear();
        EXPECT_EQ(m_itf->put_SRC(Bstr(c.name)), S_OK) << c.name;
        EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(" + std::to_string(c.code) + ")"})) << c.name;
        EXPECT_EQ(m_control->GetLastFileError(), c.code);
        EXPECT_FALSE(m_control->GetKernel()->IsEmpty()) << c.name;
    }
    // SRC answers the name as it was set, before resolution.
    BSTR src = nullptr;
    ASSERT_EQ(m_itf->get_SRC(&src), S_OK);
    EXPECT_EQ(Narrow(src), "@a");
    SysFreeString(src);
    // "@" and an absolute path open that path unchanged, even with a web
    // container.
    std::u16string page = u"http://127.0.0.1:9/d/p.htm";
    m_control->SetContainerName(reinterpret_cast<const unsigned short *>(page.c_str()));
    m_sink->m_events.clear();
    EXPECT_EQ(m_itf->put_SRC(Bstr("@" + plant)), S_OK);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    // Without "@", an absolute path on a web page is refused.
    m_sink->m_events.clear();
    EXPECT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(3)"}));
}

// A document that cannot be opened or read (a damaged published document,
// a damaged file set, a missing file) reports its code, and the control
// keeps the document it showed: the same models, the same root and the
// same current file name. The next good document then opens as usual.
TEST_F(ControlOpen, AFailedOpenKeepsTheDocumentShownBeforeIt)
{
    MakeWindow();
    std::string plant = Plant();
    std::string bytes = ReadAll(plant);
    ASSERT_GT(bytes.size(), 1000u);
    struct Case
    {
        const char *what;
        std::string content;
        std::string name;
        int code;
    };
    std::vector<Case> cases = {
        {"truncated", bytes.substr(0, bytes.size() / 2), "cut.tkd", 9},
        {"damaged file set", "not a file set at all", "bad.tkf", 11},
        {"missing", "", "", 4},
    };
    ASSERT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    ASSERT_EQ(m_sink->Named("OnFileOpen").size(), 1u);
    ControlKernel *kernel = m_control->GetKernel();
    const LcOaPartition *root = kernel->GetPartition();
    ASSERT_NE(root, nullptr);
    const int models = kernel->GetFileCount();
    const std::string current = Utf8(kernel->GetCurrentFilename());
    ASSERT_EQ(current, plant);
    for (const Case &c : cases) {
        std::string path = m_folder.Path() + "/" + (c.name.empty() ? "absent.tkd" : c.name);
        if (!c.name.empty())
            WriteAll(path, c.content);
        m_sink->m_events.clear();
        EXPECT_EQ(m_itf->put_SRC(Bstr(path)), S_OK) << c.what;
        ASSERT_FALSE(m_sink->m_events.empty()) << c.what;
        EXPECT_EQ(m_sink->m_events.front(), "OnFileDownload()") << c.what;
        EXPECT_EQ(m_sink->Named("OnFileError"), (Events{"OnFileError(" + std::to_string(c.code) + ")"}))
            << c.what;
        EXPECT_EQ(m_control->GetLastFileError(), c.code) << c.what;
        EXPECT_TRUE(m_sink->Named("OnFileOpen").empty()) << c.what;
        EXPECT_EQ(kernel->GetPartition(), root) << c.what;
        EXPECT_EQ(kernel->GetFileCount(), models) << c.what;
        EXPECT_EQ(Utf8(kernel->GetCurrentFilename()), current) << c.what;
    }
    std::string other = Plant("other.tkd", 500);
    m_sink->m_events.clear();
    ASSERT_EQ(m_itf->put_SRC(Bstr(other)), S_OK);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    EXPECT_NE(kernel->GetPartition(), nullptr);
    EXPECT_EQ(Utf8(kernel->GetCurrentFilename()), other);
}

TEST_F(ControlOpen, SourceSetBeforeTheWindowOpensAtTheFirstPaint)
{
    std::string plant = Plant();
    // Without a window the request stays pending and the synchronous form
    // fails with 500.
    EXPECT_EQ(m_itf->SyncSRC(Bstr(plant)), LcOcomErr::kResultBase);
    EXPECT_EQ(LastErrorCode(), 500);
    EXPECT_TRUE(m_control->IsOpenPending());
    EXPECT_TRUE(m_sink->m_events.empty());
    MakeWindow();
    for (int i = 0; i < 50 && m_sink->Named("OnFileOpen").empty(); ++i)
        ProcessEvents();
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    EXPECT_FALSE(m_control->GetKernel()->IsEmpty());
    // With a window, SyncSRC opens within the call.
    m_sink->m_events.clear();
    EXPECT_EQ(m_itf->SyncSRC(Bstr(plant)), S_OK);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
}

TEST_F(ControlOpen, OpensARelativeNameOverLoopbackHttp)
{
    MakeWindow();
    std::string bytes = ReadAll(Plant());
    std::mutex logLock;
    std::vector<std::string> log;
    LoopbackHttpServer server(bytes);
    server.Raw().set_logger([&](const httplib::Request &req, const httplib::Response &) {
        std::lock_guard<std::mutex> guard(logLock);
        log.push_back(req.method + " " + req.path);
    });
    server.Raw().Get("/d/m.tkd", [&](const httplib::Request &req, httplib::Response &res) {
        server.ServeRange(req, res, LoopbackHttpServer::eCORRECT);
    });
    ASSERT_EQ(server.Start(), 1);
    std::u16string page = U16(server.Url("/d/p.htm"));
    m_control->SetContainerName(reinterpret_cast<const unsigned short *>(page.c_str()));
    ASSERT_EQ(m_itf->put_SRC(Bstr("m.tkd")), S_OK);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    EXPECT_FALSE(m_control->GetKernel()->IsEmpty());
    {
        std::lock_guard<std::mutex> guard(logLock);
        ASSERT_FALSE(log.empty());
        for (const std::string &line : log)
            EXPECT_EQ(line, "GET /d/m.tkd");
    }
    // A name that climbs out of the server's root stays on that server.
    m_sink->m_events.clear();
    ASSERT_EQ(m_itf->put_SRC(Bstr("../../../d/m.tkd")), S_OK);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
}

TEST_F(ControlOpen, AbsoluteSourceExtensionOpensNamesUnresolved)
{
    MakeWindow();
    std::string plant = Plant();
    std::u16string page = u"http://127.0.0.1:9/d/p.htm";
    m_control->SetContainerName(reinterpret_cast<const unsigned short *>(page.c_str()));
    VARIANT in, out;
    VariantInit(&out);
    in.vt = VT_BSTR;
    in.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR *>(u"Dev_DotNet_AbsoluteSRC"));
    EXPECT_EQ(m_itf->Xtension(in, &out), S_OK);
    VariantClear(&in);
    in.vt = VT_BSTR;
    in.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR *>(u"Dev_Unknown"));
    EXPECT_EQ(m_itf->Xtension(in, &out), LcOcomErr::kResultBase);
    EXPECT_EQ(LastErrorCode(), 508);
    VariantClear(&in);
    EXPECT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
}

TEST_F(ControlOpen, AppendAfterAPublishedTypeFailsWithFourAndAppendFileResetsTheType)
{
    MakeWindow();
    std::string a = Plant("a.tkd", 500), b = Plant("b.tkd", 500);
    ASSERT_EQ(m_itf->SRC_As(Bstr(a), tkControl::eFILE_TKD), S_OK);
    ASSERT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    int models = m_control->GetKernel()->GetFileCount();
    m_sink->m_events.clear();
    EXPECT_EQ(m_itf->SyncAppendFile(Bstr(b)), LcOcomErr::kResultBase);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileError(4)"}));
    EXPECT_EQ(m_control->GetKernel()->GetFileCount(), models);
    m_sink->m_events.clear();
    EXPECT_EQ(m_itf->AppendFile(Bstr(b)), S_OK);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    EXPECT_EQ(m_control->GetKernel()->GetFileCount(), models + 1);
    // The typed appends are not implemented and fire nothing.
    m_sink->m_events.clear();
    EXPECT_EQ(m_itf->AppendFile_As(Bstr(b), 0), E_NOTIMPL);
    EXPECT_EQ(m_itf->SyncAppendFile_As(Bstr(b), 0), E_NOTIMPL);
    EXPECT_TRUE(m_sink->m_events.empty());
}

TEST_F(ControlOpen, SavingIsRefusedForUntrustedCallersAndLeavesTheTargetUnchanged)
{
    MakeWindow();
    std::string plant = Plant();
    ASSERT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    std::string target = m_folder.Path() + "/kept.tkd";
    WriteAll(target, "the user's own document");
    for (std::uint32_t option : {tkControl::kSafeForUntrustedCaller, tkControl::kSafeForUntrustedData}) {
        ASSERT_EQ(m_control->SetInterfaceSafetyOptions(3, option), S_OK);
        m_sink->m_events.clear();
        EXPECT_EQ(m_itf->SaveFile(Bstr(target)), LcOcomErr::kResultBase) << option;
        EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(7)", "OnFileError(8)"})) << option;
        EXPECT_EQ(ReadAll(target), "the user's own document");
    }
    // An option the control does not know is refused.
    EXPECT_EQ(m_control->SetInterfaceSafetyOptions(4, 4), E_FAIL);
}

// While a script runs, whoever calls the control may be that script: the
// control treats its callers as untrusted, so a save asked while a parser is
// connected is refused as an untrusted page's is, and allowed once the
// script is stopped or its parser gone.
TEST_F(ControlOpen, SavingIsRefusedWhileAScriptRuns)
{
    MakeWindow();
    ASSERT_EQ(m_itf->put_SRC(Bstr(Plant())), S_OK);
    std::string target = m_folder.Path() + "/scripted.tkd";
    WriteAll(target, "the user's own document");
    // The parser as a host makes it, through the module's class table.
    ItkScriptParser *parser = nullptr;
    ASSERT_EQ(LcAuClassTable::CreateInstance(CLSID_tkScriptParser, IID_ItkScriptParser,
                                             reinterpret_cast<void **>(&parser)),
              S_OK);
    LcAuPtr<IDispatch> state;
    ASSERT_EQ(m_itf->get_State(state.Out()), S_OK);
    ASSERT_EQ(parser->CreateEngine(Bstr("lua")), S_OK);
    ASSERT_EQ(parser->AddObject(Bstr("m_state"), state.Get()), S_OK);
    ASSERT_EQ(parser->LoadScript(Bstr("x = 1")), S_OK);
    EXPECT_EQ(m_control->GetInterfaceSafetyOptions(), 0u);

    ASSERT_EQ(parser->Run(), S_OK);
    EXPECT_EQ(m_control->GetInterfaceSafetyOptions(), tkControl::kSafeForUntrustedCaller);
    m_sink->m_events.clear();
    EXPECT_EQ(m_itf->SaveFile(Bstr(target)), LcOcomErr::kResultBase);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(7)", "OnFileError(8)"}));
    EXPECT_EQ(ReadAll(target), "the user's own document");
    // The refusal says why.
    EXPECT_EQ(LastErrorDescription(),
              "Saving is refused while a script runs against this control; stop the script, then save.");

    ASSERT_EQ(parser->Stop(), S_OK);
    EXPECT_EQ(m_control->GetInterfaceSafetyOptions(), 0u);
    EXPECT_EQ(m_itf->SaveFile(Bstr(target)), S_OK);
    EXPECT_NE(ReadAll(target), "the user's own document");

    // A page's own option stays when the script ends; a parser released
    // while connected counts itself out.
    ASSERT_EQ(m_control->SetInterfaceSafetyOptions(3, tkControl::kSafeForUntrustedData), S_OK);
    ASSERT_EQ(parser->Run(), S_OK);
    EXPECT_EQ(m_control->GetInterfaceSafetyOptions(),
              tkControl::kSafeForUntrustedCaller | tkControl::kSafeForUntrustedData);
    parser->Release();
    EXPECT_EQ(m_control->GetInterfaceSafetyOptions(), tkControl::kSafeForUntrustedData);
}

// Scripts count per control: one that runs against the state of another
// review leaves this control's saving alone, while one whose object is no
// review state (so what it reaches is not known) counts for every control.
TEST_F(ControlOpen, AScriptAgainstAnotherReviewLeavesSavingAlone)
{
    MakeWindow();
    ASSERT_EQ(m_itf->put_SRC(Bstr(Plant())), S_OK);
    std::string target = m_folder.Path() + "/elsewhere.tkd";
    ControlKernel other;
    tkOpState *otherState = nullptr;
    ASSERT_EQ(tkOpState::CreateInstance(&otherState), S_OK);
    otherState->Init(&other);
    LcAuPtr<tkOpState> keepOther = LcAuPtr<tkOpState>::Adopt(otherState);
    struct Case
    {
        IDispatch *object;
        bool refused;
    } cases[] = {{static_cast<IDispatch *>(otherState), false}, {static_cast<IDispatch *>(m_sink), true}};
    for (const Case &c : cases) {
        ItkScriptParser *parser = nullptr;
        ASSERT_EQ(LcAuClassTable::CreateInstance("TarnwickFullCtrlAPI.tkScriptParser", IID_ItkScriptParser,
                                                 reinterpret_cast<void **>(&parser)),
                  S_OK);
        ASSERT_EQ(parser->CreateEngine(Bstr("lua")), S_OK);
        ASSERT_EQ(parser->AddObject(Bstr("m_state"), c.object), S_OK);
        ASSERT_EQ(parser->Run(), S_OK);
        std::filesystem::remove(target);
        EXPECT_EQ(m_itf->SaveFile(Bstr(target)), c.refused ? LcOcomErr::kResultBase : S_OK) << c.refused;
        EXPECT_EQ(std::filesystem::exists(target), !c.refused);
        parser->Release();
    }
}

TEST_F(ControlOpen, SavedDocumentsReadBackThroughTheKernel)
{
    MakeWindow();
    std::string plant = Plant();
    ASSERT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    int models = m_control->GetKernel()->GetFileCount();
    for (int type : {tkControl::eFILE_AUTOMATIC, tkControl::eFILE_TKD}) {
        std::string target = m_folder.Path() + "/saved" + std::to_string(type) + ".tkd";
        WriteAll(target, "old");
        m_sink->m_events.clear();
        EXPECT_EQ(m_itf->SaveFile_As(Bstr(target), type), S_OK) << type;
        EXPECT_TRUE(m_sink->m_events.empty()) << type;
        EXPECT_NE(ReadAll(target), "old");
        m_sink->m_events.clear();
        ASSERT_EQ(m_itf->put_SRC(Bstr(target)), S_OK);
        EXPECT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"})) << type;
        EXPECT_EQ(m_control->GetKernel()->GetFileCount(), models) << type;
        // No temporary is left beside it.
        int files = 0;
        for (auto &entry : std::filesystem::directory_iterator(m_folder.Path()))
            files += entry.path().filename().string().find(".partial-") != std::string::npos;
        EXPECT_EQ(files, 0);
    }
    // A target that cannot be written fails with 8 and leaves no progress.
    std::string bad = m_folder.Path() + "/no/such/folder/x.tkd";
    m_sink->m_events.clear();
    EXPECT_EQ(m_itf->SaveFile_As(Bstr(bad), tkControl::eFILE_TKD), LcOcomErr::kResultBase);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(8)"}));
    EXPECT_EQ(m_control->GetKernel()->GetProgressDepth(), 0);
    // A cache-file save is not offered.
    m_sink->m_events.clear();
    EXPECT_EQ(m_itf->SaveFile_As(Bstr(m_folder.Path() + "/c.tkd"), tkControl::eFILE_CACHE),
              LcOcomErr::kResultBase);
    EXPECT_EQ(m_sink->m_events, (Events{"OnFileError(8)"}));
}

TEST_F(ControlOpen, AHostHearsTheProgressOfALongOpenWithTheFileItIsOn)
{
    MakeWindow();
    std::string plant = Plant("long plant.tkd", 20000);
    // Every reading of the clock is a delay later: each progress report
    // after the first comes past the delay, however fast the load is.
    struct Stepping
    {
        static std::int64_t Now(void *data)
        {
            return *static_cast<std::int64_t *>(data) += ControlKernel::kProgressDelayMs;
        }
    };
    std::int64_t now = 100000;
    LcOmViewer::SetTickClock(Stepping::Now, &now);
    std::vector<std::pair<int, std::string>> heard;
    m_control->SetProgressListener(
        [&](int percent, const QString &message) { heard.emplace_back(percent, message.toStdString()); });
    ASSERT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    m_control->SetProgressListener(nullptr);
    ASSERT_EQ(m_sink->Named("OnFileOpen").size(), 1u);
    // The percentages the strip showed, each with the message of the work
    // it belongs to (the document's name when the kernel gave none), then
    // the end.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.back(), (std::pair<int, std::string>{-1, ""}));
    int shown = 0;
    for (std::size_t i = 0; i + 1 < heard.size(); ++i) {
        const auto &[percent, message] = heard[i];
        if (percent < 0)
            continue;
        ++shown;
        EXPECT_GT(percent, 0) << i;
        EXPECT_LE(percent, 100) << i;
        EXPECT_NE(message.find("long plant.tkd"), std::string::npos) << i << " " << message;
    }
    EXPECT_GT(shown, 0);
    EXPECT_EQ(shown, m_control->GetStripShowCount());
    EXPECT_EQ(m_control->GetProgressPercent(), -1);
}

TEST_F(ControlOpen, AProgressThatEndsWithinTheDelayNeverShowsTheStrip)
{
    MakeWindow();
    std::string plant = Plant();
    // The tick clock stands still: every progress ends before the delay.
    ASSERT_EQ(m_itf->put_SRC(Bstr(plant)), S_OK);
    ASSERT_EQ(m_sink->m_events, (Events{"OnFileDownload()", "OnFileOpen()"}));
    EXPECT_EQ(m_control->GetStripShowCount(), 0);
    EXPECT_EQ(m_control->GetProgressPercent(), -1);
    // Past the delay the strip shows while the kernel's progress runs.
    LcOpProgress *progress = m_control->GetKernel()->BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr);
    ASSERT_EQ(progress, static_cast<LcOpProgress *>(m_control->GetProgress()));
    m_ticks.m_now += ControlKernel::kProgressDelayMs;
    m_control->UpdateProgressBar(0.42);
    EXPECT_EQ(m_control->GetProgressPercent(), 42);
    EXPECT_EQ(m_control->GetStripShowCount(), 1);
    // The strip lies along the bottom: the bar is blue up to 42 % of its
    // width and pale yellow after.
    ControlProgressStrip *strip = m_control->GetProgressStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->geometry().bottom(), kHeight - 1);
    EXPECT_EQ(strip->width(), kWidth);
    QImage picture = strip->grab().toImage();
    QRect bar = strip->BarRect();
    const int filled = int(0.42 * bar.width());
    int blueBefore = 0, blueAfter = 0, yellowAfter = 0;
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x) {
            QRgb p = picture.pixel(x, y);
            bool blue = p == qRgb(0, 0, 255), yellow = p == qRgb(255, 255, 128);
            if (x < bar.left() + filled - 1)
                blueBefore += blue;
            else if (x > bar.left() + filled + 1) {
                blueAfter += blue;
                yellowAfter += yellow;
            }
        }
    EXPECT_GT(blueBefore, filled / 3);
    EXPECT_EQ(blueAfter, 0);
    EXPECT_GT(yellowAfter, 0);
    m_control->UpdateProgressBar(0.425);
    EXPECT_EQ(m_control->GetStripShowCount(), 1);
    m_control->GetKernel()->EndProgress();
    m_control->UpdateProgressBar(-1);
    EXPECT_EQ(m_control->GetProgressPercent(), -1);
    EXPECT_FALSE(strip->isVisible());
}

TEST_F(ControlOpen, APublishedDocumentAsksTheHostForItsPassword)
{
    MakeWindow();
    std::string path = ProtectedPlant("locked.tkd", u"valve-room");
    // An empty password that the host says it handled cancels the open.
    m_sink->m_password = [](std::string *password, bool *handled) {
        *password = "";
        *handled = true;
    };
    ASSERT_EQ(m_itf->put_SRC(Bstr(path)), S_OK);
    ASSERT_EQ(m_sink->Named("OnProgressPublished").size(), 1u);
    // A document that shows no publish information passes none.
    EXPECT_EQ(m_sink->Named("OnProgressPublished")[0], "OnProgressPublished(" + path + ",0,,0)");
    EXPECT_TRUE(m_sink->Named("OnFileOpen").empty());
    EXPECT_EQ(m_sink->Named("OnFileError"), (Events{"OnFileError(13)"}));
    EXPECT_TRUE(m_control->GetKernel()->IsEmpty());
    // The right one opens it.
    m_sink->m_events.clear();
    m_sink->m_password = [](std::string *password, bool *handled) {
        *password = "valve-room";
        *handled = true;
    };
    ASSERT_EQ(m_itf->put_SRC(Bstr(path)), S_OK);
    EXPECT_EQ(m_sink->Named("OnFileOpen").size(), 1u);
    EXPECT_FALSE(m_control->GetKernel()->IsEmpty());

    // One that shows it passes a publish attribute object (VT_UNKNOWN) the
    // host reads, and may keep after the load.
    // (Another password: the kernel offers those given before first.)
    std::string shown = ProtectedPlant("shown.tkd", u"pump-hall", true, u"Valve room review");
    m_sink->m_events.clear();
    m_sink->m_password = [](std::string *password, bool *handled) {
        *password = "pump-hall";
        *handled = true;
    };
    ASSERT_EQ(m_itf->put_SRC(Bstr(shown)), S_OK);
    ASSERT_EQ(m_sink->Named("OnProgressPublished").size(), 1u);
    EXPECT_EQ(m_sink->Named("OnProgressPublished")[0], "OnProgressPublished(" + shown + ",13,,0)");
    EXPECT_EQ(m_sink->m_published_title, "Valve room review");
    EXPECT_EQ(m_sink->Named("OnFileOpen").size(), 1u);
    ASSERT_TRUE(m_sink->m_published_attribute);
    CallResult later = InvokeName(m_sink->m_published_attribute.Get(), "Title", DISPATCH_PROPERTYGET);
    ASSERT_EQ(later.hr, S_OK);
    EXPECT_EQ(LcAuNarrowBstr(later.value.bstrVal), "Valve room review");
    m_sink->m_published_attribute = {};
}

TEST_F(ControlOpen, ProgressErrorsAskTheHostFirstAndAMessageBoxOnlyWhenItDeclines)
{
    MakeWindow();
    std::string bytes = ReadAll(Plant());
    std::string cut = m_folder.Path() + "/cut.tkd";
    WriteAll(cut, bytes.substr(0, bytes.size() / 2));
    g_boxes.clear();
    LcUError::SetMessageBoxFuncMbcs(RecordBox);

    // A sink that leaves both flags set stops the load at its first error;
    // no box is shown.
    ASSERT_EQ(m_itf->put_SRC(Bstr(cut)), S_OK);
    std::vector<std::string> errors = m_sink->Named("OnProgressError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("," + cut + ",-1,-1)"), std::string::npos) << errors[0];
    EXPECT_EQ(m_sink->Named("OnFileError").size(), 1u);
    EXPECT_TRUE(g_boxes.empty());

    // A sink that declines: the box asks with the localised format, filled
    // with the file name and then the error's text; Cancel stops.
    std::u16string format = u"Reading %s failed: %s";
    LcUResource::AddString("zucontrol_res_PROGESS_ERROR_FMT",
                           reinterpret_cast<const unsigned short *>(format.c_str()));
    m_sink->m_progress_error = [](int, bool *, bool *handled) { *handled = false; };
    m_sink->m_events.clear();
    ASSERT_EQ(m_itf->put_SRC(Bstr(cut)), S_OK);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].rfind("Reading " + cut + " failed: ", 0), 0u) << g_boxes[0];
    EXPECT_EQ(m_sink->Named("OnProgressError").size(), 1u);

    // A translated format that wants other arguments is not used.
    format = u"%d errors in %s: %s%n";
    LcUResource::AddString("zucontrol_res_PROGESS_ERROR_FMT",
                           reinterpret_cast<const unsigned short *>(format.c_str()));
    g_boxes.clear();
    ASSERT_EQ(m_itf->put_SRC(Bstr(cut)), S_OK);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].rfind("Error while loading " + cut + ":\n", 0), 0u) << g_boxes[0];
    LcUError::SetMessageBoxFuncMbcs(nullptr);
}

TEST_F(ControlOpen, AMissingReferenceOfAFileSetIsResolvedByTheHost)
{
    MakeWindow();
    ASSERT_EQ(LcOpDB::LoadPlugin(new LineSetPlugin, LcOpDB::eLOAD_DEFAULT), 1);
    std::string plant = Plant("moved.tkd", 500);
    std::string missing = m_folder.Path() + "/gone/plant.tkd";
    std::string list = m_folder.Path() + "/site.tkcontrolset";
    WriteAll(list, missing + "\n");
    // The host names where the model went.
    m_sink->m_xref = [&](const std::string &, std::string *resolved, bool *handled) {
        *resolved = plant;
        *handled = true;
    };
    ASSERT_EQ(m_itf->put_SRC(Bstr(list)), S_OK);
    std::vector<std::string> asked = m_sink->Named("OnXRefResolve");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("(" + missing + "," + missing + ")"), std::string::npos) << asked[0];
    EXPECT_EQ(m_sink->Named("OnFileOpen").size(), 1u);
    EXPECT_EQ(m_control->GetKernel()->GetFileCount(), 1);

    // A host that answers with an empty name skips the reference: the set
    // opens without the model.
    m_sink->m_events.clear();
    m_sink->m_xref = [](const std::string &, std::string *resolved, bool *handled) {
        resolved->clear();
        *handled = true;
    };
    ASSERT_EQ(m_itf->put_SRC(Bstr(list)), S_OK);
    EXPECT_EQ(m_sink->Named("OnXRefResolve").size(), 1u);
    EXPECT_LE(m_control->GetKernel()->GetFileCount(), 0);
}
