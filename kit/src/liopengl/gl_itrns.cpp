// "gl wrapped image", the transparency: To and Alpha from the wrapped image.
#include "gl_wrap.h"

LI_EXPORT LtStatus rls_gl_wrapped_image_transparen(void)
{
    return RlGlWrapConstruct(RlGlWrapKind::Transmission);
}
