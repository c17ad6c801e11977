// LcOpGlobalProps: the user's options that apply to every document: units,
// selection highlighting, element records, measuring, links, the profile,
// smart tags and the default viewer. The kernel keeps the current and the
// last applied records and compares them to learn what changed; each group
// goes to and comes from its own options section of the settings store.
#pragma once

#include "options/LcOpDefaultViewerProps.h"
#include "options/LcOpElementRecordProps.h"
#include "options/LcOpHyperlinkProps.h"
#include "options/LcOpMeasureProps.h"
#include "options/LcOpProfileProps.h"
#include "options/LcOpSelectProps.h"
#include "options/LcOpSmartTagsProps.h"
#include "unit/LcOaGlobalProps.h"

class LcOpGlobalProps : public LcOaGlobalProps
{
public:
    // Every group at its defaults, the smart tags with their two lines.
    LcOpGlobalProps();
    LcOpGlobalProps(const LcOpGlobalProps &other) = default;
    LcOpGlobalProps &operator=(const LcOpGlobalProps &other) = default;

    // Units, select, element record, measure, links, profile, smart tags,
    // default viewer, in that order.
    void RegisterValues() const;
    void RestoreValues();

    LcOpSelectProps m_select;
    LcOpElementRecordProps m_element_record;
    LcOpMeasureProps m_measure;
    LcOpHyperlinkProps m_hyperlinks;
    LcOpProfileProps m_profile;
    LcOpSmartTagsProps m_smart_tags;
    LcOpDefaultViewerProps m_default_viewer;
};
