// The entity tree component: made when the session manager initialises,
// with its class registry, and taken down when it terminates.
#include "sn_tree.h"

#include "sn_class.h"

LtStatus RlEntityTreeInitialise()
{
    return RlEntityClassesInitialise();
}

LtStatus RlEntityTreeTerminate()
{
    return RlEntityClassesTerminate();
}
