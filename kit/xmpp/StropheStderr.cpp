// libstrophe's static library was built for programs, not for a module: its default
// logger reaches the C library's `stderr` by a relocation a shared object cannot carry.
// The module gives it a `stderr` of its own, kept inside the module and pointing where the
// program's does. (The module never uses that logger: every context gets its own log.)
// Nothing here may include <cstdio>, which declares the C library's.
#include <dlfcn.h>

namespace {

void* programStderr()
{
    void* const* found = static_cast<void* const*>(dlsym(RTLD_DEFAULT, "stderr"));
    return found ? *found : nullptr;
}

}  // namespace

extern "C" {
__attribute__((visibility("hidden"))) void* stderr = programStderr();
}
