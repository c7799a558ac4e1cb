// A component as another build of the program might have left it: a shared
// library with an entry of another interface version.

extern "C" __attribute__((visibility("default"))) int VelkUpdateNetworkV0()
{
    return 0;
}
