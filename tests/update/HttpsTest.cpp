// The update check over https: the server's certificate is verified against
// the certificate authorities "app.prog" names, or the system's when it names
// none. The server is Python's http.server behind TLS, serving a folder;
// the test authority and the server's certificate are made by openssl.

#include "UpdateFixture.h"

#include "PosixProcess.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <chrono>
#include <thread>

namespace {

using Kind = UpdateOutcome::Kind;

// Port 0 lets the system pick a free port, and the script reports the number through a file. It
// writes the number under a ".new" name and renames it, so a reader waiting for the port file
// never finds it half written. The change of folder comes before the certificate is loaded, so the
// paths passed in have to be absolute.
const char* const kServerScript = R"PY(
import http.server, os, ssl, sys
folder, certificate, key, port_file = sys.argv[1:5]
os.chdir(folder)
server = http.server.HTTPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".new", "w") as out:
    out.write(str(server.server_address[1]))
os.rename(port_file + ".new", port_file)
server.serve_forever()
)PY";

class HttpsCheck : public UpdateFixture {
protected:
    // Runs a program to its end (at most 30 s); true when it exited with 0.
    bool Run(const std::vector<std::string>& arguments)
    {
        ChildProcessOptions options;
        options.arguments = arguments;
        options.outputLogPath = scratch.PathOf("tls.log");
        auto child = PosixProcess::Start(options);
        if (!child)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (child->IsAlive() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A program still running at the deadline is ended here. Death by a signal fails the
        // WIFEXITED test below, so a timeout counts as a failure just as a non-zero exit code
        // does.
        child->Terminate();
        return WIFEXITED(child->GetWaitStatus()) && WEXITSTATUS(child->GetWaitStatus()) == 0;
    }

    // Gives the absolute path of a file in the "tls" folder. openssl and the server script need it
    // in this form, while scratch.Write and scratch.Read take the same file relative to the
    // scratch folder, as in "tls/port".
    std::string Tls(const char* name)
    {
        return scratch.PathOf(wxString("tls/") + name).ToStdString();
    }

    // A test authority and a certificate for 127.0.0.1 signed by it.
    void MakeCertificates()
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The test then
        // stops at its check of the port, because the server cannot load a missing certificate and
        // so never writes its port file.
        ASSERT_TRUE(wxFileName::Mkdir(scratch.PathOf("tls"), 0700));
        const std::string openssl = "/usr/bin/openssl";
        ASSERT_TRUE(Run({openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", Tls("ca.key"), "-out",
                         Tls("ca.pem"), "-days", "2", "-subj", "/CN=Update Test Authority"}));
        ASSERT_TRUE(Run({openssl, "req", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", Tls("server.key"),
                         "-out", Tls("server.csr"), "-subj", "/CN=127.0.0.1"}));
        // The client connects to an IP address, so the address has to stand in the certificate as
        // an alternative name of type IP; the CN alone is not enough for current verifiers. It is
        // handed over at signing, through -extfile, because the request made above does not carry
        // it.
        scratch.Write("tls/san.ext", "subjectAltName=IP:127.0.0.1\n");
        ASSERT_TRUE(Run({openssl, "x509", "-req", "-in", Tls("server.csr"), "-CA", Tls("ca.pem"),
                         "-CAkey", Tls("ca.key"), "-CAcreateserial", "-out", Tls("server.pem"),
                         "-days", "2", "-extfile", Tls("san.ext")}));
    }

    // Publishes into a folder and serves it over https; the port once up.
    int StartServer()
    {
        // The signature is made over the very text that is published, and the description is made
        // from the same package bytes, so the three files have to be written from these two
        // variables.
        const std::string package = NewPackage();
        const std::string description = Description("1.4", package);
        scratch.Write("site/app/checkupdatefile", description);
        scratch.Write("site/app/checkupdatefile.sig", Sign(description));
        scratch.Write("site/app/updatePackage.zip", package);
        scratch.Write("tls/server.py", kServerScript);
        ChildProcessOptions options;
        options.arguments = {
            "/usr/bin/python3", Tls("server.py"),  scratch.PathOf("site").ToStdString(),
            Tls("server.pem"),  Tls("server.key"), Tls("port")};
        options.outputLogPath = scratch.PathOf("server.log");
        httpsServer = PosixProcess::Start(options);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The wait also ends when the server could not be started or has died, so a broken setup
        // does not cost the full 20 seconds. Without a port file the result is 0, which no
        // listening server has.
        while (!wxFileExists(Tls("port")) && std::chrono::steady_clock::now() < deadline &&
               httpsServer && httpsServer->IsAlive())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string port = scratch.Read("tls/port");
        return port.empty() ? 0 : std::stoi(port);
    }

    // Replaces the whole settings file, so two calls differ only in what they are given. An empty
    // caBundle leaves "CaBundle=" without a value, the case in which no authority is named.
    void WriteHttpsSettings(int port, const std::string& caBundle)
    {
        const std::string text =
            "[AppSettings]\nVersion=1.3\n[Update]\nServerAddress=https://127.0.0.1:" +
            std::to_string(port) + "\nPublicKey=" + PublicKeyHex() + "\nCaBundle=" + caBundle +
            "\n";
        scratch.Write(appDir.Mid(scratch.Path().length()) + "app/app.prog", text);
    }

    // Kept as a member because the server has to outlive StartServer and answer both checks of the
    // test.
    std::unique_ptr<PosixProcess> httpsServer;
};

TEST_F(HttpsCheck, TheServerIsTrustedOnlyThroughTheNamedAuthority)
{
    MakeCertificates();
    const int port = StartServer();
    ASSERT_GT(port, 0) << scratch.Read("server.log");

    // Both checks use the same running server and the same published files. Only the named
    // authority changes, so the different outcomes can come from nothing but the certificate
    // check.
    WriteHttpsSettings(port, Tls("ca.pem"));
    UpdateOutcome outcome = MakeManager().CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
    EXPECT_EQ(outcome.kind, Kind::UpdateReady) << outcome.text;

    // The system's authorities do not know the test one.
    WriteHttpsSettings(port, "");
    outcome = MakeManager().CheckForUpdate(UpdateManager::APPLICATION_UPDATE);
    EXPECT_EQ(outcome.kind, Kind::DescriptionUnavailable);
    EXPECT_NE(outcome.text.Find("certificate cannot be verified"), wxNOT_FOUND) << outcome.text;
    httpsServer->Terminate();
}

} // namespace
