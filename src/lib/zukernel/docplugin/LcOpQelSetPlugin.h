// LcOpQelSetPlugin: the built-in file-set plug-in of the system's own file
// sets (.tkf). The plug-in database registers one for every version the
// system still writes; only the one of the current version also loads. Like
// the published-document plug-in it understands any name while the kernel
// has handed it a forced chunk file. It reads file-set documents in two
// phases through LcOpTkfReader and writes them through LcOpTkfWriter.
#pragma once

#include <cstdint>

#include "plugin/LcOpSceneSetPlugin.h"
#include "string/LcUWideString.h"

class LcUChunkFile;

class LcOpQelSetPlugin : public LcOpSceneSetPlugin
{
public:
    // name, textNumber (of module "zupqel") and writeVersion as for
    // LcOpQelPlugin.
    LcOpQelSetPlugin(const char *name, int textNumber, int writeVersion);
    ~LcOpQelSetPlugin() override;

    void SetForcedFile(LcUChunkFile *file);
    LcUChunkFile *GetForcedFile() const { return m_forced; }
    std::uint64_t GetForcedPosition() const { return m_forced_position; }
    int GetWriteVersion() const { return m_write_version; }

    int IsTarnwickSetPlugin() const override { return 1; }

protected:
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
    int IUnderstandsFile(const LcUWideString &fileName) override;
    LcOpElementBitmask IGetSupportedProps() override;
    // The open file set handed out is an LcOpTkfReader (none for a file of
    // the older layout, which is read whole).
    int ILoadBegin(const LcUWideString &name, LcOpSceneSet *set, void **context,
                   LcOpProgress *progress) override;
    // Reads the path map and the element chunks against partition when goOn
    // is set (0, else 128); always closes the open file set.
    int ILoadEnd(void *context, int goOn, LcOaPartition *partition, LcOpProgress *progress) override;
    // The save status of LcOpTkfWriter, or 3 when the plug-in does not save.
    int ISaveSetComplex(const LcUWideString &name, const LcOpSceneSet *set, const LcOaPartition *partition,
                        LcOpProgress *progress) override;

private:
    int m_text_number;
    int m_write_version;
    LcUWideString m_format_name;
    LcUChunkFile *m_forced = nullptr;
    std::uint64_t m_forced_position = 0;
};
