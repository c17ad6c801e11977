// ListSetPlugin: a file-set plug-in over a text file that names one model
// file a line; a reference is found when its file exists. It notes whether
// each load it began was ended going on or abandoned.
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "plugin/LcOpSceneSetPlugin.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneSet.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

class ListSetPlugin : public LcOpSceneSetPlugin
{
public:
    // name is the plug-in's name; suffix the file names it claims.
    explicit ListSetPlugin(const char *name = "tklistset", const char16_t *suffix = u".tklist")
        : LcOpSceneSetPlugin(eCAP_LOAD | eCAP_LOAD_PROGRESS | eCAP_RESOLVE_XREFS, name, 1)
    {
        SetFormat(nullptr, reinterpret_cast<const unsigned short *>(suffix), nullptr, nullptr);
    }

    // The go-on argument of every ILoadEnd, in order.
    std::vector<int> m_ends;

protected:
    int ILoadEnd(void *context, int goOn, LcOaPartition *partition, LcOpProgress *progress) override
    {
        m_ends.push_back(goOn);
        return LcOpSceneSetPlugin::ILoadEnd(context, goOn, partition, progress);
    }
    int ILoadSet(const LcUWideString &name, LcOpSceneSet *set, LcOpProgress *) override
    {
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(name.GetString(), &path);
        std::ifstream in(path.GetString() ? path.GetString() : "");
        if (!in)
            return LcOpFileStatus::eCANNOT_OPEN;
        for (std::string line; std::getline(in, line);) {
            const std::u16string model(line.begin(), line.end());
            auto *ref = new LcOpSceneRef;
            ref->SetFilename(reinterpret_cast<const unsigned short *>(model.c_str()));
            set->EditSceneRefs().Append(ref);
        }
        return 0;
    }
    int IResolveXRef(const unsigned short *, const LcUWideString &, LcUWideString *reference) override
    {
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(reference->GetString(), &path);
        return path.GetString() && access(path.GetString(), F_OK) == 0 ? eXREF_RESOLVED : eXREF_NOT_FOUND;
    }
};
