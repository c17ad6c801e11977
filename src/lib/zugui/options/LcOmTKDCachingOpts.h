#pragma once
// LcOmTKDCachingOpts: the options page of published documents' format
// (template 13156): the shared file-format editor alone. The host hands it
// document records, so reading it back writes "TKD File Format".

#include "options/LcOmFileFormatOpts.h"
#include "options/LcOmPropertyPage.h"

class LcOpGlobalProps;

class LcOmTKDCachingOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13156,
        eIDC_DEFAULTS = 13086
    };

    LcOmTKDCachingOpts();

    void SetValues(const LcOpGlobalProps &globals, const LcOmFileFormatCachingProps &current,
                   const LcOmFileFormatCachingProps &defaults);
    void GetValues(LcOmFileFormatCachingProps *out);

    void OnDefaults();
    void OnGeometryCompression();
    void OnCoordinateCompression();

    const LcOpGlobalProps *m_globals = nullptr;
    LcOmFileFormatOpts m_file_format;

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;
};
