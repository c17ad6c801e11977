/*
 * Keeps the call log and the forced statuses in one static record. Logging and joining the log
 * share a mutex; the accessor and the reset take none, so they belong where no other thread is
 * logging.
 */
#include "FakeShadingServices.h"

#include <mutex>

namespace
{

std::mutex &Guard()
{
    static std::mutex guard;
    return guard;
}

} // namespace

LtStatus FakeShadingServicesCall(const char *name)
{
    std::lock_guard<std::mutex> lock(Guard());
    FakeShadingServicesRecord &r = FakeShadingServices();
    r.log.push_back(name);
    // The name is already logged here, so failing calls show too.
    auto found = r.fail.find(name);
    return found == r.fail.end() ? 0 : found->second;
}

FakeShadingServicesRecord &FakeShadingServices()
{
    static FakeShadingServicesRecord record;
    return record;
}

void FakeShadingServicesReset()
{
    FakeShadingServices() = FakeShadingServicesRecord{};
}

std::string FakeShadingServicesLog()
{
    std::lock_guard<std::mutex> lock(Guard());
    std::string line;
    for (const std::string &name : FakeShadingServices().log)
        line += (line.empty() ? "" : " ") + name;
    return line;
}
