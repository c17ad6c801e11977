#include "registry/LcOpRegistry.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "options/LcOpOptionsSection.h"
#include "paging/LcUPage.h"
#include "property/LcOaPropertyVector.h"
#include "resource/LcUResource.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

LcUComponent s_component;

// The log settings keep only the user's own copy and the machine's; the
// language follows older versions' settings too.
constexpr LcUSysRegistry::Mode kStartMode = 9;
constexpr LcUSysRegistry::Mode kLangMode = 11;

const unsigned short kEmpty[] = {0};
const char kLog[] = "Log";
const char kMemory[] = "Memory";
const char kLang[] = "Lang";

// The product version written to the log.
constexpr int kMajorVersion = 4;
constexpr int kMinorVersion = 3;

// A limit the paging policy takes as unsigned: a negative stored value is
// no limit, not a huge one.
unsigned Limit(int value)
{
    return value < 0 ? 0u : (unsigned)value;
}

void ReadLogSettings()
{
    LcUWideStringBuffer dir, file;
    LcUSysRegistry::GetWideString(kLog, "Log Dir", kEmpty, &dir, kStartMode);
    if (!dir.IsEmpty())
        LcUError::SetLogDir(dir.GetString());
    LcUSysRegistry::GetWideString(kLog, "Log File", kEmpty, &file, kStartMode);
    if (!file.IsEmpty())
        LcUError::SetLogFile(file.GetString());
    if (LcUSysRegistry::GetBoolean(kLog, "Enable Console", 0, kStartMode) == 1)
        LcUError::SetConsoleEnable(1);
    if (LcUSysRegistry::GetBoolean(kLog, "Enable File", 0, kStartMode) == 1)
        LcUError::SetLogFileEnable(1);
}

void LogSystem()
{
    LcUStringBuffer os, cpu, host, user;
    LcUWideStringBuffer wideHost, wideUser;
    LcUSysFile::GetOSDescription(&os);
    LcUSysFile::GetCPUDescription(&cpu);
    LcUSysFile::GetHostNameW(&wideHost);
    LcUSysFile::GetUserNameW(&wideUser);
    LcUWideString::ExtractMultiString(wideHost.GetString(), &host);
    LcUWideString::ExtractMultiString(wideUser.GetString(), &user);
    auto text = [](const LcUStringBuffer &b) { return b.GetString() ? b.GetString() : ""; };
    LcUError::Log("Tarnwick Version: %d.%d\n", kMajorVersion, kMinorVersion);
    LcUError::Log("OS: %s\n", text(os));
    LcUError::Log("Processor: %s\n", text(cpu));
    LcUError::Log("Processor Speed: %u MHz\n", LcUSysFile::GetCPUSpeed());
    LcUError::Log("Physical Memory: %u MB\n", LcUPage::GetPhysicalMemoryMB());
    LcUError::Log("Virtual Address Space: %u MB\n", LcUPage::GetVirtualAddressSpaceMB());
    LcUError::Log("Host: %s\n", text(host));
    LcUError::Log("User: %s\n", text(user));
}

void ReadMemorySettings()
{
    auto i32 = [](const char *name) { return LcUSysRegistry::GetInt32(kMemory, name, 0, kStartMode); };
    auto f = [](const char *name) { return LcUSysRegistry::GetFloat(kMemory, name, 0.0, kStartMode); };
    // Each value goes to the paging policy as soon as it is read.
    LcUPage::SetProcessMemoryLimit(Limit(i32("Memory Limit")));
    LcUPage::SetProcessMemoryZoneFactor(f("Memory Zone Factor"));
    LcUPage::SetProcessMemoryZoneOffset(Limit(i32("Memory Zone Offset")));
    LcUPage::SetProcessMemoryTargetFactor(f("Memory Target Factor"));
    LcUPage::SetProcessMemoryTargetOffset(Limit(i32("Memory Target Offset")));
    LcUPage::SetAllocMemoryLimit(Limit(i32("Alloc Limit")));
    LcUPage::SetAllocMemoryZoneFactor(f("Alloc Zone Factor"));
    LcUPage::SetAllocMemoryZoneOffset(Limit(i32("Alloc Zone Offset")));
    LcUPage::SetAllocMemoryTargetFactor(f("Alloc Target Factor"));
    LcUPage::SetAllocMemoryTargetOffset(Limit(i32("Alloc Target Offset")));
}

void ReadLanguage()
{
    LcUStringBuffer value;
    LcUSysRegistry::GetString(kLang, "Value", "", &value, kLangMode);
    int force = LcUSysRegistry::GetBoolean(kLang, "Force", 0, kLangMode);
    if (!value.IsEmpty())
        LcUResource::OverridePrimaryLang(value.GetString(), force == 1);
}

} // namespace

int LcOpRegistry::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpRegistry", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcUString::Initialise();
    LcUSysRegistry::Initialise();
    LcUPage::Initialise();
    LcUResource::Initialise();
    ReadLogSettings();
    LogSystem();
    ReadMemorySettings();
    ReadLanguage();
    return 1;
}

int LcOpRegistry::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcUResource::Terminate();
    LcUPage::Terminate();
    LcUSysRegistry::Terminate();
    LcUString::Terminate();
    return 1;
}

int LcOpRegistry::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcOpRegistry::MakeOptionsSection(LcUStringBuffer *section, const char *name)
{
    // A name that holds a separator stays one section below "Options".
    LcOpOptionsSection::MakeSub(section, "Options", name ? name : "");
}

void LcOpRegistry::WriteOptions(const char *name, const LcOaPropertyVector &properties,
                                LcUSysRegistry::Mode mode)
{
    LcUStringBuffer section;
    MakeOptionsSection(&section, name);
    properties.WriteRegistry(section.GetString(), mode);
}

void LcOpRegistry::ReadOptions(const char *name, LcOaPropertyVector *properties, LcUSysRegistry::Mode mode)
{
    if (!properties)
        return;
    LcUStringBuffer section;
    MakeOptionsSection(&section, name);
    properties->ReadRegistry(section.GetString(), mode);
}
