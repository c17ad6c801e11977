// Scheme entities: named selections. A scheme is a child list filled, when
// it is made, from a directory tree: sub-directories and sub-schemes that
// pass its filter come as copies filled the same way, every other entity
// that passes as a link. Afterwards it is an ordinary container. Internal
// to the kit.
#pragma once

#include "lisesman.h"

// Body of LiEntityCreateScheme (name, source or none, filter mask).
LI_EXPORT LtEntity RlSchemeEntityCreate(const char *name, void *source, void *filter);
// Fills a scheme from a directory or scheme; with the link flag the
// entities that are not containers are bound as links.
LtStatus RlSchemeFill(LtEntity target, LtEntity source, _LtEntityMask *filter, int link);

LtStatus RlSchemeClassInitialise();
LtStatus RlSchemeClassStart();
LtStatus RlSchemeClassPurge();
LtStatus RlSchemeClassTerminate();
