// BoxReaderPlugin: a scene plug-in of an outside model format for the
// kernel tests. Its files (".tkbox") are text: "boxes groups [parameter]";
// a load builds that many distinct boxes instanced in that many groups, in
// memory, as a CAD reader would. It counts its loads, keeps one number of
// its own in the model cache and accepts it back unless told not to.
#pragma once

#include <fstream>
#include <string>

#include "../document/TkdTestBoxes.h"
#include "plugin/LcOpScenePlugin.h"
#include "scene/LcOpScene.h"
#include "status/LcOpFileStatus.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

class BoxReaderScene : public LcOpScene
{
public:
    BoxReaderScene() : LcOpScene("tkboxscene") {}
};

class BoxReaderPlugin : public LcOpScenePlugin
{
public:
    static constexpr int kOwnData = 8128;

    explicit BoxReaderPlugin(unsigned bits = eCAP_LOAD | eCAP_LOAD_PROGRESS)
        : LcOpScenePlugin(bits, "tkboxreader", 2)
    {
        SetFormat(nullptr, reinterpret_cast<const unsigned short *>(u".tkbox"), nullptr, nullptr);
    }

    // Writes a model file of boxes distinct boxes in groups groups.
    static void WriteModel(const std::string &path, int boxes, int groups)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << boxes << ' ' << groups << '\n';
    }

    int m_loads = 0;
    int m_accept_cache = 1;
    int m_cache_data_read = 0;

protected:
    LcOpScene *ICreateScene() override { return new BoxReaderScene; }
    int ILoad(LcOpScene *scene, const LcUWideString &name, LcOpProgress *) override
    {
        ++m_loads;
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(name.GetString(), &path);
        std::ifstream in(path.GetString() ? path.GetString() : "");
        int boxes = 0, groups = 0;
        if (!in)
            return LcOpFileStatus::eCANNOT_OPEN;
        if (!(in >> boxes >> groups) || boxes < 1 || groups < 1 || boxes > 1000 || groups > 100)
            return LcOpFileStatus::eCANNOT_READ;
        LcOpTkdDocument built;
        if (!TkdFillBoxes(&built, boxes, groups))
            return LcOpFileStatus::eCANNOT_READ;
        scene->SetPartition(built.GetPartition());
        built.SetPartition(nullptr);
        return 0;
    }
    int ICanSaveAutoCacheData(LcOpScene *) override { return 1; }
    int ISaveAutoCacheData(LcUWriteStream *stream, LcOpScene *) override
    {
        stream->WriteInt32(kOwnData);
        return 1;
    }
    int ILoadAutoCacheData(LcUReadStream *stream, const LcOpCacheData *) override
    {
        m_cache_data_read = stream->ReadInt32();
        return m_accept_cache && m_cache_data_read == kOwnData && !stream->IsError();
    }
};
