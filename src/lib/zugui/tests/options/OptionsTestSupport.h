// Support of the options tests: the components a viewing program starts,
// over a settings store of the test's own, and the process-wide file-format
// defaults read anew for each test.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <vector>

#include "../TestQtApplication.h"
#include "../dialog/DialogTestSupport.h"
#include "../kernel/Win32KernelFixture.h"
#include "app/LcOmMessageBox.h"
#include "options/LcOmFileFormatCachingProps.h"
#include "text/LcOmString.h"

namespace optionstest
{

class OptionsFixture : public kerneltest::Win32KernelFixture
{
protected:
    void SetUp() override
    {
        kerneltest::Win32KernelFixture::SetUp();
        TestQtApplication();
        LcOmString::Initialise();
        LcOmFileFormatCachingProps::ForgetDefaults();
        // Range messages are recorded, not shown.
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            m_messages.push_back(text);
            return 1;
        });
    }
    void TearDown() override
    {
        LcOmMessageBox::SetScript({});
        LcOmFileFormatCachingProps::ForgetDefaults();
        LcOmString::Terminate();
        kerneltest::Win32KernelFixture::TearDown();
    }

    DialogTestSettings m_settings;
    std::vector<QString> m_messages;
};

} // namespace optionstest
