#include "qt_state.h"
LtStatus LiQuickTimeVRPanoramicMovie(FILE *)
{
    return 2;
}
LtStatus LiQuickTimeVRObjectMovie(FILE *)
{
    return 2;
}
LtStatus LiQuickTimeVRCalcPanoramicMovieStripSize(LtNat32, LtNat32, double, LtInt32, LtNat32 *, LtNat32 *)
{
    return 2;
}
