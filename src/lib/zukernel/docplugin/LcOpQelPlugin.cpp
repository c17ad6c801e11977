/*
 * Connects the plug-in interface to the scene class that does the reading and writing. One class
 * serves several registrations, which differ in name, text number and write version; the version
 * also settles whether loading is offered. ILoad and ISave check the scene's name before casting
 * it, then pass on the file name, the progress and the forced chunk file, if one is set. That
 * forced file is shared state: while set, it affects IUnderstandsFile, ILoad and ISave, so
 * SetForcedFile(nullptr) has to follow the call it was meant for.
 */
#include "docplugin/LcOpQelPlugin.h"

#include <cstring>

#include "chunk/LcUChunkFile.h"
#include "docplugin/LcOpSceneQel.h"
#include "document/LcOpTkdFormatSettings.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpProgress.h"
#include "scene/LcOpScene.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUWideLiteral kSuffix(u".tkd");
// The element classes a published document stores carry this flag.
constexpr unsigned kStoredElementFlag = 0x10;
// The save status of a scene the plug-in cannot write.
constexpr int kCannotSave = 3;

// With 72 the result includes eCAP_LOAD; with 71, say, the plug-in would offer saving but not
// loading.
unsigned CapsFor(int writeVersion)
{
    unsigned bits = LcOpPlugin::eCAP_LOAD_PROGRESS | LcOpPlugin::eCAP_DONT_CACHE |
                    LcOpPlugin::eCAP_INITIAL_VIEW | LcOpPlugin::eCAP_SAVE | LcOpPlugin::eCAP_SAVE_PROGRESS;
    if (writeVersion == LcOpQelPlugin::kLoadVersion)
        bits |= LcOpPlugin::eCAP_LOAD;
    return bits;
}

} // namespace

LcOpQelPlugin::LcOpQelPlugin(const char *name, int textNumber, int writeVersion)
    : LcOpScenePlugin(CapsFor(writeVersion), name, writeVersion), m_text_number(textNumber),
      m_write_version(writeVersion), m_format_name(LcOpDB::LookupResourceString(kTextModule, textNumber, 1))
{
    SetFormat(m_format_name.GetString(), kSuffix, nullptr, nullptr);
}

LcOpQelPlugin::~LcOpQelPlugin() = default;

void LcOpQelPlugin::SetForcedFile(LcUChunkFile *file)
{
    m_forced = file;
    // Kept because reading moves the file: ILoad goes back to this position on each call, so a
    // second load starts at the same place.
    m_forced_position = file ? file->GetFilePtr() : 0;
}

int LcOpQelPlugin::IsQelPlugin(const LcOpPlugin *plugin)
{
    // IsA has to come first, since the cast is valid only for a scene plug-in.
    return LcOpScenePlugin::IsA(plugin) && static_cast<const LcOpScenePlugin *>(plugin)->IsTarnwickPlugin()
               ? 1
               : 0;
}

void LcOpQelPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    // The string tables may have been loaded after the plug-in was made.
    if (m_format_name.IsEmpty())
        m_format_name = LcOpDB::LookupResourceString(kTextModule, m_text_number, 1);
    out->SetString(m_format_name.GetString());
}

void LcOpQelPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    out->SetString(kSuffix);
}

int LcOpQelPlugin::IUnderstandsFile(const LcUWideString &fileName)
{
    if (m_forced)
        return 1;
    return LcUSysFile::HasFileExtensionW(fileName.GetString(), kSuffix) ? 1 : 0;
}

LcOpElementBitmask LcOpQelPlugin::IGetSupportedProps()
{
    LcOpElementBitmask bits;
    bits.SetFromFlags(kStoredElementFlag);
    return bits;
}

LcOpScene *LcOpQelPlugin::ICreateScene()
{
    return new LcOpSceneQel;
}

int LcOpQelPlugin::ILoad(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress)
{
    // The name stands in for a type check, and the static_cast below relies on it. A scene without
    // a name is turned away before strcmp could be given a null pointer.
    if (!scene || !scene->GetName() || std::strcmp(scene->GetName(), LcOpSceneQel::kSceneName) != 0)
        return LcOpFileStatus::eNOTHING_USABLE;
    // A forced file is read from where it stood when it was handed over,
    // whatever an earlier read moved it to.
    if (m_forced)
        m_forced->SetFilePtr(m_forced_position);
    auto *qel = static_cast<LcOpSceneQel *>(scene);
    int status = qel->Read(name.GetString(), progress, m_forced);
    if (LcOpFileStatus::IsFailure(status))
        return status;
    if (m_forced) {
        LcUError::Log("Read TKD version %d from force chunk file\n", qel->GetReadVersion());
    } else {
        LcUStringBuffer multi;
        LcUWideString::ExtractMultiString(name.GetString(), &multi);
        LcUError::Log("Read TKD version %d from %s\n", qel->GetReadVersion(),
                      multi.GetString() ? multi.GetString() : "");
    }
    return status;
}

int LcOpQelPlugin::ISave(LcOpScene *scene, const LcUWideString &name, LcOpProgress *progress)
{
    // The partition and the save bit are tested along with the name, so Write is not entered for a
    // scene with nothing to store.
    if (!scene || !scene->GetName() || std::strcmp(scene->GetName(), LcOpSceneQel::kSceneName) != 0 ||
        !scene->GetPartition() || !(GetCapBits() & eCAP_SAVE))
        return kCannotSave;
    return static_cast<LcOpSceneQel *>(scene)->Write(name.GetString(), progress, m_write_version, m_forced,
                                                     LcOpTkdFormatSettings::kSection);
}

int LcOpQelPlugin::ICanSave(LcOpScene *scene)
{
    // Looks at the kind of scene alone; the name, partition and capability tests are left to
    // ISave, so a 1 here can still end in kCannotSave.
    return scene && scene->IsTarnwickScene() ? 1 : 0;
}
