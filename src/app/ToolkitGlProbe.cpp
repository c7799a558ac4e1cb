/*
 * Sets an environment variable temporarily, remembering in one flag whether to remove it.
 */
#include "ToolkitGlProbe.h"

#include <cstdlib>

namespace {

constexpr const char* kSetting = "GDK_GL";

} // namespace

void ToolkitGlProbe::SkipAtDisplayOpening()
{
    if (std::getenv(kSetting) != nullptr)
        return;
    m_setByUs = setenv(kSetting, "disable", 0) == 0;
}

void ToolkitGlProbe::RestoreSetting()
{
    if (m_setByUs)
        unsetenv(kSetting);
    // A repeated call then removes nothing.
    m_setByUs = false;
}
