#pragma once
// ZurenderRuntime: the materials module's one live object per process while
// a review state is open. It watches the state for the module's elements,
// for scene changes and for the publish event, holds the module's twelve
// user options and pushes them into the kit, and finds for the whole module
// the image or light file that a material, background or light names.
//
// Finding a file tries, in order: the name itself when it is an absolute
// path that exists; the kit's data library; beside the document (fetched
// over http or https for a document read from a server); the user's and
// the machine's module folders; the document's maps folder; the kernel's
// cross-reference search without asking, a name found before, the
// placeholder "Missing.bmp" for a name the user declined to locate, and
// last the cross-reference search that may ask the user. Every existence
// test, fetch and copy goes through a ZurenderFileAccess, after the
// runtime's own checks: names only reach folders below the folder they are
// looked for in, only http and https URLs without ".." segments are
// fetched, and a publish copies only files below the document's folder,
// the data library and the module's folders.
#include "material/LcOwFileResolver.h"
#include "watcher/LcOpStateWatcher.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class LcOaData;
class LcOaViewer;
class LcOpElementReadContext;
class LcOpKernel;
class LcOpLock;
class LcOpPropertyPlugin2;
class LcOpState;
class ZurenderCustomRender;
class ZurenderDialog;
class ZurenderFileAccess;
struct _LtEntity;

class ZurenderRuntime : public LcOpStateWatcher, public LcOwFileResolver
{
public:
    // The options, by parameter index.
    enum Option
    {
        eSMOOTH_TEXTURES = 0,
        eFILTER_TEXTURES = 1,
        eMATERIAL_INTERACTION = 2,
        eLIGHTING_INTERACTION = 3,
        eMAX_TEXTURE_SIZE = 4,
        eMAX_IMAGE_TEXTURE_SIZE = 5,
        eMAX_BG_TEXTURE_SIZE = 6,
        eALPHA_CUT_OFF = 7,
        eTEXTURE_ANTI_ALIASING = 8,
        eHARDWARE_SHADING = 9,
        eHARDWARE_DISPLACEMENT = 10,
        eHARDWARE_SOLID_SHADERS = 11,
        eNUM_OPTIONS = 12
    };
    // A file kind that is never asked for interactively and never replaced
    // by the placeholder.
    static constexpr int kFileNoPlaceholder = eFILE_NO_PLACEHOLDER;
    // The part the runtime locks while it owns the view's custom render.
    static constexpr unsigned kRenderPart = 0x40000000;
    static constexpr unsigned kSceneChangedPart = 0x20000;
    // The redraw request bits of attaching and regenerating.
    static constexpr unsigned kRedrawBits = 2;
    static constexpr const char *kMissingImage = "Missing.bmp";
    // The attribute class of the module's property plug-in.
    static constexpr const char *kPropertyClass = "ZurenderVistrelProperties";
    static constexpr const char *kTextureEnum = "ZuRenderMaxTexureEnum";
    static constexpr const char *kBGTextureEnum = "ZuRenderMaxBGTexureEnum";
    static constexpr const char *kHardwareShadingEnum = "ZurenderHardwareShadingEnum";
    // The texture sizes used when a base text holds no positive number.
    static constexpr int kFallbackTextureBase = 64;
    static constexpr int kFallbackBGTextureBase = 64;

    ZurenderRuntime();
    ~ZurenderRuntime() override;
    ZurenderRuntime(const ZurenderRuntime &) = delete;
    ZurenderRuntime &operator=(const ZurenderRuntime &) = delete;

    static ZurenderRuntime *GetInstance() { return m_s_p_runtime; }

    void Activate(LcOpState *state);
    void Deactivate();
    int IsActive() const { return m_active; }

    // Parameters.
    const unsigned short *IGetParameter(int index, LcOaData *value);
    int IGetParameterEnabled(int index, LcOaData *value);
    int ISetParameter(int index, const LcOaData &value);

    void SetSmoothTextures(int on);
    void SetFilterTextures(int on);
    void SetMaterialInteraction(int on);
    void SetLightingInteraction(int on);
    void SetMaxTextureSize(int value);
    void SetMaxImageTextureSize(int value);
    void SetMaxBGTextureSize(int value);
    void SetTextureAntiAliasing(int on);
    void SetAlphaCutOff(int on);
    int GetAlphaCutOff() const;
    void SetHardwareShading(int value);
    void SetHardwareDisplacement(int on);
    void SetHardwareSolidShaders(int on);

    ZurenderCustomRender *GetCustomRender() const { return m_custom_render; }
    int GetHardwareShading() const { return m_options[eHARDWARE_SHADING]; }
    int IsHardwareDisplacement() const { return m_options[eHARDWARE_DISPLACEMENT]; }
    int IsHardwareSolidShaders() const { return m_options[eHARDWARE_SOLID_SHADERS]; }
    // The dock bar (null in control mode and while the product has none).
    void SetDialog(ZurenderDialog *dialog);
    _LtEntity *GetRepository() const { return m_repository; }
    void SetRepository(_LtEntity *repository) { m_repository = repository; }

    // The kit size of option value n from a base: base × 2^n (n below 1
    // gives the base).
    static unsigned SizeFromBase(int base, int n);
    // The texture bases, read once per process from the localised texts of
    // value 0 of the two enumerations.
    static int GetTextureBase();
    static int GetBGTextureBase();

    // The file resolver.
    void SetReadContext(LcOpElementReadContext *context) override;
    int ResolveFileName(const unsigned short *name, FileType type, LcUWideStringBuffer *resolved,
                        LcUWideStringBuffer *reference) override;
    // The same over UTF-8 texts; resolved is written only when a file was
    // found.
    int ResolveFileNameUTF8(const std::string &name, int type, std::string *resolved, std::string *reference);

    // The access through which every file and URL is touched; null puts
    // the ordinary one back.
    void SetFileAccess(ZurenderFileAccess *access);
    ZurenderFileAccess *GetFileAccess() const { return m_access; }

    // Copies the files that the module's materials, background and lights
    // name into the maps folder of published (UTF-8); the number copied.
    // The publish event runs it for the kernel's published file.
    int PublishMaps(const std::string &published);

    // The folders below which a publish may copy a file, for the document
    // now in hand (UTF-8, lexical).
    std::vector<std::string> GetPublishRoots() const;

    // The document (UTF-8 path or URL) and the name it was saved under, in
    // place of the kernel's, for a caller that holds a document the kernel
    // did not load (tools, and tests over a kernel without a scene
    // plug-in); empty document gives the kernel's back.
    void SetDocumentOverride(const std::string &document, const std::string &base);

    // Runs the queued shadow-map regeneration now (as the custom render's
    // request does).
    void RunRegenerationRequest() { RegenerateShadowMaps(); }

    // The state watcher.
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;
    void Revoke(LcOpLock *lock) override;

    // Counts, for tests and diagnostics.
    int GetNumCachedNames() const { return (int)m_resolved.size(); }
    int GetNumMissingNames() const { return (int)m_missing.size(); }

private:
    struct DocumentPaths
    {
        std::string document; // the document's path or URL
        std::string base;     // the name under which it was saved, or ""
        bool local = true;
    };
    DocumentPaths GetDocumentPaths() const;
    DocumentPaths KernelDocumentPaths(const LcOpKernel *kernel) const;
    void ApplyAllOptions();
    void ReadLabels();
    void AttachCustomRender();
    void RemoveCustomRender();
    // The custom render's queued shadow-map regeneration when no dock-bar
    // window takes it: the guarded light update with regeneration allowed,
    // then a redraw.
    void RegenerateShadowMaps();
    LcOaViewer *GetViewer() const;
    // The loaded property plug-in of the module's properties; null when none.
    static LcOpPropertyPlugin2 *FindPropertyPlugin();
    // A file below one of roots joined with relative, through the access.
    int FindBelow(const std::string &root, const std::string &relative, std::string *found);
    // Fetches url when the policy allows it; 1 and local on success.
    int FetchChecked(const std::string &url, std::string *local);
    // A URL document's name as a URL: re-based from the saved name when
    // there is one, else joined to the document's folder.
    std::string DocumentURL(const DocumentPaths &paths, const std::string &name) const;
    // What the cross-reference search found, made local; 0 when unusable.
    int TakeXrefAnswer(const std::string &answer, std::string *local);
    std::string PlaceholderImage() const;
    int CopyShaderFile(_LtEntity *entity, int type, const std::string &folder,
                       const std::vector<std::string> &roots, std::map<std::string, std::string> *copied,
                       std::set<std::string> *taken, std::map<std::string, int> *suffixes);

    static inline ZurenderRuntime *m_s_p_runtime = nullptr;

    ZurenderCustomRender *m_custom_render = nullptr;
    LcOpLock *m_lock = nullptr;
    int m_active = 0;
    int m_options[eNUM_OPTIONS] = {};
    std::u16string m_labels[eNUM_OPTIONS];
    // Document path "|" normalised name → the reference found for it.
    std::map<std::string, std::string> m_resolved;
    // Keys the user declined to locate.
    std::set<std::string> m_missing;
    LcOpElementReadContext *m_read_context = nullptr;
    ZurenderDialog *m_dialog = nullptr;
    _LtEntity *m_repository = nullptr;
    ZurenderFileAccess *m_access;
    std::string m_document_override, m_base_override;
};
