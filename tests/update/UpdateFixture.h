#pragma once

#include "AppFileFactory.h"
#include "ScratchFolder.h"
#include "TestHttpServer.h"
#include "UpdateManager.h"
#include "ZipBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// An installation in a scratch folder whose path holds a space, quotes, "$"
// and a backslash, an update server on 127.0.0.1 and the publisher's key
// pair. Each test publishes what it needs and makes its manager.
class UpdateFixture : public ::testing::Test {
protected:
    UpdateFixture();

    // Writes the installation's settings; the server is this fixture's
    // unless one is given.
    void WriteSettings(const std::string& installedVersion, const std::string& server = "",
                       const std::string& publicKeyHex = "");
    // A new factory (so the settings are read afresh) and manager.
    UpdateManager& MakeManager();

    // The signed description of an application version and its package.
    std::string Description(const std::string& version, const std::string& package,
                            bool firmware = false) const;
    // Puts the description, its signature and the package on the server.
    void Publish(const std::string& version, const std::string& package, bool firmware = false);
    std::string Sign(const std::string& text) const;

    // A package with a new program, template and device folder (no resource
    // folder, no language texts).
    static std::string NewPackage();

    std::string PublicKeyHex() const;
    std::string DescriptionPath(bool firmware = false) const;
    std::string PackagePath(bool firmware = false) const;

    ScratchFolder scratch;
    wxString appDir;
    TestHttpServer server;
    std::string privateKey;
    std::string publicKey;
    std::unique_ptr<AppFileFactory> factory;
    std::unique_ptr<UpdateManager> manager;
};

// Every file and folder below a folder as relative paths, sorted.
std::vector<std::string> TreeOf(const wxString& folder);
