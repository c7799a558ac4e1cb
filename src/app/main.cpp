/*
 * Runs the desktop application on hidapi and returns its result.
 */
#include "HidapiBackend.h"
#include "VelkApp.h"

int main(int argc, char** argv)
{
    return RunVelkApp(argc, argv, std::make_shared<HidapiBackend>());
}
