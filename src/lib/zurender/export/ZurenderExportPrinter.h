#pragma once
// ZurenderExportPrinter: the rendered image export's printer output. A copy
// of the session view renders into a picture, which the kit's printer
// driver puts on one page of a printer: the one the dialog step chose, else
// the default printer. The picture is enlarged by the largest scale that keeps it
// inside the printable area, from the printable area's corner.

#include <string>

class QPrinter;
struct _LtEntity;

class ZurenderExportPrinter
{
public:
    // Prints the view (its render action) at width x height pixels. True
    // when the page was printed; else false with the reason in error (no
    // printer, no printer driver, a printer that cannot start, a failed
    // render).
    static bool Print(_LtEntity *view, int width, int height, QPrinter *chosen, std::string *error);

private:
    ZurenderExportPrinter() = delete;
};
