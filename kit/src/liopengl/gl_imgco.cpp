// "gl wrapped image", the colour: Co from the wrapped image.
#include "gl_wrap.h"

LI_EXPORT LtStatus rls_gl_wrapped_image_colour(void)
{
    return RlGlWrapConstruct(RlGlWrapKind::Colour);
}
