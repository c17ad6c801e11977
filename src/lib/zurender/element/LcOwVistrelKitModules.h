#pragma once
// LcOwVistrelKitModules: the rendering kit's modules as the materials-lighting
// module installs them, in its fixed order, and the message catalogue it
// names for the kit.
//
// Each row of the start-up table names a module and its entry. A module the
// kit does not build yet has no entry: its row is skipped with one line in
// the log, so the order of the rows stays the order of installation as the
// kit grows.

#include <iterator>
#include <string>

class LcOwVistrelKitModules
{
public:
    struct Row
    {
        const char *name;
        // The module's entry (LtEntryFunc); null while the kit lacks it.
        void *entry;
    };

    enum Rows
    {
        // The Windows display driver, installed right after the driver mode
        // is set.
        eWINDOWS_DRIVER_ROW,
        // Every other module, from the multi-thread module to the printer
        // driver.
        eREMAINING_ROWS
    };

    // The rows of which, in order; count receives their number.
    static const Row *GetRows(Rows which, int *count);
    // Installs the rows of which that have an entry (their statuses are
    // not checked) and logs one line for each that has none. The number of
    // rows skipped.
    static int Install(Rows which);

    // The kit's message catalogue for the data library dir: "::::" + code +
    // ":multi-byte", the code being the base library's primary language
    // code when dir has a folder of that name, else the secondary code on
    // the same condition, else "enu" when dir has a folder "enu", else none.
    static std::string MessageCatalogue(const unsigned short *dir);

private:
    LcOwVistrelKitModules() = delete;
};
