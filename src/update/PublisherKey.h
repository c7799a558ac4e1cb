#pragma once

#include <wx/string.h>

#include <string>

// The publisher's key as the settings give it, and the hexadecimal texts the
// key, the signatures' neighbours and the checksums travel in. Nothing here
// needs the cryptography library, so the program can tell a missing key
// before it loads the network component.

// Whether the text is a usable public key (64 hexadecimal digits, spaces
// around allowed).
bool IsPublisherKeyText(const wxString& publicKeyHex);

// The key's 32 bytes; false when the text is not a usable key.
bool PublisherKeyBytes(const wxString& publicKeyHex, std::string& key);

// Lower-case hexadecimal text of bytes, and back (false on any other text).
std::string ToHex(const std::string& bytes);
bool FromHex(const std::string& text, std::string& bytes);
