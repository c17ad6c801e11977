#pragma once
// LcOmCachingOpts: the options page of the model cache (template 13039):
// whether cache files are read, written and compressed, and the cache
// files' format through the shared file-format editor. Reading the page
// back writes "TKC File Format" at once; the host keeps the switches and
// hands them to the kernel's automatic-cache switches.

#include "options/LcOmCachingProps.h"
#include "options/LcOmFileFormatOpts.h"
#include "options/LcOmPropertyPage.h"

class LcOpGlobalProps;

class LcOmCachingOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13039,
        eIDC_DEFAULTS = 13086,
        eIDC_READ = 13087,
        eIDC_WRITE = 13088,
        eIDC_COMPRESS = 13089
    };

    LcOmCachingOpts();

    void SetValues(const LcOpGlobalProps &globals, const LcOmCachingProps &current,
                   const LcOmCachingProps &defaults);
    void GetValues(LcOmCachingProps *out);

    void OnSwitch(int id);
    void OnDefaults();
    void OnGeometryCompression();
    void OnCoordinateCompression();

    int m_compress_enable = 0;
    int m_read_enable = 0;
    int m_write_enable = 0;
    LcOmCachingProps m_defaults;
    const LcOpGlobalProps *m_globals = nullptr;
    LcOmFileFormatOpts m_file_format;

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;
};
