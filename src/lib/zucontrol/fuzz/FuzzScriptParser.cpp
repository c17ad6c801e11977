// Scripts are outside input: any text goes through the script parser the
// way a host feeds it (queued, run, then loaded while running), with a host
// object under m_state, an instruction and a memory limit. Every input ends,
// with or without OnScriptError, without a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "errorinfo/LcAuErrorInfo.h"
#include "script/tkScriptParser.h"
#include "variant/LcAuBstr.h"

// One input's processor time: work inside library calls, which the
// instruction limit cannot see, ends as quickly.
constexpr double kFuzzTimeLimitSeconds = 0.25;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first line is loaded before Run, the rest after.
    std::string text(reinterpret_cast<const char *>(data), size);
    std::size_t cut = text.find('\n');
    std::string first = text.substr(0, cut);
    std::string rest = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    tkScriptParser *parser = nullptr;
    tkScriptParser *host = nullptr;
    if (tkScriptParser::CreateInstance(&parser) != S_OK || tkScriptParser::CreateInstance(&host) != S_OK)
        return 0;
    parser->CreateEngine(nullptr);
    parser->SetLimits(200000, 16u << 20);
    parser->SetTimeLimit(kFuzzTimeLimitSeconds);
    host->CreateEngine(nullptr);
    parser->AddObject(nullptr, static_cast<IDispatch *>(host)); // refused, kept
    BSTR name = nullptr;
    LcAuUtf8ToBstr("m_state", 7, &name);
    parser->AddObject(name, static_cast<IDispatch *>(host));
    SysFreeString(name);
    for (const std::string *block : {&first, &rest}) {
        BSTR script = nullptr;
        // Text that is not UTF-8 goes in one byte per code unit.
        if (!LcAuUtf8ToBstr(block->data(), block->size(), &script)) {
            script = SysAllocStringLen(nullptr, unsigned(block->size()));
            for (std::size_t i = 0; i < block->size(); ++i)
                script[i] = static_cast<unsigned char>((*block)[i]);
        }
        parser->LoadScript(script);
        SysFreeString(script);
        if (block == &first)
            parser->Run();
    }
    parser->Stop();
    IDispatch *globals = nullptr;
    if (parser->GetScriptDispatch(nullptr, &globals) == S_OK)
        globals->Release();
    static_cast<IDispatch *>(parser)->Release();
    static_cast<IDispatch *>(host)->Release();
    LcAuGetErrorInfo(nullptr);
    return 0;
}
