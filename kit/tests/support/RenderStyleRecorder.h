// Entries for the tests' own render styles that record the calls a render
// takes through them: reset (4), prerender (11), the evaluation pair the
// shading module's execute runs (2 and 3) and postrender (13). Each records
// its call and answers the status a test set for it; the execute entry
// runs a test's code as a style's own would and reports its status through
// the interfaces module's render status, as the kit's render styles do
// (the shading module does not pass on an evaluation's answer). A program
// that uses them runs over the real shading module.
#pragma once

#include "FakeShaderConstructors.h"
#include "liitface.h"

#include <map>
#include <string>
#include <vector>

struct RenderStyleScript
{
    // "reset", "prerender", "execute", "postrender" to the status answered.
    std::map<std::string, LtStatus> statuses;
    // Called inside execute, as a render style's own code would run.
    void (*duringExecute)() = nullptr;
};

inline RenderStyleScript &RecordedStyleScript()
{
    static RenderStyleScript script;
    return script;
}

// The calls made on the recording styles, as "<call>" in order.
inline std::vector<std::string> &RecordedStyleCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

inline void RecordedStylesReset()
{
    RecordedStyleScript() = RenderStyleScript{};
    RecordedStyleCalls().clear();
}

namespace render_style_recorder
{

// The entries are handed the instance's data, which a live shader has.
inline LtStatus Record(const void *data, const char *call)
{
    if (!data)
        return 0x12;
    RecordedStyleCalls().push_back(call);
    auto it = RecordedStyleScript().statuses.find(call);
    return it == RecordedStyleScript().statuses.end() ? 0 : it->second;
}

inline LtStatus Reset(void *data)
{
    return Record(data, "reset");
}

inline LtStatus Prerender(void *data)
{
    return Record(data, "prerender");
}

inline LtStatus Postrender(void *data)
{
    return Record(data, "postrender");
}

inline LtStatus Execute(LtShaderPrototype, void *, void *data)
{
    LtStatus status = Record(data, "execute");
    if (data && RecordedStyleScript().duringExecute)
        RecordedStyleScript().duringExecute();
    if (status)
        RlInterfaceSetRenderStatus(status);
    return status;
}

} // namespace render_style_recorder

// The entry list a test prototype of the interface class takes
// (TestShaderDefine).
inline std::vector<FakeShaderEntry> RecordingStyleEntries()
{
    namespace r = render_style_recorder;
    return {{2, reinterpret_cast<LtFunc>(r::Execute)},
            {3, reinterpret_cast<LtFunc>(r::Execute)},
            {4, reinterpret_cast<LtFunc>(r::Reset)},
            {11, reinterpret_cast<LtFunc>(r::Prerender)},
            {13, reinterpret_cast<LtFunc>(r::Postrender)}};
}
