/*
 * Takes a proxy from its configuration to a checked real plug-in. EnsureLoaded opens the module if
 * no proxy has done so, stores its record in the shared data, and lets ExtractPlugin compare and
 * claim the plug-in of this position. A failure is recorded in the shared data, so it also stops
 * the other proxies that have not yet claimed theirs. SyncParams runs after loads to bring changed
 * values back.
 */
#include "plugindb/LcOpDelayPluginImpl.h"

#include <cstring>
#include <string>

#include "error/LcUError.h"
#include "plugin/LcOpPluginList.h"
#include "plugindb/LcOpDB.h"
#include "plugindb/LcOpDelayLoad.h"
#include "plugindb/LcOpDelayPlugin.h"
#include "plugindb/LcOpDelayPluginLibData.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "value/LcOaData.h"

namespace
{

std::string Utf8(const LcUWideString &text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text.GetString(), &out);
    return out.GetString() ? out.GetString() : "";
}

} // namespace

LcOpDelayPluginImpl::~LcOpDelayPluginImpl()
{
    delete m_loaded_plugin;
}

void LcOpDelayPluginImpl::Init(LcOpDelayPlugin *proxy, const LcOpConfigParser &config)
{
    m_proxy = proxy;
    // A copy is needed because the caller's parser is gone once the proxy has been built.
    m_config = config;
}

LcOpPlugin *LcOpDelayPluginImpl::EnsureLoaded()
{
    // This test comes before the failure test, so a plug-in already taken over stays in use even
    // if another proxy later marks the module failed.
    if (m_loaded_plugin)
        return m_loaded_plugin;
    if (!m_lib_data || m_lib_data->IsFailed())
        return nullptr;
    if (!m_lib_data->IsLibLoaded()) {
        LcUWideString path = m_lib_data->GetLibraryPath();
        int quiet = m_proxy && (m_proxy->GetCapBits() & LcOpPlugin::eCAP_IGNORE_LOAD_ERROR) ? 1 : 0;
        LcOpPluginList *record = LcOpDelayLoad::LoadModule(path.GetString(), quiet);
        if (!record) {
            m_lib_data->MarkFailed();
            return nullptr;
        }
        // With three configuration files and two plug-ins handed over, positions cannot be trusted
        // to correspond, so all three proxies fail.
        if (record->GetSize() != m_lib_data->GetNumPluginsExpected()) {
            LcUError::Post(LcUError::eERROR, LcOpDB::GetComponent(),
                           "Loaded %d plugins from \"%s\", expected %d", record->GetSize(),
                           Utf8(path).c_str(), m_lib_data->GetNumPluginsExpected());
            // What the module handed over stays with the module's data.
            m_lib_data->SetModuleRecord(record);
            m_lib_data->MarkFailed();
            return nullptr;
        }
        m_lib_data->SetModuleRecord(record);
    }
    // Reached also when another proxy loaded the module. On a mismatch m_loaded_plugin stays null,
    // and that null is the answer.
    ExtractPlugin(0);
    return m_loaded_plugin;
}

void LcOpDelayPluginImpl::Fail(const char *what, int parameter)
{
    // The path is read first because MarkFailed empties it.
    std::string path = Utf8(m_lib_data->GetLibraryPath());
    // Parameter 0 is a valid number, so -1 stands for no parameter.
    if (parameter >= 0)
        LcUError::Post(LcUError::eERROR, LcOpDB::GetComponent(),
                       "Plugin %d loaded from \"%s\" has unexpected %s %d", m_index, path.c_str(), what,
                       parameter);
    else
        LcUError::Post(LcUError::eERROR, LcOpDB::GetComponent(),
                       "Plugin %d loaded from \"%s\" has unexpected %s", m_index, path.c_str(), what);
    m_lib_data->MarkFailed();
}

void LcOpDelayPluginImpl::ExtractPlugin(int)
{
    LcOpPlugin *real = m_lib_data->GetPlugin(m_index);
    if (!real || !m_proxy) {
        Fail("type");
        return;
    }
    // The configuration is applied before the comparisons, so they see the real plug-in as
    // configured.
    real->SetDefaultConfig(&m_config);
    if (real->GetType() != m_proxy->GetType())
        return Fail("type");
    const char *realName = real->GetName(), *proxyName = m_proxy->GetName();
    if (std::strcmp(realName ? realName : "", proxyName ? proxyName : "") != 0)
        return Fail("name");
    if (real->GetCapBits() != m_proxy->GetCapBits())
        return Fail("CapBits");
    if (real->GetVersion() != m_proxy->GetVersion())
        return Fail("version");
    int count = real->GetNumParameters();
    if (count != m_proxy->GetNumParameters())
        return Fail("number of parameters");
    for (int k = 0; k < count; ++k) {
        LcUStringBuffer realId, proxyId;
        real->GetParameterId(k, &realId);
        m_proxy->GetParameterId(k, &proxyId);
        const char *a = realId.GetString(), *b = proxyId.GetString();
        if (std::strcmp(a ? a : "", b ? b : "") != 0)
            return Fail("parameter id", k);
        LcOaData proxyValue;
        // The proxy's value is offered to the real plug-in first. If it is refused but the types
        // agree, the real value wins: a proxy holding the integer 50 against a real plug-in that
        // keeps 10 ends up with 10. Differing types fail the module.
        m_proxy->GetOwnParameter(k, &proxyValue);
        if (real->SetParameter(k, proxyValue))
            continue;
        LcOaData realValue;
        real->GetParameter(k, &realValue);
        if (realValue.GetType() != proxyValue.GetType())
            return Fail("parameter type", k);
        m_proxy->SetOwnParameter(k, realValue);
    }
    // Ownership moves only after every check has passed. The shared slot is cleared as the pointer
    // is stored, so one owner remains; after an earlier return the plug-in stays with the shared
    // data.
    m_lib_data->TakePlugin(m_index);
    m_loaded_plugin = real;
}

void LcOpDelayPluginImpl::SyncParams()
{
    if (!m_loaded_plugin || !m_proxy)
        return;
    int count = m_loaded_plugin->GetNumParameters();
    // Parameters are matched by number, so differing counts leave nothing to pair up.
    if (count != m_proxy->GetNumParameters())
        return;
    for (int k = 0; k < count; ++k) {
        LcOaData realValue, proxyValue;
        m_loaded_plugin->GetParameter(k, &realValue);
        m_proxy->GetOwnParameter(k, &proxyValue);
        // Equal values are skipped, and a value of another type is not copied.
        if (realValue.GetType() == proxyValue.GetType() && !(realValue == proxyValue))
            m_proxy->SetOwnParameter(k, realValue);
    }
}
