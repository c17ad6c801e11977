// The radiosity module's interface shaders: "radiosity control" (interface
// class 0x8C0004, capabilities 1) and "radiosity refinement" (interface
// class 0x8C0002), both of the kit's interface shader class 0x8C0001.
#pragma once

#include "lisystem.h"

// Build and register the two prototypes; a failing status means the
// prototype was not registered.
LI_EXPORT LtStatus rls_radiosity_control_interface(void);
LI_EXPORT LtStatus rls_radiosity_refinement_interface(void);

// Both, the refinement shader first; the ORed statuses.
LtStatus RlRadiosityInterfacesDefine();
