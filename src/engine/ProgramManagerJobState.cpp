// Whether the job holds changes its file does not have yet.

#include "ProgramManager.h"

bool ProgramManager::JobChanged() const
{
    // Row lists compare by content; they are the same shared rows unless the
    // user loaded, read back or edited data since.
    return !m_configPath.empty() && m_config != m_jobAsFiled;
}
