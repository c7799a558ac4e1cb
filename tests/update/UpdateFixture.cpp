/*
 * Sets up a small installation and plays the publisher for it. The constructor makes the folder,
 * the key pair and the first settings; Publish then builds a description around the package's
 * checksum, signs it and serves all three. MakeManager comes last, so that its new factory reads
 * the current settings. The private key signs and its public half goes into the settings, which is
 * what makes the served descriptions acceptable.
 */
#include "UpdateFixture.h"

#include "PublisherSignature.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>

UpdateFixture::UpdateFixture()
{
    // The slash at the end is needed, because paths are made by appending to appDir directly.
    appDir = scratch.PathOf("inst 'q' \"d\" $HOME \\x/");
    EXPECT_TRUE(wxFileName::Mkdir(appDir + "app", 0755, wxPATH_MKDIR_FULL));
    EXPECT_TRUE(MakePublisherKeyPair(privateKey, publicKey));
    // Needs the folder and the key pair made above; the server member is already running and knows
    // its port.
    WriteSettings("1.3");
}

// Writes the whole file anew, so an argument left empty goes back to the fixture's value and does
// not keep the last one.
void UpdateFixture::WriteSettings(const std::string& installedVersion, const std::string& server,
                                  const std::string& publicKeyHex)
{
    const std::string text =
        "[AppSettings]\nLanguage=ch\nAppTitle=Velk Programmer\nVersion=" + installedVersion +
        "\nfw_Version=1.0.0.0\n\n[Update]\nServerAddress=" +
        (server.empty() ? this->server.BaseUrl() : server) +
        "\nPublicKey=" + (publicKeyHex.empty() ? PublicKeyHex() : publicKeyHex) + "\nCaBundle=\n";
    scratch.Write(appDir.Mid(scratch.Path().length()) + "app/app.prog", text);
}

UpdateManager& UpdateFixture::MakeManager()
{
    // The old manager was given a reference to the old factory, so it has to go first. References
    // returned by earlier calls end here.
    manager.reset();
    factory = std::make_unique<AppFileFactory>();
    manager = std::make_unique<UpdateManager>(appDir, "velkprog", *factory);
    UpdateDownloadLimits limits;
    limits.descriptionTimeoutMs = 5000;
    limits.packageTimeoutMs = 5000;
    manager->SetDownloadLimits(limits);
    return *manager;
}

std::string UpdateFixture::PublicKeyHex() const
{
    return ToHex(publicKey);
}

std::string UpdateFixture::DescriptionPath(bool firmware) const
{
    return firmware ? "/firmware/checkupdatefile.txt" : "/app/checkupdatefile";
}

std::string UpdateFixture::PackagePath(bool firmware) const
{
    return firmware ? "/firmware/updatePackage.zip" : "/app/updatePackage.zip";
}

std::string UpdateFixture::Description(const std::string& version, const std::string& package,
                                       bool firmware) const
{
    const std::string section = firmware ? "[Firmware_Update]" : "[App_Update]";
    return section + "\nVersion=" + version + "\nPackageSha256=" + Sha256Hex(package) +
           "\n\n[File_Update_List]\nfile1 =  velkprog \nfile2=app/config/default.pcf\n";
}

std::string UpdateFixture::Sign(const std::string& text) const
{
    std::string signature;
    EXPECT_TRUE(SignAsPublisher(privateKey, text, signature));
    return signature;
}

void UpdateFixture::Publish(const std::string& version, const std::string& package, bool firmware)
{
    const std::string description = Description(version, package, firmware);
    TestHttpServer::Answer answer;
    answer.body = description;
    server.Set(DescriptionPath(firmware), answer);
    answer.body = Sign(description);
    server.Set(DescriptionPath(firmware) + ".sig", answer);
    answer.body = package;
    server.Set(PackagePath(firmware), answer);
}

std::string UpdateFixture::NewPackage()
{
    // The octal mode 0104755 is a regular file with the set-user-ID bit and permissions 755.
    return BuildZip({
        {"velkprog", "#!/bin/sh\nprintf started >\"$(dirname \"$0\")/started.txt\"\n", 0104755},
        {"app/config/default.pcf", "new template"},
        {"app/device/QZ8/new.dvc", "new description"},
    });
}

// Returns an empty list for a missing folder. Folders are searched but not listed themselves, so
// an empty one leaves no entry.
std::vector<std::string> TreeOf(const wxString& folder)
{
    wxArrayString found;
    if (wxDirExists(folder))
        wxDir::GetAllFiles(folder, &found, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    std::vector<std::string> relative;
    for (const wxString& path : found)
        relative.push_back(path.Mid(folder.length()).ToStdString());
    std::sort(relative.begin(), relative.end());
    return relative;
}
