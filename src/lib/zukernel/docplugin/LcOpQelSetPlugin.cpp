/*
 * Offers the file-set format to the plug-in layer and leaves the file work to a reader and a
 * writer class. A load takes two calls: ILoadBegin opens a reader and passes it out as an untyped
 * context, and ILoadEnd takes that context back, finishes the load against a partition and deletes
 * the reader. Saving is a single call. A forced chunk file, while set, is used for loading and
 * saving alike and makes any file name acceptable.
 */
#include "docplugin/LcOpQelSetPlugin.h"

#include "chunk/LcUChunkFile.h"
#include "docplugin/LcOpQelPlugin.h"
#include "document/LcOpTkfReader.h"
#include "document/LcOpTkfWriter.h"
#include "file/LcUSysFile.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUWideLiteral kSuffix(u".tkf");
// The element classes a file set stores carry this flag (those of
// published documents carry 0x10).
constexpr unsigned kStoredElementFlag = 0x100;

// Differs from the published-document plug-in's bits in leaving out eCAP_DONT_CACHE. Loading again
// needs write version 72.
unsigned CapsFor(int writeVersion)
{
    unsigned bits = LcOpPlugin::eCAP_LOAD_PROGRESS | LcOpPlugin::eCAP_INITIAL_VIEW | LcOpPlugin::eCAP_SAVE |
                    LcOpPlugin::eCAP_SAVE_PROGRESS;
    if (writeVersion == LcOpQelPlugin::kLoadVersion)
        bits |= LcOpPlugin::eCAP_LOAD;
    return bits;
}

} // namespace

LcOpQelSetPlugin::LcOpQelSetPlugin(const char *name, int textNumber, int writeVersion)
    : LcOpSceneSetPlugin(CapsFor(writeVersion), name, writeVersion), m_text_number(textNumber),
      m_write_version(writeVersion),
      m_format_name(LcOpDB::LookupResourceString(LcOpQelPlugin::kTextModule, textNumber, 1))
{
    SetFormat(m_format_name.GetString(), kSuffix, nullptr, nullptr);
}

LcOpQelSetPlugin::~LcOpQelSetPlugin() = default;

void LcOpQelSetPlugin::SetForcedFile(LcUChunkFile *file)
{
    m_forced = file;
    // Taken at hand-over, before a read can move the file; a null file resets it to 0.
    m_forced_position = file ? file->GetFilePtr() : 0;
}

void LcOpQelSetPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    // The text is looked up again while the stored name is empty, which covers string tables
    // loaded after the constructor ran.
    if (m_format_name.IsEmpty())
        m_format_name = LcOpDB::LookupResourceString(LcOpQelPlugin::kTextModule, m_text_number, 1);
    out->SetString(m_format_name.GetString());
}

void LcOpQelSetPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    out->SetString(kSuffix);
}

int LcOpQelSetPlugin::IUnderstandsFile(const LcUWideString &fileName)
{
    if (m_forced)
        return 1;
    return LcUSysFile::HasFileExtensionW(fileName.GetString(), kSuffix) ? 1 : 0;
}

LcOpElementBitmask LcOpQelSetPlugin::IGetSupportedProps()
{
    LcOpElementBitmask bits;
    bits.SetFromFlags(kStoredElementFlag);
    return bits;
}

int LcOpQelSetPlugin::ILoadBegin(const LcUWideString &name, LcOpSceneSet *set, void **context,
                                 LcOpProgress *progress)
{
    *context = nullptr;
    // A forced file is read from where it stood when it was handed over.
    if (m_forced)
        m_forced->SetFilePtr(m_forced_position);
    // Stays null if Begin hands out no reader; ILoadEnd accepts the null context that results and
    // returns 0.
    LcOpTkfReader *reader = nullptr;
    int status = LcOpTkfReader::Begin(name, set, m_forced, progress, &reader);
    *context = reader;
    return status;
}

int LcOpQelSetPlugin::ILoadEnd(void *context, int goOn, LcOaPartition *partition, LcOpProgress *progress)
{
    auto *reader = static_cast<LcOpTkfReader *>(context);
    if (!reader)
        return 0;
    int status = reader->End(goOn, partition, progress);
    // Happens whether End succeeded or not, so the context must not be used again after this call.
    delete reader;
    return status;
}

int LcOpQelSetPlugin::ISaveSetComplex(const LcUWideString &name, const LcOpSceneSet *set,
                                      const LcOaPartition *partition, LcOpProgress *progress)
{
    if (!(GetCapBits() & eCAP_SAVE))
        return 3;
    return LcOpTkfWriter::Save(name.GetString(), set, partition, progress, m_write_version, m_forced);
}
