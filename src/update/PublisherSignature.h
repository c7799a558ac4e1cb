#pragma once

#include "PublisherKey.h"

#include <wx/string.h>

#include <string>

// The publisher's trust anchors, checked with OpenSSL: the Ed25519 signature
// over the version description and the SHA-256 of the package it names.

enum class SignatureCheck {
    Valid,
    // The signature does not belong to this text under this key.
    Invalid,
    // The configured key is missing or not 64 hexadecimal digits.
    NoKey,
};

// Checks a detached Ed25519 signature (64 bytes) over `message` with the raw
// public key given as 64 hexadecimal digits.
SignatureCheck VerifyPublisherSignature(const wxString& publicKeyHex, const std::string& message,
                                        const std::string& signature);

// The publisher's side, for the signing tool and the tests: a new key pair
// as raw bytes (32 each), and the detached signature (64 bytes) of a message.
bool MakePublisherKeyPair(std::string& privateKey, std::string& publicKey);
bool SignAsPublisher(const std::string& privateKey, const std::string& message,
                     std::string& signature);

// The SHA-256 of a file as 64 lower-case hexadecimal digits; false when the
// file cannot be read.
bool Sha256OfFile(const wxString& path, std::string& hexDigest);

// The SHA-256 of bytes in memory, as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);
