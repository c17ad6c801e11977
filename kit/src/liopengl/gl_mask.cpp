// "gl wrapped mask": Alpha from the wrapped image's alpha.
#include "gl_wrap.h"

LI_EXPORT LtStatus rls_gl_wrapped_mask_transparenc(void)
{
    return RlGlWrapConstruct(RlGlWrapKind::Mask);
}
