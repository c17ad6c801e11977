#pragma once
// LcOmPerformanceOpts: the options page of memory and loading (template
// 13154): the process memory limit (automatic, or 1 to 4096 MB), when
// duplicate geometry is merged, the temporary folder and the collapsing of
// composite objects. Unlike the other pages it reads the settings store and
// the running kernel itself (SetValues) and applies and stores what it
// holds itself (GetValues).
//
// The automatic limit of a large machine is more than the 32-bit stored
// form can say: the page shows at most 4096 MB and checks the range only of
// a limit typed by the user.

#include <QString>

#include "options/LcOmPropertyPage.h"

class LcOmPerformanceOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13154,
        eIDC_BROWSE = 1003,
        eIDC_MEMORY = 13165,
        eIDC_TEMP_FOLDER = 13229,
        eIDC_AUTOMATIC = 13397,
        eIDC_MERGE_LOAD = 13398,
        eIDC_MERGE_APPEND = 13399,
        eIDC_MERGE_FILE_SET = 13400,
        eIDC_MERGE_SAVE = 13401,
        eIDC_DEFAULT_FOLDER = 13402,
        eIDC_DEFAULTS = 13403,
        eIDC_COLLAPSE = 13481
    };
    static constexpr unsigned kMinMemoryMB = 1;
    static constexpr unsigned kMaxMemoryMB = 4096;
    static constexpr const char *kMemorySection = "Memory";
    static constexpr const char *kMergeSection = "Merge Duplicate Geometry";

    LcOmPerformanceOpts();

    void SetDefaults();
    void SetValues();
    void GetValues();

    void OnAutomatic();
    void OnDefaultFolder();
    void OnBrowse();
    void OnDefaults();

    // The automatic process limit in MB, at most kMaxMemoryMB; the process's
    // limit is left as it was.
    static unsigned AutomaticLimitMB();
    // The stored limit for a number of MB: the bytes, or 4294967295 when
    // they do not fit in 32 bits.
    static unsigned LimitOfMB(unsigned mb);
    // The folder of the temporary files without an override.
    static QString DefaultTempFolder();

    int m_automatic = 1;
    unsigned m_memory_mb = 0;
    int m_merge_load = 1;
    int m_merge_append = 1;
    int m_merge_file_set = 1;
    int m_merge_save = 1;
    int m_use_default_folder = 0;
    QString m_temp_folder;
    int m_collapse = 1;
    QString m_default_folder;

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    void UpdateEnabling();
};
