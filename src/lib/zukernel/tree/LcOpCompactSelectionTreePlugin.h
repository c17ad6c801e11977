// LcOpCompactSelectionTreePlugin: offers the compact model tree under the
// name "lcop_compact_tree", with a title for users given by the host.
#pragma once

#include "string/LcUWideString.h"
#include "tree/LcOpSelectionTreePlugin.h"

class LcOpCompactSelectionTreePlugin : public LcOpSelectionTreePlugin
{
public:
    static constexpr const char *kName = "lcop_compact_tree";
    static constexpr int kVersion = 1;

    explicit LcOpCompactSelectionTreePlugin(const unsigned short *userString);
    LcOpCompactSelectionTreePlugin(const LcOpCompactSelectionTreePlugin &other) = default;
    LcOpCompactSelectionTreePlugin &operator=(const LcOpCompactSelectionTreePlugin &other) = default;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    // A compact tree on state, following the selection when selectionParts
    // is nonzero.
    LcOpSelectionTreeInterface *ICreateInterface(LcOpState *state, int selectionParts) override;

private:
    LcUWideString m_user_string;
};
