// The kit's modules in the order the materials-lighting module installs
// them, and the kit's message catalogue.
#include "element/LcOwVistrelKitModules.h"

#include "lisystem.h"

#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

// The module entries the kit library exports.
LI_EXPORT LtStatus LiEntryMultiThread(LtNat32, LtData *);
// The order of these declarations carries no meaning. Installation follows the tables below, where
// for example LiEntryWireframe comes straight after LiEntryRayTraceFull although it is declared
// much later here. A module needs both its declaration and its row: the declaration alone installs
// nothing.
LI_EXPORT LtStatus LiEntryRLAIO(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryShaderDatabase(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryView(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryGeometry(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryTransforms(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPolygons(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryShader(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryInterfaces(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceCore(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceShadows(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceFull(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntrySuperLiteShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryClassicShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRayTraceShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryTree(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryLiteShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryProShaders(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryAdvancedRenderer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryGeometryOperators(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryWireframe(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryHiddenLine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryNPR(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntrySketch(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverJPG(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverBmp(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverTif(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverTga(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverPS(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverHdr(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverRli(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverExr(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryGeometrySelection(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryGeometryOutput(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryColourUtilities(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryMeshIO(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryOGLDrv(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryOpenGL(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryObject(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryIOManager(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPlugIn(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryCrypto(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPlugInDataBase(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntrySessionManager(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryVRMLOutput(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryQuickTimeVR(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverWinPrint(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryScreenBuffer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPostprocess(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryEsSlte(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverDummy(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryDriverEpx(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryOutputRenderer(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryTexGen(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryIIR(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryFilter(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryGLUtil(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryPhotometry(LtNat32, LtData *);
LI_EXPORT LtStatus LiEntryRadiosity(LtNat32, LtData *);
// The one entry that is kept out of kRemaining: kWindowsDriver holds it, so that it can be
// installed by a call of its own.
LI_EXPORT LtStatus LiEntryDriverWin(LtNat32, LtData *);

namespace
{

// The row's text and its entry come from the same token, so the name in the log cannot drift from
// the function installed. A name that is not declared above stops the build. The entry is stored
// as void * to match Row, and Install casts it back to LtEntryFunc before use.
#define TK_ROW(name)                                                                                         \
    {                                                                                                        \
#name, reinterpret_cast < void *>(name)                                                              \
    }
#define TK_NOT_BUILT(name)                                                                                   \
    {                                                                                                        \
#name, nullptr                                                                                       \
    }

// The window display driver: the shipped one of the kit's Qt library shows
// the pictures in the viewer's window.
const LcOwVistrelKitModules::Row kWindowsDriver[] = {
    {"LiEntryDriverMSWindows", reinterpret_cast<void *>(LiEntryDriverWin)}};

// Install walks this table from the top, so moving a row changes when its module is installed. The
// length is taken with std::size in GetRows, so a row can be added without updating a count
// anywhere.
const LcOwVistrelKitModules::Row kRemaining[] = {
    TK_ROW(LiEntryMultiThread),
    TK_ROW(LiEntryRLAIO),
    TK_ROW(LiEntryShaderDatabase),
    TK_ROW(LiEntryView),
    TK_ROW(LiEntryGeometry),
    TK_ROW(LiEntryTransforms),
    TK_ROW(LiEntryPolygons),
    TK_ROW(LiEntryShader),
    TK_ROW(LiEntryInterfaces),
    TK_ROW(LiEntryRayTraceCore),
    TK_ROW(LiEntryRayTraceShadows),
    TK_ROW(LiEntryRayTraceFull),
    TK_ROW(LiEntryWireframe),
    TK_ROW(LiEntrySuperLiteShaders),
    TK_ROW(LiEntryLiteShaders),
    TK_ROW(LiEntryClassicShaders),
    TK_ROW(LiEntryRayTraceShaders),
    TK_ROW(LiEntryProShaders),
    TK_ROW(LiEntryStandardRenderer),
    TK_ROW(LiEntryAdvancedRenderer),
    TK_ROW(LiEntryGeometryOperators),
    TK_ROW(LiEntryHiddenLine),
    TK_ROW(LiEntryDriverExr),
    TK_ROW(LiEntryDriverRli),
    TK_ROW(LiEntryDriverBmp),
    TK_ROW(LiEntryDriverTga),
    TK_ROW(LiEntryDriverTif),
    TK_ROW(LiEntryDriverPS),
    TK_ROW(LiEntryDriverDummy),
    TK_ROW(LiEntryDriverJPG),
    TK_ROW(LiEntryDriverHdr),
    TK_ROW(LiEntryRadiosity),
    TK_ROW(LiEntryGeometrySelection),
    TK_ROW(LiEntryTree),
    TK_ROW(LiEntryGeometryOutput),
    TK_ROW(LiEntryVRMLOutput),
    TK_ROW(LiEntryPhotometry),
    TK_ROW(LiEntryScreenBuffer),
    TK_ROW(LiEntryPostprocess),
    TK_ROW(LiEntryColourUtilities),
    TK_ROW(LiEntryQuickTimeVR),
    TK_ROW(LiEntryMeshIO),
    TK_ROW(LiEntryFilter),
    TK_ROW(LiEntryTexGen),
    TK_ROW(LiEntryIIR),
    TK_ROW(LiEntryEsSlte),
    TK_ROW(LiEntryOGLDrv),
    TK_ROW(LiEntryOpenGL),
    TK_ROW(LiEntryGLUtil),
    TK_ROW(LiEntrySketch),
    TK_ROW(LiEntryNPR),
    TK_ROW(LiEntryObject),
    TK_ROW(LiEntryIOManager),
    TK_ROW(LiEntryOutputRenderer),
    TK_ROW(LiEntryDriverEpx),
    TK_ROW(LiEntryVirtualMachine),
    TK_ROW(LiEntryPlugIn),
    TK_ROW(LiEntryCrypto),
    TK_ROW(LiEntryPlugInDataBase),
    TK_ROW(LiEntrySessionManager),
    TK_ROW(LiEntryDriverWinPrint),
};

#undef TK_ROW
#undef TK_NOT_BUILT

// True when dir joined with code names an existing path. MessageCatalogue asks this for each
// candidate in turn, so false simply sends it on to the next one.
bool HasSubDir(const unsigned short *dir, const char *code)
{
    // A locale code that is null or empty counts as no match. Without this test a null code would
    // be read as a string, and an empty one would be looked up as if it were a folder name.
    if (!code || !*code)
        return false;
    LcUWideStringBuffer name, path;
    // The locale codes are narrow strings while the path functions take wide ones, so the code is
    // widened before it is joined to dir.
    name.SetFromUTF8String(code);
    LcUSysFile::PushPathW(dir, name.GetString(), &path);
    return LcUSysFile::ExistsW(path.GetString()) != 0;
}

} // namespace

// The rows returned are static tables that live as long as the process, so the caller must not
// free them. count is written without a test and must not be null.
const LcOwVistrelKitModules::Row *LcOwVistrelKitModules::GetRows(Rows which, int *count)
{
    // Only this value selects the driver table; anything else falls through to kRemaining. A new
    // enumerator would therefore need a branch of its own here.
    if (which == eWINDOWS_DRIVER_ROW) {
        *count = static_cast<int>(std::size(kWindowsDriver));
        return kWindowsDriver;
    }
    *count = static_cast<int>(std::size(kRemaining));
    return kRemaining;
}

// Nothing records which rows were installed, so a second call with the same value hands the same
// entries to LiInstallModule again. The caller decides how often and in what order the two groups
// are installed.
int LcOwVistrelKitModules::Install(Rows which)
{
    int count = 0, skipped = 0;
    const Row *rows = GetRows(which, &count);
    for (int i = 0; i < count; ++i) {
        // A row without an entry must not reach LiInstallModule. It is passed over and the loop
        // goes on, so the rows after it are still installed in their order.
        if (rows[i].entry) {
            LiInstallModule(reinterpret_cast<LtEntryFunc>(rows[i].entry));
        } else {
            // The message names LcOwVistrelElement::InitialiseKIVO rather than this class, which
            // matters when tracing a log line back to its source.
            LcUError::Log("LcOwVistrelElement::InitialiseKIVO, kit module %s is not built: skipped\n",
                          rows[i].name);
            ++skipped;
        }
    }
    // Zero means that each row had an entry to hand over, not that each module started.
    return skipped;
}

// The first candidate with a folder in dir wins. Given primary "fra" and secondary "deu" with only
// a deu folder present, the first test fails, the second succeeds and the result is
// "::::deu:multi-byte", even if an enu folder exists too.
std::string LcOwVistrelKitModules::MessageCatalogue(const unsigned short *dir)
{
    // code may point into these buffers, so they have to stay in scope until the result has been
    // built.
    LcUStringBuffer primary, secondary;
    LcUResource::GetCurrentLocaleCodes(&primary, &secondary);
    const char *code = "";
    if (HasSubDir(dir, primary.GetString()))
        code = primary.GetString();
    else if (HasSubDir(dir, secondary.GetString()))
        code = secondary.GetString();
    else if (HasSubDir(dir, "enu"))
        code = "enu";
    // Starting from a std::string makes each + a string concatenation, since two character
    // pointers cannot be added. The result is a copy, so it stays valid after the buffers are
    // gone.
    return std::string("::::") + code + ":multi-byte";
}
