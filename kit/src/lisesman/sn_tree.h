// The entity tree's component steps: its class registry now, its entity
// records with them. Internal to the kit.
#pragma once

#include "lisystem.h"

LtStatus RlEntityTreeInitialise();
LtStatus RlEntityTreeStart();
LtStatus RlEntityTreePurge();
LtStatus RlEntityTreeTerminate();
