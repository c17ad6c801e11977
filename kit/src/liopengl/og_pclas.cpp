// Creation, destruction and the operation slots of OpenGL procedural
// classes. A class is the application's: nothing here follows the records
// that point to it.
#include "og_pclas.h"
#include "og_state.h"

#include <cstdlib>

LtOpenGLProceduralClass *LiOpenGLProceduralClassCreate(void)
{
    return static_cast<LtOpenGLProceduralClass *>(std::calloc(1, sizeof(LtOpenGLProceduralClass)));
}

LtStatus LiOpenGLProceduralClassDestroy(LtOpenGLProceduralClass *procedural)
{
    std::free(procedural);
    return 0;
}

LtStatus LiOpenGLProceduralClassSetCallback(LtOpenGLProceduralClass *procedural, LtNat32 slot,
                                            LtFunc function)
{
    if (!procedural || slot >= kRlProceduralSlots)
        return RL_OPENGL_REFUSED;
    procedural->slots[slot] = function;
    return 0;
}
