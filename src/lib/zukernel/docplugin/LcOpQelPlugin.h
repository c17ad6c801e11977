// LcOpQelPlugin: the built-in scene plug-in of published documents (.tkd).
// It creates LcOpSceneQel scenes, reads them with the published-document
// reader and writes them with the writer at its own archive version. The
// plug-in database registers one for every version the system still
// writes; only the one of the current version also loads. The kernel's
// chunk-file load and save entries hand it a forced chunk file for the
// span of one call, which it then understands whatever its name.
#pragma once

#include <cstdint>

#include "plugin/LcOpScenePlugin.h"
#include "string/LcUWideString.h"

class LcUChunkFile;

class LcOpQelPlugin : public LcOpScenePlugin
{
public:
    // The module of the format names' texts.
    static constexpr const char *kTextModule = "zupqel";
    // The only write version that also loads.
    static constexpr int kLoadVersion = 72;

    // name: the plug-in's name; textNumber: the number of its format name in
    // module kTextModule; writeVersion: the archive version it writes.
    LcOpQelPlugin(const char *name, int textNumber, int writeVersion);
    ~LcOpQelPlugin() override;

    // Remembers file and the position it stands at (or forgets them).
    void SetForcedFile(LcUChunkFile *file);
    LcUChunkFile *GetForcedFile() const { return m_forced; }
    int GetWriteVersion() const { return m_write_version; }

    // 1 when plugin is a scene plug-in of the system's own documents.
    static int IsQelPlugin(const LcOpPlugin *plugin);

protected:
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
    // 1 while a forced chunk file is set, else 1 for a ".tkd" name.
    int IUnderstandsFile(const LcUWideString &fileName) override;
    LcOpElementBitmask IGetSupportedProps() override;
    int IsTarnwickPlugin() const override { return 1; }
    LcOpScene *ICreateScene() override;
    // The file status: 256 for a scene of another plug-in, else the
    // reader's.
    int ILoad(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress) override;
    // The writer's save status; 3 for a scene of another plug-in, a scene
    // without a partition, or a plug-in that does not save.
    int ISave(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress) override;
    // Any scene of the system's own documents.
    int ICanSave(LcOpScene *scene) override;

private:
    int m_text_number;
    int m_write_version;
    LcUWideString m_format_name;
    LcUChunkFile *m_forced = nullptr;
    std::uint64_t m_forced_position = 0;
};
