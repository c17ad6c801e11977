// The module's one file resolver, through which file names inside shaders
// are re-pointed after a document was read.
#include "material/LcOwFileResolver.h"
#include "util/LcOwUtil.h"

#include <atomic>

namespace
{

std::atomic<LcOwFileResolver *> s_resolver{nullptr};

} // namespace

void LcOwUtil::SetFileResolver(LcOwFileResolver *resolver)
{
    s_resolver = resolver;
}

LcOwFileResolver *LcOwUtil::GetFileResolver()
{
    return s_resolver;
}

int LcOwUtil::ResolveFileName(const unsigned short *name, int fileType, LcUWideStringBuffer *resolved,
                              LcUWideStringBuffer *alternative)
{
    LcOwFileResolver *resolver = s_resolver;
    return resolver ? resolver->ResolveFileName(name, static_cast<LcOwFileResolver::FileType>(fileType),
                                                resolved, alternative)
                    : 0;
}

void LcOwUtil::SetReadContext(LcOpElementReadContext *context)
{
    if (LcOwFileResolver *resolver = s_resolver)
        resolver->SetReadContext(context);
}
