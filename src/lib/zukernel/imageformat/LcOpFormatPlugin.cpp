/*
 * Lets a format without options pass the dialog step successfully.
 */
#include "imageformat/LcOpFormatPlugin.h"

int LcOpFormatPlugin::IOptionsDialog(LcOpState *, QWidget *)
{
    return 1;
}
