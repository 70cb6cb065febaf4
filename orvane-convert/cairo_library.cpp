#include "orvane-convert/cairo_library.h"

#include <dlfcn.h>

#include <mutex>

namespace orvane {

#define ORVANE_LIBRARY_DEFINE(name) decltype(&::name) name = nullptr;
ORVANE_CAIRO_FUNCTIONS(ORVANE_LIBRARY_DEFINE)
ORVANE_PANGO_FUNCTIONS(ORVANE_LIBRARY_DEFINE)
ORVANE_PNG_FUNCTIONS(ORVANE_LIBRARY_DEFINE)
#undef ORVANE_LIBRARY_DEFINE

namespace {

constexpr char kCairoLibrary[] = "libcairo.so.2";
constexpr char kPangoLibrary[] = "libpangocairo-1.0.so.0";
constexpr char kPngLibrary[] = "libpng16.so.16";

template <typename Function>
bool Find(void* library, const char* libraryName, const char* name, Function& function,
          std::string& why) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) why = std::string(libraryName) + " has no " + name;
  return function != nullptr;
}

// Never closed: the functions stay in use until the process ends. Its own calls are bound as
// they are first made: binding them all at once took a third of the loading time.
void* Open(const char* name, std::string& why) {
  void* library = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    why = reason != nullptr ? reason : name;
  }
  return library;
}

}  // namespace

bool LoadCairo(std::string& why) {
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    void* cairo = Open(kCairoLibrary, failure);
    if (cairo == nullptr) return;
    // Cairo stands on libpng: this finds the copy already loaded.
    void* png = Open(kPngLibrary, failure);
    if (png == nullptr) return;
    void* pango = Open(kPangoLibrary, failure);
    if (pango == nullptr) return;
    std::string missing;
#define ORVANE_CAIRO_FIND(name) &&Find(cairo, kCairoLibrary, #name, name, missing)
#define ORVANE_PANGO_FIND(name) &&Find(pango, kPangoLibrary, #name, name, missing)
#define ORVANE_PNG_FIND(name) &&Find(png, kPngLibrary, #name, name, missing)
    if (!(true ORVANE_CAIRO_FUNCTIONS(ORVANE_CAIRO_FIND) ORVANE_PANGO_FUNCTIONS(ORVANE_PANGO_FIND)
              ORVANE_PNG_FUNCTIONS(ORVANE_PNG_FIND))) {
      failure = missing;
    }
#undef ORVANE_PNG_FIND
#undef ORVANE_PANGO_FIND
#undef ORVANE_CAIRO_FIND
  });
  why = failure;
  return failure.empty();
}

}  // namespace orvane
