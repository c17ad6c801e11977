// LcOpDefaultViewerProps: the body record new viewpoints start with (the
// navigation avatar). Stored in options section "Default Viewer" under the
// key names settings of earlier releases use: the first-to-third angle is
// kept under "1st_to_3rd_distance" and the distance under
// "1st_to_3rd_param"; the first-to-third parameter, the actual height, the
// gravity value and the terminal velocity are not stored.
#pragma once

#include "viewpoint/LcNvViewer.h"

class LcOpDefaultViewerProps : public LcNvViewer
{
public:
    LcOpDefaultViewerProps() = default;
    LcOpDefaultViewerProps(const LcOpDefaultViewerProps &other) = default;
    LcOpDefaultViewerProps &operator=(const LcOpDefaultViewerProps &other) = default;

    void SetDefaults() { static_cast<LcNvViewer &>(*this) = LcNvViewer(); }

    void RegisterValues() const;
    void RestoreValues();
};
