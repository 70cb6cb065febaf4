#include "orvane-convert/cairo_library.h"

#include <dlfcn.h>

#include <mutex>

namespace orvane {

#define ORVANE_CAIRO_DEFINE(name) decltype(&::name) name = nullptr;
ORVANE_CAIRO_FUNCTIONS(ORVANE_CAIRO_DEFINE)
#undef ORVANE_CAIRO_DEFINE

namespace {

constexpr char kCairoLibrary[] = "libcairo.so.2";

template <typename Function>
bool Find(void* library, const char* name, Function& function, std::string& why) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) why = std::string(kCairoLibrary) + " has no " + name;
  return function != nullptr;
}

}  // namespace

bool LoadCairo(std::string& why) {
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    // Never closed: the functions stay in use until the process ends. Its own calls are bound
    // as they are first made: binding them all at once took a third of the loading time.
    void* library = dlopen(kCairoLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
      const char* reason = dlerror();
      failure = reason != nullptr ? reason : kCairoLibrary;
      return;
    }
    std::string missing;
#define ORVANE_CAIRO_FIND(name) &&Find(library, #name, name, missing)
    if (!(true ORVANE_CAIRO_FUNCTIONS(ORVANE_CAIRO_FIND))) failure = missing;
#undef ORVANE_CAIRO_FIND
  });
  why = failure;
  return failure.empty();
}

}  // namespace orvane
