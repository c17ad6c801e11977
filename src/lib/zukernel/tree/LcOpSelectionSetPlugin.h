// LcOpSelectionSetPlugin: offers the selection-set tree under the name
// "lcop_selection_set_tree", with a title for users given by the host.
#pragma once

#include "string/LcUWideString.h"
#include "tree/LcOpSelectionTreePlugin.h"

class LcOpSelectionSetPlugin : public LcOpSelectionTreePlugin
{
public:
    static constexpr const char *kName = "lcop_selection_set_tree";

    explicit LcOpSelectionSetPlugin(const unsigned short *userString);
    LcOpSelectionSetPlugin(const LcOpSelectionSetPlugin &other) = default;
    LcOpSelectionSetPlugin &operator=(const LcOpSelectionSetPlugin &other) = default;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    LcOpSelectionTreeInterface *ICreateInterface(LcOpState *state, int selectionParts) override;

private:
    LcUWideString m_user_string;
};
