#include "FakeShadingServices.h"

#include <mutex>

namespace
{

std::mutex &Guard()
{
    static std::mutex guard;
    return guard;
}

LtStatus Called(const char *name)
{
    std::lock_guard<std::mutex> lock(Guard());
    FakeShadingServicesRecord &r = FakeShadingServices();
    r.log.push_back(name);
    auto found = r.fail.find(name);
    return found == r.fail.end() ? 0 : found->second;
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

LtStatus LiLightShadingBegin(LtInt32, LtNat32 *word)
{
    if (word)
        *word = 0;
    LtStatus status = Called("light begin");
    RlShadingContext *c = RlShadingContextGet();
    if (c && c->lightShadingBeginHook)
        status |= reinterpret_cast<LtStatus (*)(void)>(c->lightShadingBeginHook)();
    return status;
}

LtStatus LiLightShadingEnd(void)
{
    return Called("light end");
}

LtStatus LiLightShadingThreadBegin(LtNat32 *flags)
{
    *flags = FakeShadingServices().lightThreadFlags;
    return Called("light thread begin");
}

LtStatus LiLightShadingThreadEnd(void)
{
    return Called("light thread end");
}

LtStatus RlImageShaderTableBuild(void *table)
{
    LtStatus status = Called("table build");
    ++FakeShadingServices().tablesBuilt;
    *static_cast<void **>(table) = &FakeShadingServices().tableNeedsRayTracing;
    return status;
}

LtStatus RlImageShaderTableClear(void *table)
{
    *static_cast<void **>(table) = nullptr;
    return Called("table clear");
}

LtNat32 RlImageShaderTableNeedsRayTracing(void *table)
{
    return table ? *static_cast<LtNat32 *>(table) : 0;
}

LtStatus RlImageShadersPrerender(void)
{
    return Called("prerender");
}

LtStatus RlImageShadersPostrender(void)
{
    return Called("postrender");
}

void RlShadingImagePixelAxes(void)
{
    Called("pixel axes");
}

LtStatus RlPluginLightsImageBegin(void)
{
    return Called("plug-in begin");
}

LtStatus RlPluginLightsImageEnd(void)
{
    return Called("plug-in end");
}

LtStatus RlReflectanceClassesThreadBegin(void)
{
    return Called("classes begin");
}

LtStatus RlReflectanceClassesThreadEnd(void)
{
    return Called("classes end");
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
    default:
        return 0x20000012;
    }
    *result = RlDataPointer(at);
    return 0;
}
