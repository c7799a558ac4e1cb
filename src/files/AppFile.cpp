/*
 * Gives the base versions of the file operations, which touch neither disk nor state, so a derived
 * class overrides those it supports.
 */
#include "AppFile.h"

AppFile::AppFile(const wxString& fileName) : m_fileName(fileName) {}

AppFile::~AppFile() = default;

bool AppFile::Load(const wxString& /*path*/)
{
    return false;
}
bool AppFile::Save()
{
    return false;
}
bool AppFile::IsOk() const
{
    return false;
}
bool AppFile::Open()
{
    return false;
}
bool AppFile::Close()
{
    return false;
}
bool AppFile::IsOpen() const
{
    return false;
}
