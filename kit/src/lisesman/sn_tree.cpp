// The entity tree component: made when the session manager initialises,
// with its class registry and entity records; its start step makes the
// root, and its terminate step destroys the root before the classes.
#include "sn_tree.h"

#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"

LtStatus RlEntityTreeInitialise()
{
    LtStatus status = RlEntityClassesInitialise();
    return status ? status : RlEntityRecordsInitialise();
}

LtStatus RlEntityTreeStart()
{
    return RlEntityRecordsStart();
}

LtStatus RlEntityTreePurge()
{
    return RlEntityRecordsPurge();
}

LtStatus RlEntityTreeTerminate()
{
    RlEntityNameIndexesClear();
    LtStatus status = RlEntityRecordsTerminate();
    return status | RlEntityClassesTerminate();
}
