// LcOpSceneSetPlugin: the plug-in kind that reads and writes file-set
// documents, which list several models with review data. A load is split:
// LoadBegin reads the set and keeps what the plug-in needs, the kernel loads
// the member models, and LoadEnd completes the set with the loaded root
// partition.
#pragma once

#include "plugin/LcOpScenePropsPlugin.h"

class LcOaPartition;
class LcOpProgress;
class LcOpSceneSet;

class LcOpSceneSetPlugin : public LcOpScenePropsPlugin
{
public:
    static constexpr int kLoadNoLoader = 1024;
    static constexpr int kLoadCancelled = 2048;
    static constexpr int kSaveNoSaver = 4;
    static constexpr int kSaveCancelled = 5;

    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_SET; }

    int CanSave(const LcOpSceneSet *set);
    int LoadBegin(const LcUWideString &name, LcOpSceneSet *set, void **context, LcOpProgress *progress);
    // Completes a load that LoadBegin began, against the loaded root
    // partition. A null set abandons it: the plug-in reads nothing more and
    // only lets its context go (the kernel must always end a begun load).
    int LoadEnd(void *context, LcOpSceneSet *set, LcOaPartition *partition, LcOpProgress *progress);
    int SaveSet(const LcUWideString &name, const LcOpSceneSet *set, const LcOaPartition *partition,
                LcOpProgress *progress);
    // The plug-in's own resolution when it has one, else the application's;
    // every failure is eXREF_NOT_FOUND.
    int ResolveXRefNoDownload(const unsigned short *documentName, const LcUWideString &baseName,
                              LcUWideString *reference);
    // The same, then the resolved name fetched to a local file.
    int ResolveXRef(const unsigned short *documentName, const LcUWideString &baseName,
                    LcUWideString *reference);

    virtual int IsTarnwickSetPlugin() const;

    // Component "LcOpSceneSetPlugin"; starts LcOpScenePropsPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    LcOpSceneSetPlugin(unsigned bits, const char *name, int version);

    virtual int ILoadBegin(const LcUWideString &name, LcOpSceneSet *set, void **context,
                           LcOpProgress *progress);
    // goOn 0: the load is abandoned; read nothing, release the context.
    virtual int ILoadEnd(void *context, int goOn, LcOaPartition *partition, LcOpProgress *progress);
    virtual int ILoadSet(const LcUWideString &name, LcOpSceneSet *set, LcOpProgress *progress);
    virtual int ISaveSetComplex(const LcUWideString &name, const LcOpSceneSet *set,
                                const LcOaPartition *partition, LcOpProgress *progress);
    virtual int ISaveSet(const LcUWideString &name, const LcOpSceneSet *set, LcOpProgress *progress);
    virtual int IResolveXRef(const unsigned short *documentName, const LcUWideString &baseName,
                             LcUWideString *reference);
    virtual int ICanSave(const LcOpSceneSet *set);
};
