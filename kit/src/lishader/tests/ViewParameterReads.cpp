// The wrap of the view module's parameter read: logged, failed on request,
// else answered by the view module.
#include "ViewParameterReads.h"

#include <mutex>
#include <vector>

namespace
{

// Records each parameter read and then either returns a status chosen by the test or passes the
// read on. One process-wide object holds the log and the chosen statuses; each function locks its
// mutex. Both outlive a test, so a reset must come first.
struct Reads
{
    std::mutex guard;
    std::vector<LtNat32> log;
    std::map<LtNat32, LtStatus> fail;
};

Reads &TheReads()
{
    // Built on first use, which the language makes safe between threads.
    static Reads reads;
    return reads;
}

} // namespace

extern "C" {
LtStatus __real_LiViewParamGet(LtNat32 parameter, LtData *result);
LtStatus __wrap_LiViewParamGet(LtNat32 parameter, LtData *result);
}

LtStatus __wrap_LiViewParamGet(LtNat32 parameter, LtData *result)
{
    {
        Reads &r = TheReads();
        // Held for this block only, so the real read runs unlocked.
        std::lock_guard<std::mutex> lock(r.guard);
        r.log.push_back(parameter);
        // A stored 0 counts as no failure.
        if (auto found = r.fail.find(parameter); found != r.fail.end() && found->second)
            return found->second;
    }
    return __real_LiViewParamGet(parameter, result);
}

void ViewParameterReadsReset()
{
    Reads &r = TheReads();
    std::lock_guard<std::mutex> lock(r.guard);
    r.log.clear();
    r.fail.clear();
}

std::string ViewParameterReadsLog()
{
    Reads &r = TheReads();
    std::lock_guard<std::mutex> lock(r.guard);
    std::string line;
    for (LtNat32 parameter : r.log)
        line += (line.empty() ? "" : " ") + std::to_string(parameter);
    return line;
}

void ViewParameterReadFails(LtNat32 parameter, LtStatus status)
{
    Reads &r = TheReads();
    std::lock_guard<std::mutex> lock(r.guard);
    r.fail[parameter] = status;
}
