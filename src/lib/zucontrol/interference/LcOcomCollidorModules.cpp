#include "interference/LcOcomCollidorModules.h"

#include <cstring>

#include "element/LcOpCollidorElement.h"
#include "element/LcOpElement.h"
#include "library/LcUSysDynamicLib.h"
#include "lock/LcOcomLockSet.h"
#include "plugin/LcOpPlugin.h"
#include "plugin/LcOpPluginList.h"
#include "plugindb/LcOpDB.h"
#include "result/LcOcdTestResult.h"
#include "state/LcOpNotify.h"
#include "state/LcOpState.h"
#include "test/LcOcdCollidorTest.h"
#include "view/tkCommentsColl.h"
#include "view/tkContainerWatch.h"
#include "wrapper/tkWrapperCore.h"

namespace
{

constexpr char kPluginName[] = "zupcollidor";
constexpr char kElementName[] = "LcOpCollidorElement";

using TestMaker = LcOcdCollidorTest *(*)();

const unsigned short *Wide(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Opens a module of the plug-in folder once; modules stay mapped.
void *Open(const char16_t *name)
{
    return LcUSysDynamicLib::OpenW(Wide(name));
}

LcOpPlugin *Registered()
{
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (plugin && plugin->GetName() && std::strcmp(plugin->GetName(), kPluginName) == 0)
            return plugin;
    }
    return nullptr;
}

// The holder of the short write lock that makes a state's element; it
// never gives the lock up to another request while it holds it.
class MakingLock : public LcOpNotify
{
public:
    void Notify(unsigned, Access) override {}
    int RevokeOk(LcOpLock *) override { return 0; }
    void Revoke(LcOpLock *) override {}
};

} // namespace

LcOpPlugin *LcOcomCollidorModules::Plugin()
{
    if (LcOpPlugin *plugin = Registered())
        return plugin;
    static void *module = Open(u"libzupcollidor.so");
    if (!module)
        return nullptr;
    auto main = reinterpret_cast<LcOpPluginMainFunc>(
        LcUSysDynamicLib::FindFunction(module, "LcOpPluginMainzupcollidor"));
    LcOpPluginList *list = main ? LcOpPluginList::Create() : nullptr;
    if (!list)
        return nullptr;
    main(list);
    for (int i = 0; i < list->GetSize(); ++i)
        if (LcOpPlugin *plugin = list->Get(i); plugin && !LcOpDB::LoadPlugin(plugin, LcOpDB::eLOAD_DEFAULT))
            delete plugin;
    LcOpPluginList::Free(list);
    return Registered();
}

const LcOpElementClass *LcOcomCollidorModules::ElementClass()
{
    int index = LcOpElement::FindElement(kElementName);
    if (index < 0 && Plugin())
        index = LcOpElement::FindElement(kElementName);
    return index < 0 ? nullptr : LcOpElement::GetClass(index);
}

LcOpCollidorElement *LcOcomCollidorModules::Element(LcOpState *state)
{
    const LcOpElementClass *elementClass = ElementClass();
    if (!state || !elementClass)
        return nullptr;
    const int index = elementClass->GetIndex();
    if (const LcOpElement *present = state->GetElement(index))
        return const_cast<LcOpCollidorElement *>(static_cast<const LcOpCollidorElement *>(present));
    // The first interference object of a review makes its element. Making
    // an empty element is no change of the review: the lock is given back
    // without an update, so the document does not count as modified.
    LcOcomOwnWrite own(state);
    MakingLock maker;
    LcOpLock *lock = state->Lock(elementClass, LcOpState::eACCESS_WRITE, &maker, 0);
    if (!lock)
        return nullptr;
    auto *element = static_cast<LcOpCollidorElement *>(state->EditElement(index, lock));
    state->Unlock(lock);
    return element;
}

LcOcdCollidorTest *LcOcomCollidorModules::NewTest()
{
    static void *library = Open(u"libzucollidor.so");
    static auto make =
        library
            ? reinterpret_cast<TestMaker>(LcUSysDynamicLib::FindFunction(library, "LcOcdCollidorTestCreate"))
            : nullptr;
    return make ? make() : nullptr;
}

int LcOcomCollidorModules::Command(LcOpPlugin *plugin, LcOpState *state, long subcommand, std::intptr_t data,
                                   void *out)
{
    if (!plugin)
        return 0;
    // The plug-in serves every review of the process: it is told which one
    // first. Its writes are the automation layer's own: the interference
    // objects retire the wrappers of what a run replaces themselves, so the
    // element's locks stay valid.
    if (state && !plugin->ExecuteCommand(1, 0, state, nullptr, nullptr))
        return 0;
    LcOcomOwnWrite own(state);
    return plugin->ExecuteCommand(0, subcommand, reinterpret_cast<void *>(data), out, nullptr);
}

void LcOcomCollidorModules::RetireResults(LcOcdCollidorTest *test, bool resolvedOnly)
{
    if (!test)
        return;
    for (int i = 0; i < test->m_results.Size(); ++i) {
        LcOcdTestResult *result = test->m_results[i];
        if (!result || (resolvedOnly && result->m_status != LcOcdTestResult::eRESOLVED))
            continue;
        tkCommentsColl::DetachList(&result->m_comments);
        tkWrapperCore::DetachAll(&result->m_pos1, nullptr);
        tkWrapperCore::DetachAll(&result->m_pos2, nullptr);
        tkWrapperCore::DetachAll(&result->m_box, nullptr);
        tkWrapperCore::DetachAll(&result->m_viewpoint, nullptr);
        tkWrapperCore::DetachAll(result, nullptr);
    }
}

void LcOcomCollidorModules::RetireTest(LcOcdCollidorTest *test)
{
    if (!test)
        return;
    RetireResults(test);
    tkContainerWatch::Gone(&test->m_results);
    tkWrapperCore::DetachAll(const_cast<LcOpSelection *>(&test->m_selection1.GetExplicitSelection()),
                             nullptr);
    tkWrapperCore::DetachAll(const_cast<LcOpSelection *>(&test->m_selection2.GetExplicitSelection()),
                             nullptr);
    tkWrapperCore::DetachAll(test, nullptr);
}
