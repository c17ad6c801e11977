// The runtime's tests: a runtime over a small real review (the Vistrel
// element tests' world) in a child process with the kit, the module's
// elements and the file URLs started; the data folders of a scratch folder
// as the module's search folders; an access that records every existence
// test, fetch and copy before doing it; and a cross-reference search that
// answers as a test says, counting what it was asked.
#pragma once

#include "../element/VistrelElementTestKit.h"
#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "fileurl/LcUFileURL.h"
#include "plugin/LcOpPlugin.h"
#include "resource/LcUResource.h"
#include "runtime/ZurenderFileAccess.h"
#include "runtime/ZurenderRuntime.h"
#include "string/LcUWideString.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace runtimetest
{

// Every touch the runtime makes, as "exists <path>", "fetch <url>" and
// "copy <from> > <to>", then done by the ordinary access.
class RecordingAccess : public ZurenderFileAccess
{
public:
    int Exists(const std::string &path) override
    {
        log.push_back("exists " + path);
        return ZurenderFileAccess::GetDefault()->Exists(path);
    }
    int Fetch(const std::string &url, std::string *local) override
    {
        log.push_back("fetch " + url);
        return ZurenderFileAccess::GetDefault()->Fetch(url, local);
    }
    int MakeFolder(const std::string &folder) override
    {
        log.push_back("mkdir " + folder);
        return ZurenderFileAccess::GetDefault()->MakeFolder(folder);
    }
    int Copy(const std::string &from, const std::string &to) override
    {
        log.push_back("copy " + from + " > " + to);
        return ZurenderFileAccess::GetDefault()->Copy(from, to);
    }
    void RemoveFolder(const std::string &folder) override
    {
        log.push_back("rmdir " + folder);
        ZurenderFileAccess::GetDefault()->RemoveFolder(folder);
    }
    // The entries that start with prefix.
    std::vector<std::string> With(const std::string &prefix) const
    {
        std::vector<std::string> out;
        for (const std::string &entry : log)
            if (entry.rfind(prefix, 0) == 0)
                out.push_back(entry);
        return out;
    }
    std::vector<std::string> log;
};

// The cross-reference search of the application: asked without
// interaction (flag 0) it finds nothing; asked with (flag 1) it answers
// status with located as the reference.
struct Locator
{
    LcOpPlugin::XrefStatus status = LcOpPlugin::eXREF_UNRESOLVED;
    std::string located;
    int quiet = 0, asked = 0;

    static LcOpPlugin::XrefStatus Answer(const unsigned short *, const LcUWideString &,
                                         LcUWideString *reference, int flag, void *data)
    {
        auto *self = static_cast<Locator *>(data);
        if (!flag) {
            ++self->quiet;
            return LcOpPlugin::eXREF_NOT_FOUND;
        }
        ++self->asked;
        if (self->status == LcOpPlugin::eXREF_RESOLVED)
            *reference = LcUWideString(W(U16(self->located)));
        return self->status;
    }
    void Install() { LcOpPlugin::SetResolveXRefCB(&Answer, LcOpPlugin::eRESOLVE_CALLBACK, this); }
};

// The scratch folder's search folders: the user's data folder
// (share/tarnwick), the machine's (machine/tarnwick) and the application's
// folder (app), each with the module's "Vistrel" below it.
struct SearchFolders
{
    explicit SearchFolders(const ScratchDir &scratch)
        : user(scratch / "share/tarnwick/Vistrel"), local(scratch / "machine/tarnwick/Vistrel"),
          app(scratch / "app"), library(scratch / "app/Vistrel/kivo/tessaly_data")
    {
        setenv("XDG_DATA_HOME", (scratch / "share").c_str(), 1);
        setenv("TK_MACHINE_DATA", (scratch / "machine/tarnwick").c_str(), 1);
        std::system(("mkdir -p '" + user + "' '" + local + "' '" + library + "'").c_str());
        LcUResource::SetAppName(W(u"tarnwick"));
        LcUResource::SetAppDir(W(U16(app)));
    }
    std::string user, local, app, library;
};

// Runs body in a child with the kit, the module's elements, the kernel
// and the file URLs started.
inline std::string RunWithRuntime(const std::function<std::string()> &body)
{
    return vistreltest::RunWithElement([&] {
        LcOwLightsElement::Initialise();
        LcOwPrimitiveFlagsElement::Initialise();
        LcUFileURL::Initialise();
        const std::string text = body();
        LcOpPlugin::SetResolveXRefCB(nullptr, LcOpPlugin::eRESOLVE_CALLBACK, nullptr);
        LcUFileURL::Terminate();
        LcOwPrimitiveFlagsElement::Terminate();
        LcOwLightsElement::Terminate();
        return text;
    });
}

} // namespace runtimetest
