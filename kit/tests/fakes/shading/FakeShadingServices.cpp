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
    auto found = r.fail.find(name);
    return found == r.fail.end() ? 0 : found->second;
}

namespace
{

LtStatus Called(const char *name)
{
    return FakeShadingServicesCall(name);
}

} // namespace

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


LtStatus LiViewParamGet(LtNat32 parameter, LtData *result)
{
    if (LtStatus status = Called(("view " + std::to_string(parameter)).c_str()))
        return status;
    FakeShadingServicesRecord &r = FakeShadingServices();
    void *at = nullptr;
    switch (parameter) {
    case 11:
        at = &r.projection;
        break;
    case 12:
        at = r.size;
        break;
    case 19:
        at = r.direction;
        break;
    case 23:
        at = r.further;
        break;
    case 43:
        at = &r.angle;
        break;
    case 4:
        at = r.eye;
        break;
    case 6:
        at = r.param6;
        break;
    case 9:
        at = r.window;
        break;
    case 14:
        at = r.param14;
        break;
    case 15:
        at = r.param15;
        break;
    case 16:
        at = r.param16;
        break;
    case 17:
        at = r.param17;
        break;
    case 22:
        at = r.param22;
        break;
    case 24:
        at = r.param24;
        break;
    case 26:
        at = &r.param26;
        break;
    case 27:
        at = r.corner;
        break;
    case 28:
        at = r.axes;
        break;
    default:
        return 0x20000012;
    }
    *result = RlDataPointer(at);
    return 0;
}
