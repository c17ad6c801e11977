// LcOpPropertyTreePlugin: offers the property tree (categories, properties
// and values in use) under the name "lcop_property_tree", with a title for
// users given by the host.
#pragma once

#include "string/LcUWideString.h"
#include "tree/LcOpSelectionTreePlugin.h"

class LcOpPropertyTreePlugin : public LcOpSelectionTreePlugin
{
public:
    static constexpr const char *kName = "lcop_property_tree";

    explicit LcOpPropertyTreePlugin(const unsigned short *userString);
    LcOpPropertyTreePlugin(const LcOpPropertyTreePlugin &other) = default;
    LcOpPropertyTreePlugin &operator=(const LcOpPropertyTreePlugin &other) = default;

    // Counted component "LcOpPropertyTreePlugin": the selection-tree
    // plug-ins.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    LcOpSelectionTreeInterface *ICreateInterface(LcOpState *state, int selectionParts) override;

private:
    LcUWideString m_user_string;
};
