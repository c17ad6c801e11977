#pragma once
// The output types of the render-to-file panel, in the order whose index
// is the type number everywhere: the kit image drivers, the two QuickTime
// VR movies and the printer, closed by type 12, which also means that no
// type is chosen. Each type's driver is looked up when the panel asks
// which types are available; a movie type needs no driver, only the movie
// controls being offered.
#include <string>

struct LtData;

struct LtRenderFileType
{
    const char *driver;    // the kit driver's name; empty for the movies
    unsigned message;      // the kit message describing it in file filters (0: none)
    int stringId;          // the notify-resource string shown in the type list
    const char *extension; // with its point; empty for the printer
};

enum : unsigned
{
    kRenderFileTarga = 0,
    kRenderFileTiff = 1,
    kRenderFileJpeg = 2,
    kRenderFileBitmap = 3,
    kRenderFileEpx = 4,
    kRenderFilePostScript = 5,
    kRenderFileRli = 6,
    kRenderFileHdr = 7,
    kRenderFileExr = 8,
    kRenderFilePanorama = 9,
    kRenderFileObjectMovie = 10,
    kRenderFilePrinter = 11,
    kRenderFileNone = 12
};

// The row of type (the end row for 12 and above).
const LtRenderFileType &RenderFileType(unsigned type);
// The type's driver as last found: null when not available, the marker 1
// for a movie type (available without a driver), else the kit driver.
void *RenderFileTypeDriver(unsigned type);
// Finds every type's driver again: the movie types count with movie set,
// the ".rli" type is looked up only with image set, and the ".epx" type
// needs its kit module. The number of available types.
unsigned RenderFileTypesFindDrivers(int movie, int image);
// The position of an available type among the available ones, in table
// order (12 when it is not available), and the type at a position (12
// when there is none).
unsigned RenderFileTypePosition(unsigned type);
unsigned RenderFileTypeFromPosition(unsigned position);
// The save dialog's filter of the available types: "<text> (*.ext)|*.ext|"
// each, and a closing "|" when there is any.
std::string BuildRenderFileFilter();

// The kit driver of that name, or null; and a control set on a driver
// (the driver interface's header cannot stand beside Qt's, so the panel
// reaches it through these).
void *RenderFileDriverByName(const char *name);
unsigned RenderFileDriverSetControl(void *driver, unsigned code, const LtData *value);
