#pragma once
// ZurenderRuntimePlugin: the module's watcher plug-in "zurender_runtime",
// all the embeddable control gets of the module. It owns a runtime of its
// own that follows the state the frame or control starts its watchers on.

#include "plugin/LcOmGUIPlugin.h"

#include <map>
#include <string>

class ZurenderRuntime;

class ZurenderRuntimePlugin : public LcOmWatcherPlugin
{
public:
    static constexpr int kVersion = 7;
    // The one context id the plug-in answers and the topic it shows.
    static constexpr unsigned long kHelpId = 0x1A807;
    static constexpr int kHelpTopic = 40037;

    ZurenderRuntimePlugin();
    ~ZurenderRuntimePlugin() override;
    ZurenderRuntimePlugin(const ZurenderRuntimePlugin &) = delete;
    ZurenderRuntimePlugin &operator=(const ZurenderRuntimePlugin &) = delete;

    int Activate() override;
    int Deactivate() override;

    int WinHelp(unsigned long data, unsigned command) override;
    void StartWatcher(LcOpState *state) override;
    void StopWatcher(LcOpState *state) override;

    ZurenderRuntime *GetRuntime() const { return m_runtime; }
    // Texts kept for the life of one watch, by key.
    std::map<std::u16string, std::u16string> &EditStrings() { return m_strings; }

protected:
    int IHelpParameters() override;
    int IGetNumParameters() const override;
    const unsigned short *IGetParameter(int index, LcOaData *value) override;
    int IGetParameterEnabled(int index, LcOaData *value) override;
    int ISetParameter(int index, const LcOaData &value) override;
    void IGetDisplayName(LcUWideStringBuffer *out) override;

private:
    ZurenderRuntime *m_runtime;
    std::map<std::u16string, std::u16string> m_strings;
};
