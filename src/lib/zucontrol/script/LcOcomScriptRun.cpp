/*
 * Reads a script file into memory and runs its text once in a parser made for that run. Run
 * connects an ErrorSink before it hands over the script, so errors found while compiling and while
 * running both arrive in the caller's list. The list is also part of the verdict: the parser's own
 * answer does not tell whether a block failed. Whatever the outcome after the parser is made, the
 * sink is disconnected before Run returns.
 */
#include "script/LcOcomScriptRun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "classes/LcAuClassTable.h"
#include "registry/LcUSysRegistry.h"
#include "script/tkScriptParser.h"
#include "variant/LcAuBstr.h"

namespace
{
// The parser's class as a host names it.
constexpr const char *kParserProgId = "TarnwickFullCtrlAPI.tkScriptParser";

// Collects the parser's OnScriptError events as lines of text.
class ErrorSink : public IDispatch
{
public:
    explicit ErrorSink(std::vector<std::string> *errors) : m_errors(errors) {}
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID__ItkScriptParserEvents)
            return E_NOINTERFACE;
        *out = static_cast<IDispatch *>(this);
        return S_OK;
    }
    // Lives on the stack of Run, longer than its connection.
    std::uint32_t AddRef() override { return 2; }
    // The counts are fixed, so a release by the connection point never deletes this stack object.
    std::uint32_t Release() override { return 1; }
    HRESULT GetIDsOfNames(const OLECHAR *const *, unsigned, DISPID *) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, std::uint16_t, DISPPARAMS *params, VARIANT *, EXCEPINFO *, unsigned *) override
    {
        // Positional arguments come last first: source, description, line.
        if (id != kScriptParserEvent_OnScriptError || !params || params->cArgs != 3)
            return S_OK;
        // rgvarg[2], the kind of error, is not used. rgvarg[0] is the text of the failing line,
        // not its number; the number is already part of the description.
        const VARIANT &description = params->rgvarg[1];
        const VARIANT &line = params->rgvarg[0];
        std::string text = description.vt == VT_BSTR ? LcAuNarrowBstr(description.bstrVal) : std::string();
        const std::string source = line.vt == VT_BSTR ? LcAuNarrowBstr(line.bstrVal) : std::string();
        if (!source.empty())
            text += "\n    " + source;
        m_errors->push_back(text);
        return S_OK;
    }
    const LcAuMemberTable *GetTypeInfo() const override { return nullptr; }

private:
    std::vector<std::string> *m_errors;
};

BSTR NewBstr(const std::string &text)
{
    // Null means the text could not be converted; otherwise the caller frees the result with
    // SysFreeString.
    BSTR b = nullptr;
    if (!LcAuUtf8ToBstr(text.data(), text.size(), &b))
        return nullptr;
    return b;
}
} // namespace

bool LcOcomScriptRun::ReadScript(const std::string &path, std::string *text, std::string *error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat st;
    // Asks about the open descriptor rather than the path, so the checks hold for the very file
    // that is read below.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *error = "is not a file";
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxScriptBytes) {
        close(fd);
        *error = "is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
        return false;
    }
    text->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = std::string("cannot be read: ") + std::strerror(errno);
            // Closed after the message is built, since close may change errno.
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        // The file may grow while it is read.
        if (text->size() + std::size_t(n) > kMaxScriptBytes) {
            *error = "is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
            close(fd);
            return false;
        }
        text->append(buffer, std::size_t(n));
    }
    close(fd);
    return true;
}

bool LcOcomScriptRun::Run(IDispatch *state, const std::string &text, std::vector<std::string> *errors)
{
    errors->clear();
    if (!state) {
        errors->push_back("there is no document to run the script against");
        return false;
    }
    ItkScriptParser *itf = nullptr;
    if (LcAuClassTable::CreateInstance(kParserProgId, IID_ItkScriptParser, reinterpret_cast<void **>(&itf)) !=
            S_OK ||
        !itf) {
        errors->push_back("the script parser could not be created");
        return false;
    }
    // The class table's parser is this module's own.
    tkScriptParser *parser = static_cast<tkScriptParser *>(itf);
    // Declared before container and point, so it is destroyed after them and outlives the
    // references they hold.
    ErrorSink sink(errors);
    std::uint32_t cookie = 0;
    LcAuPtr<IConnectionPointContainer> container;
    LcAuPtr<IConnectionPoint> point;
    // The engine reads its limits from the settings store as it is made.
    LcUSysRegistry::Scope settings;
    // Each step needs the one before it, and && stops at the first that fails. CreateEngine
    // answers S_FALSE for a second engine, hence the comparison with S_OK.
    bool ok = parser->CreateEngine(nullptr) == S_OK &&
              static_cast<IDispatch *>(parser)->QueryInterface(
                  IID_IConnectionPointContainer, reinterpret_cast<void **>(container.Out())) == S_OK &&
              container->FindConnectionPoint(DIID__ItkScriptParserEvents, point.Out()) == S_OK &&
              point->Advise(&sink, &cookie) == S_OK;
    BSTR name = NewBstr("m_state");
    // AddObject answers S_OK only for the first object named m_state; the parser is new here, so
    // anything else is a failure.
    ok = ok && name && parser->AddObject(name, state) == S_OK;
    SysFreeString(name);
    if (!ok) {
        if (errors->empty())
            errors->push_back("the script parser could not be set up");
    } else {
        BSTR script = NewBstr(text);
        if (!script) {
            errors->push_back("the script is not valid UTF-8 text");
            ok = false;
        } else {
            const HRESULT loaded = parser->LoadScript(script);
            SysFreeString(script);
            // The text compiles into the queue; Run runs it.
            const HRESULT ran = loaded == S_OK ? parser->Run() : loaded;
            parser->Stop();
            // Run answers S_OK even when a block raised an error, because the error goes to the
            // event. An empty list is therefore needed as well.
            ok = ran == S_OK && errors->empty();
            // Reached when nothing was reported, for example after a kill, so that a false answer
            // still comes with a reason.
            if (!ok && errors->empty()) {
                char why[64];
                std::snprintf(why, sizeof why, "the script did not run (error 0x%08X)",
                              static_cast<unsigned>(ran));
                errors->push_back(why);
            }
        }
    }
    // A cookie of 0 means Advise was not reached or did not succeed.
    if (point && cookie)
        point->Unadvise(cookie);
    itf->Release();
    return ok;
}
