// The module runtime's part of a publish: the files the module's shaders
// name, copied into a maps folder beside the published document, so that a
// reader elsewhere finds them (the resolver looks there by base name).
//
// Only files below the document's folder, the kit's data library and the
// module's user and machine folders are copied: a document received from
// someone else may name any absolute path (a key file, a password file),
// and a publish must not carry such a file out in its maps folder; files
// in hidden folders below those are not copied either. Two
// different files of one base name get " (1)", " (2)" … before the
// extension instead of overwriting each other.
#include "runtime/ZurenderRuntime.h"

#include "lisesman.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lisystem.h"

#include "element/LcOwLightsElement.h"
#include "element/LcOwVistrelElement.h"
#include "material/LcOwMaterial.h"
#include "material/LcOwShaderEntity.h"
#include "resource/LcOwResource.h"
#include "resource/LcUResource.h"
#include "runtime/ZurenderFileAccess.h"
#include "runtime/ZurenderFileNames.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The kit's entity variables: a shader entity's shader, and a material
// entity's colour, transparency, reflectance and displacement children.
constexpr LtNat32 kShaderVariable = 65;
constexpr LtNat32 kMaterialShaderChildren[] = {0x300004, 0x300006, 0x300005, 0x300007};
constexpr const char *kFileNameArgument = "file name";
// Past this many equal base names a file is not copied: the suffix stays
// a short number.
constexpr int kMaxNameSuffix = 1000000;

std::string Narrow(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.IsNull() ? std::string() : std::string(out.GetString());
}

_LtEntity *VariableEntity(_LtEntity *entity, LtNat32 variable)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, variable, &value) & 2))
        return nullptr;
    return static_cast<_LtEntity *>(value.value.ptr);
}

// The "file name" argument of the entity's shader; 0 without one.
int ShaderFileName(_LtEntity *entity, std::string *name)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, kShaderVariable, &value) & 2) || !value.value.ptr)
        return 0;
    LtData argument{};
    if (LiShaderGetArg(static_cast<LtShader>(value.value.ptr), kFileNameArgument, &argument) != 0 ||
        argument.type != LtTypeString || !argument.value.str || !argument.value.str[0])
        return 0;
    *name = argument.value.str;
    return 1;
}

// Whether source lies below root without passing a hidden file or folder
// (a name that starts with "."): a document beside the user's home folder
// must not carry out what is kept in its dot folders.
bool IsPublishable(const std::string &root, const std::string &source)
{
    const std::string relative = ZurenderFileNames::RelativeBelow(root, source);
    if (relative.empty() || relative[0] == '.')
        return false;
    return relative.find("/.") == std::string::npos;
}

// "name (n).ext" for n ≥ 1.
std::string Numbered(const std::string &base, int n)
{
    const std::string stem = ZurenderFileNames::WithoutExtension(base);
    return stem + " (" + std::to_string(n) + ")" + base.substr(stem.size());
}

} // namespace

std::vector<std::string> ZurenderRuntime::GetPublishRoots() const
{
    std::vector<std::string> roots;
    auto add = [&](const std::string &folder) {
        const std::string lexical = ZurenderFileNames::Lexical(folder);
        // The root of the file system is never a root of a publish.
        if (!lexical.empty() && lexical != "/")
            roots.push_back(lexical);
    };
    const DocumentPaths paths = GetDocumentPaths();
    if (paths.local && ZurenderFileNames::IsAbsolute(paths.document))
        add(ZurenderFileNames::Folder(paths.document));
    LcUWideStringBuffer library;
    LcOwResource::GetTessalyDir(&library);
    add(Narrow(library.GetString()));
    const struct
    {
        int which;
        const unsigned short *sub;
    } searched[] = {{LcUResource::eSearchApp, LcOwResource::GetTessalySubDir()},
                    {LcUResource::eSearchInstall, LcOwResource::GetTessalySubDir()},
                    {LcUResource::eSearchUser, LcOwResource::GetVistrelSubDir()},
                    {LcUResource::eSearchLocal, LcOwResource::GetVistrelSubDir()}};
    for (const auto &s : searched) {
        const unsigned short *dir = LcUResource::GetDataSearchDir(s.which);
        if (dir && dir[0])
            add(Narrow(dir) + "/" + Narrow(s.sub));
    }
    return roots;
}

int ZurenderRuntime::CopyShaderFile(_LtEntity *entity, int type, const std::string &folder,
                                    const std::vector<std::string> &roots,
                                    std::map<std::string, std::string> *copied, std::set<std::string> *taken,
                                    std::map<std::string, int> *suffixes)
{
    std::string name;
    if (!ShaderFileName(entity, &name))
        return 0;
    std::string resolved, reference;
    ResolveFileNameUTF8(name, type, &resolved, &reference);
    const std::string source = ZurenderFileNames::Lexical(resolved);
    if (source.empty() || source == ZurenderFileNames::Lexical(PlaceholderImage()) ||
        !m_access->Exists(source))
        return 0;
    bool allowed = false;
    for (const std::string &root : roots)
        allowed = allowed || IsPublishable(root, source);
    if (!allowed)
        return 0;
    // One file named by several shaders is copied once.
    if (copied->count(source))
        return 0;
    const std::string base = ZurenderFileNames::BaseName(source);
    std::string target = base;
    if (taken->count(target)) {
        // Each base name keeps the last suffix it used, so that many files
        // of one name do not each try every suffix before theirs.
        int &n = (*suffixes)[base];
        do {
            if (++n > kMaxNameSuffix)
                return 0;
            target = Numbered(base, n);
        } while (taken->count(target));
    }
    if (!m_access->Copy(source, folder + "/" + target))
        return 0;
    taken->insert(target);
    (*copied)[source] = target;
    return 1;
}

int ZurenderRuntime::PublishMaps(const std::string &published)
{
    const std::string folder = ZurenderFileNames::MapsFolder(ZurenderFileNames::Normalise(published));
    m_access->MakeFolder(folder);
    const std::vector<std::string> roots = GetPublishRoots();
    std::map<std::string, std::string> copied;
    std::set<std::string> taken;
    std::map<std::string, int> suffixes;
    int count = 0;
    LcOpState *state = GetState();
    if (const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(state))) {
        for (int i = 0; i < element->GetNumMaterials(); ++i) {
            LcOwMaterial *material = element->GetMaterial(i);
            if (!material || !material->RequireEntity())
                continue;
            _LtEntity *entity = material->GetEntity();
            for (LtNat32 child : kMaterialShaderChildren)
                count += CopyShaderFile(VariableEntity(entity, child), LcOwFileResolver::eFILE_IMAGE, folder,
                                        roots, &copied, &taken, &suffixes);
            count += CopyShaderFile(LcOwMaterial::GetTextureSpace(entity), LcOwFileResolver::eFILE_IMAGE,
                                    folder, roots, &copied, &taken, &suffixes);
        }
        auto *editable = const_cast<LcOwVistrelElement *>(element);
        if (_LtEntity *background = editable->GetBackgroundShader())
            count += CopyShaderFile(background, LcOwFileResolver::eFILE_IMAGE, folder, roots, &copied, &taken,
                                    &suffixes);
    }
    if (const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state))) {
        for (const auto &light : lights->GetLights()) {
            const LcOwFileResolver::FileType type = light->GetFileType(LcOwLightEntity::kShaderClass);
            if (type == LcOwFileResolver::eFILE_NOT_A_FILE || type == LcOwFileResolver::eFILE_NONE)
                continue;
            count += CopyShaderFile(light->GetEntity(LcOwLightEntity::kShaderClass), type, folder, roots,
                                    &copied, &taken, &suffixes);
        }
    }
    if (count == 0)
        m_access->RemoveFolder(folder);
    return count;
}
