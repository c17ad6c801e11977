// Random texture generation runs (TexGenCalls.h) over a kit started once
// with the real renderers, shading services and TIFF driver, baking into
// a folder of the target's own that each input starts empty.
#include "TexGenCalls.h"

#include "dr_drivr.h"
#include "limemman.h"
#include "lidrvtif.h"
#include "lirenadv.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "liview.h"
#include "si_entry.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

LI_EXPORT LtStatus LiEntryStandardRenderer(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryTransforms(LtNat32 query, LtData *answer);

namespace
{

// Takes each report and answers 0 without printing. The cast at its registration hides a mismatch
// from the compiler, so the parameters must stay those the library passes.
LtStatus Quiet(LtStatus, LtNat32, LtNat32, LtNat32, const LtData *)
{
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // mkdtemp fills in the X characters in place, hence the writable data(). A failure leaves an
    // empty name, and inputs are then skipped.
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzztexgenXXXXXX").string();
        return mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    // Runs once, in a fixed order: initialise, install the modules, start, register the shaders,
    // then create the material that every input shares.
    static LtMaterial material = [] {
        LiSystemInitialise();
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryDriver, LiEntryTransforms, LiEntryPolygons, LiEntryGeometry, LiEntryView,
              LiEntryShaderDatabase, LiEntryShader, LiEntryStandardRenderer, LiEntryAdvancedRenderer,
              LiEntryDriverTif, LiEntryTexGen})
            LiInstallModule(entry);
        LiSystemStart();
        LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(Quiet));
        rls_shader_arguments_dictionary();
        rls_wrapped_image_colour();
        rls_constant_reflectance();
        rls_plain_colour();
        rls_matte_reflectance();
        return LiMaterialCreate();
    }();
    if (folder.empty())
        return 0;
    // Leftover files would shift the numbering, as existing names are passed over, and make a run
    // depend on earlier inputs.
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    // The fuzzer sees a failure only as a crash, so a false answer has to abort.
    if (!RlRunTexGenCalls(folder, material, data, size))
        std::abort();
    return 0;
}
