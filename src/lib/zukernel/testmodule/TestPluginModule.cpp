// A plug-in module that the kernel tests build and load from a plug-in
// folder of their own. Built twice:
//   libzuptest.so (TK_TEST_MODULE_zuptest): a scene plug-in "zuptest" that
//     reads files beginning with "ZUPTEST" and a plain plug-in "zuptest_gui",
//     handed over through LcOpPluginMainzuptest; its LcOpPluginEntryzuptest
//     hands over "zuptest_entry" and must never be called, as the main
//     export wins.
//   libzupfail.so (TK_TEST_MODULE_zupfail): an entry that changes the
//     process's locale and its handler of segmentation faults, posts an
//     error no handler takes, then throws, and hands over nothing.

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "error/LcUError.h"
#include "plugin/LcOpPluginList.h"
#include "plugin/LcOpScenePlugin.h"
#include "scene/LcOpScene.h"
#include "string/LcUStringBuffer.h"

namespace
{

// The first bytes of a file that the test scene plug-in reads.
const char kMagic[] = "ZUPTEST";
// Load status of a file that is not one of the test plug-in's.
constexpr int kNotMine = 0x100;

class TestScene : public LcOpScene
{
public:
    TestScene() : LcOpScene("TestScene") {}
};

class TestScenePlugin : public LcOpScenePlugin
{
public:
    TestScenePlugin() : LcOpScenePlugin(eCAP_LOAD | eCAP_SAVE, "zuptest", 1) {}

protected:
    LcOpScene *ICreateScene() override { return new TestScene; }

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
        return read == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0 ? 0 : kNotMine;
    }

    void IStateCreated(LcOpState *) override { ++m_states; }
    void IStateDestroyed(LcOpState *) override { --m_states; }

    // Command 1: the number of live review states that the plug-in heard of.
    int IExecuteCommand(long command, long, void *, void *, void **out) override
    {
        if (command != 1 || !out)
            return 0;
        *out = &m_states;
        return 1;
    }

private:
    int m_states = 0;
};

class TestGuiPlugin : public LcOpPlugin
{
public:
    TestGuiPlugin(const char *name) : LcOpPlugin(ePLUGIN_GUI, 0, name, 2) {}
};

} // namespace

extern "C" {

#if defined(TK_TEST_MODULE_zuptest)

__attribute__((visibility("default"))) void LcOpPluginMainzuptest(LcOpPluginList *list)
{
    list->PushBack(new TestScenePlugin);
    list->PushBack(new TestGuiPlugin("zuptest_gui"));
}

__attribute__((visibility("default"))) LcOpPluginList *LcOpPluginEntryzuptest()
{
    LcOpPluginList *list = LcOpPluginList::Create();
    if (list)
        list->PushBack(new TestGuiPlugin("zuptest_entry"));
    return list;
}

#elif defined(TK_TEST_MODULE_zupfail)

__attribute__((visibility("default"))) void LcOpPluginMainzupfail(LcOpPluginList *)
{
    std::signal(SIGSEGV, SIG_IGN);
    std::setlocale(LC_ALL, "C.UTF-8");
    LcUError::Post(LcUError::eERROR, nullptr, "zupfail: the module cannot start");
    throw std::runtime_error("zupfail");
}

#endif
}
