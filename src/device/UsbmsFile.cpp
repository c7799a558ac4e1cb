/*
 * Puts the file interface in front of a DeviceLink, which carries the command blocks and holds the
 * state of the connection.
 */
#include "UsbmsFile.h"

UsbmsFile::UsbmsFile(std::unique_ptr<UsbMassStorage> transport) : m_link(std::move(transport)) {}

bool UsbmsFile::Load(const wxString&)
{
    return true;
}

bool UsbmsFile::Open()
{
    return m_link.Open();
}

bool UsbmsFile::Close()
{
    // A link that is not open is left alone and the result is still true, so closing twice does no
    // harm.
    if (m_link.IsOpen())
        m_link.Close();
    return true;
}

bool UsbmsFile::IsOpen() const
{
    return m_link.IsOpen();
}

bool UsbmsFile::ReadCommand(const DeviceCommand& command)
{
    return m_link.ReadCommand(command);
}

bool UsbmsFile::WriteCommand(const DeviceCommand& command)
{
    return m_link.WriteCommand(command);
}

bool UsbmsFile::WriteEndMarker(uint8_t commandCode)
{
    return m_link.WriteEndMarker(commandCode);
}

bool UsbmsFile::ReadStatus(wxString& text)
{
    return m_link.ReadStatus(text);
}

bool UsbmsFile::QueryStatus(uint8_t& code)
{
    return m_link.QueryStatus(code);
}
