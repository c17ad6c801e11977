// A plug-in module that the delay-loading tests load from a plug-in folder
// of their own, libzupdelay.so. Its entry hands over two scene plug-ins:
//   "zupdelay0" (eCAP_LOAD | eCAP_LOAD_PROGRESS, version 1): reads files
//     beginning with "ZUPDELAY"; each load adds one to its second
//     parameter ("loads") when it has one;
//   "zupdelay1" (eCAP_LOAD, version 1): reads nothing.
// The tests describe the module with configuration files that match or do
// not match these plug-ins.

#include <cstdio>
#include <cstring>

#include "plugin/LcOpPluginList.h"
#include "plugin/LcOpScenePlugin.h"
#include "scene/LcOpScene.h"
#include "string/LcUStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

const char kMagic[] = "ZUPDELAY";
constexpr int kNotMine = 0x100;

class DelayScene : public LcOpScene
{
public:
    DelayScene() : LcOpScene("DelayScene") {}
};

class DelayReader : public LcOpScenePlugin
{
public:
    DelayReader() : LcOpScenePlugin(eCAP_LOAD | eCAP_LOAD_PROGRESS, "zupdelay0", 1) {}

protected:
    LcOpScene *ICreateScene() override { return new DelayScene; }

    int ILoad(LcOpScene *, const LcUWideString &name, LcOpProgress *) override
    {
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(name.GetString(), &path);
        FILE *file = path.GetString() ? std::fopen(path.GetString(), "rb") : nullptr;
        if (!file)
            return kNotMine;
        char head[sizeof kMagic - 1] = {};
        size_t read = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
        if (read != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0)
            return kNotMine;
        LcOaData loads;
        if (GetNumParameters() > 1 && GetParameter(1, &loads) && loads.GetType() == LcOaData::eTYPE_INT32) {
            loads.SetInt32(loads.GetInt32() + 1);
            SetParameter(1, loads);
        }
        return 0;
    }
};

class IdleReader : public LcOpScenePlugin
{
public:
    IdleReader() : LcOpScenePlugin(eCAP_LOAD, "zupdelay1", 1) {}

protected:
    LcOpScene *ICreateScene() override { return new DelayScene; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void LcOpPluginMainzupdelay(LcOpPluginList *list)
{
    list->PushBack(new DelayReader);
    list->PushBack(new IdleReader);
}
