#pragma once

#include "PgConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

// The throw-away server the test command starts (tests/support/pg-server.sh,
// a ctest fixture) names its folder in VELK_TEST_PG_DIR; its address is in the
// folder's "url" file. Without it a test fails: it cannot pass unrun.

// The address of the server's "postgres" database; empty (with a failure
// added) when there is no test server.
inline std::string PgTestServerAddress(const std::string& folder = std::string())
{
    const char* named = std::getenv("VELK_TEST_PG_DIR");
    const std::string dir = !folder.empty() ? folder : named != nullptr ? named : "";
    std::ifstream file(dir + "/url");
    std::string address;
    std::getline(file, address);
    if (address.empty())
        ADD_FAILURE() << "no PostgreSQL test server: run the test through ctest, which starts "
                         "one, or start tests/support/pg-server.sh and set VELK_TEST_PG_DIR";
    return address;
}

// The address of a database of that name, empty and new, on the server at
// `serverAddress`. The name is the test's own identifier, never input.
inline std::string FreshPgDatabase(const std::string& serverAddress, const std::string& name)
{
    if (serverAddress.empty())
        return std::string();
    std::string error;
    std::unique_ptr<PgConnection> admin = PgConnection::Connect(serverAddress, error);
    if (!admin) {
        ADD_FAILURE() << error;
        return std::string();
    }
    if (!admin->RunScript("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", error) ||
        !admin->RunScript("CREATE DATABASE " + name, error)) {
        ADD_FAILURE() << error;
        return std::string();
    }
    const std::string marker = "/postgres?";
    std::string address = serverAddress;
    address.replace(address.find(marker), marker.size(), "/" + name + "?");
    return address;
}

inline std::string FreshPgDatabase(const std::string& name)
{
    return FreshPgDatabase(PgTestServerAddress(), name);
}
