// LcOpQelSetPlugin: the built-in file-set plug-in of the system's own file
// sets (.tkf). The plug-in database registers one for every version the
// system still writes; only the one of the current version also loads. Like
// the published-document plug-in it understands any name while the kernel
// has handed it a forced chunk file. Reading and writing the file-set
// document itself is the file-set plug-in kind's (LoadBegin, LoadEnd,
// SaveSet), which answer "no loader" until a file-set reader is given.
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

private:
    int m_text_number;
    int m_write_version;
    LcUWideString m_format_name;
    LcUChunkFile *m_forced = nullptr;
    std::uint64_t m_forced_position = 0;
};
