#pragma once

// The start-up tests run the real application object, one fresh process per
// case: this starts it on a virtual box, runs the case inside the test event
// loop, and closes everything down as the application would.

#include <functional>

// Starts VelkApp with `argc`/`argv` over a new virtual box, makes wx
// assertions fail the running test, runs `body` and returns what it returns;
// 1 when the display cannot be opened or the application does not start.
// The caller has set up the installation folder and the environment before.
int RunStartedApp(int argc, char** argv, const std::function<int()>& body);
