// Asks a hybrid-graphics driver to run this process on the discrete NVIDIA
// GPU. The driver looks the symbol up in the executable, so it is compiled
// into the executable itself and exported.
#if defined(_WIN32)
#define VARNOCK_EXPORT __declspec(dllexport)
#else
#define VARNOCK_EXPORT __attribute__((visibility("default")))
#endif

// extern "C" written without braces also gives the constant external
// linkage.
extern "C" VARNOCK_EXPORT const int NvOptimusEnablementCuda = 1;
