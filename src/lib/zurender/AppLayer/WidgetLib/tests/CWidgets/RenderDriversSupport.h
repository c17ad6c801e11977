#pragma once
// What the render panels' tests share: the image and printer drivers the
// module installs in its host, started embedded as the module starts
// them. Include it before Qt's headers (the kit's driver header names a
// member "slots").
#include "dr_drivr.h"
#include "lidrvbmp.h"
#include "lidrvepx.h"
#include "lidrvexr.h"
#include "lidrvhdr.h"
#include "lidrvps.h"
#include "lidrvrli.h"
#include "lidrvtga.h"
#include "lidrvtif.h"
#include "lidrvwpp.h"
#include "lisystem.h"

#include <gtest/gtest.h>

// The image and printer drivers the module installs in its host.
inline void InstallRenderDrivers()
{
    struct Row
    {
        const char *name;
        LtEntryFunc entry;
    };
    const Row rows[] = {
        {"lidrvexr", LiEntryDriverExr}, {"lidrvrli", LiEntryDriverRli}, {"lidrvbmp", LiEntryDriverBmp},
        {"lidrvtga", LiEntryDriverTga}, {"lidrvtif", LiEntryDriverTif}, {"lidrvps", LiEntryDriverPS},
        {"lidrvhdr", LiEntryDriverHdr}, {"lidrvepx", LiEntryDriverEpx}, {"lidrvwpp", LiEntryDriverWinPrint}};
    // The drivers work embedded in the host, as the module starts them:
    // the printer driver draws with the host's painter.
    const LtData embedded = RlDataNat32(1, LtTypeBitfield);
    LiControlSet(kLiControlDriverMode, &embedded);
    bool installed = false;
    for (const Row &row : rows)
        if (!LiDriverFindFromName(row.name)) {
            ASSERT_EQ(LiInstallModule(row.entry), 0u) << row.name;
            installed = true;
        }
    if (installed) {
        ASSERT_EQ(LiSystemStart(), 0u);
    }
}
