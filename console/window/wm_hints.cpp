#include "console/window/wm_hints.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "console/window/icon_data.h"
#include "support/process_exit.h"

namespace orvane {
namespace {

enum class Role { kNone, kConsole, kDialog };

// Window thread only.
struct WmState {
  Role nextRole = Role::kNone;
  // The window created for the role expected, until it is mapped.
  Role createdRole = Role::kNone;
  Window createdWindow = 0;
  int nextWidth = 0;
  int nextHeight = 0;
  Display* display = nullptr;
  Window console = 0;
};

WmState wm;

Atom Intern(Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

void SetAtoms(Display* display, Window window, const char* property,
              std::initializer_list<const char*> names) {
  std::vector<Atom> atoms;
  for (const char* name : names) atoms.push_back(Intern(display, name));
  XChangeProperty(display, window, Intern(display, property), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()),
                  static_cast<int>(atoms.size()));
}

void SetIdentity(Display* display, Window window) {
  char name[] = "orvane";
  char windowClass[] = "Orvane";
  XClassHint classHint{name, windowClass};
  XSetClassHint(display, window, &classHint);
  // Set by the windowing library too, but not by every version of it.
  const long pid = getpid();
  XChangeProperty(display, window, Intern(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
}

XSizeHints FixedSizeHints(int width, int height) {
  XSizeHints hints{};
  hints.flags = PSize | PMinSize | PMaxSize;
  hints.width = hints.min_width = hints.max_width = width;
  hints.height = hints.min_height = hints.max_height = height;
  return hints;
}

void SetIcon(Display* display, Window window) {
  // Format 32 properties travel as longs in Xlib.
  const std::span<const std::uint32_t> icon = WindowIcon();
  const std::vector<long> cardinals(icon.begin(), icon.end());
  XChangeProperty(display, window, Intern(display, "_NET_WM_ICON"), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(cardinals.data()),
                  static_cast<int>(cardinals.size()));
}

void PrepareConsole(Display* display, Window window, int width, int height) {
  wm.display = display;
  wm.console = window;
  SetIdentity(display, window);
  SetIcon(display, window);
  XSizeHints hints = FixedSizeHints(width, height);
  // Replaces the library's hints, which ask for a position when one was given at creation.
  XSetWMNormalHints(display, window, &hints);
}

// The top left corner that centres a width x height window over the console, kept on screen.
void CentreOverConsole(Display* display, int width, int height, int& x, int& y) {
  XWindowAttributes console{};
  XGetWindowAttributes(display, wm.console, &console);
  int consoleX = 0;
  int consoleY = 0;
  Window child = 0;
  XTranslateCoordinates(display, wm.console, console.root, 0, 0, &consoleX, &consoleY, &child);
  const int screenWidth = WidthOfScreen(console.screen);
  const int screenHeight = HeightOfScreen(console.screen);
  x = std::clamp(consoleX + (console.width - width) / 2, 0, std::max(0, screenWidth - width));
  y = std::clamp(consoleY + (console.height - height) / 2, 0, std::max(0, screenHeight - height));
}

void PrepareDialog(Display* display, Window window, int width, int height) {
  SetIdentity(display, window);
  XSizeHints hints = FixedSizeHints(width, height);
  if (wm.console != 0) {
    XSetTransientForHint(display, window, wm.console);
    CentreOverConsole(display, width, height, hints.x, hints.y);
    // Static gravity: the position is the dialog's own, so its frame goes round it and the two
    // windows' pictures share a centre.
    hints.flags |= PPosition | PWinGravity;
    hints.win_gravity = StaticGravity;
    XMoveWindow(display, window, hints.x, hints.y);
  }
  XSetWMNormalHints(display, window, &hints);
  SetAtoms(display, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
  SetAtoms(display, window, "_NET_WM_STATE", {"_NET_WM_STATE_MODAL", "_NET_WM_STATE_ABOVE"});
}

bool ConsoleIsMaximized(Atom state, Atom vertical, Atom horizontal) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(wm.display, wm.console, state, 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) != Success) {
    return false;
  }
  bool maximized = false;
  if (data != nullptr && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    maximized = std::any_of(atoms, atoms + count,
                            [&](Atom atom) { return atom == vertical || atom == horizontal; });
  }
  if (data != nullptr) XFree(data);
  return maximized;
}

}  // namespace

void ExpectConsoleWindow(int width, int height) {
  wm.nextRole = Role::kConsole;
  wm.nextWidth = width;
  wm.nextHeight = height;
}

void ExpectDialogWindow(int width, int height) {
  wm.nextRole = Role::kDialog;
  wm.nextWidth = width;
  wm.nextHeight = height;
}

void FixConsoleSize(int width, int height) {
  if (wm.display == nullptr) return;
  XSizeHints hints = FixedSizeHints(width, height);
  XSetWMNormalHints(wm.display, wm.console, &hints);
}

void FreeConsoleSize() {
  if (wm.display == nullptr) return;
  XSizeHints hints{};
  XSetWMNormalHints(wm.display, wm.console, &hints);
}

void ActivateDialog(unsigned long dialog) {
  if (wm.display == nullptr) return;
  XRaiseWindow(wm.display, dialog);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = dialog;
  event.xclient.message_type = Intern(wm.display, "_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // asked for by an application
  event.xclient.data.l[1] = CurrentTime;
  event.xclient.data.l[2] = static_cast<long>(wm.console);  // the window active now
  XSendEvent(wm.display, DefaultRootWindow(wm.display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(wm.display);
}

void DropConsoleMaximize() {
  if (wm.display == nullptr) return;
  const Atom state = Intern(wm.display, "_NET_WM_STATE");
  const Atom vertical = Intern(wm.display, "_NET_WM_STATE_MAXIMIZED_VERT");
  const Atom horizontal = Intern(wm.display, "_NET_WM_STATE_MAXIMIZED_HORZ");
  if (!ConsoleIsMaximized(state, vertical, horizontal)) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = wm.console;
  event.xclient.message_type = state;
  event.xclient.format = 32;
  event.xclient.data.l[0] = 0;  // remove
  event.xclient.data.l[1] = static_cast<long>(vertical);
  event.xclient.data.l[2] = static_cast<long>(horizontal);
  event.xclient.data.l[3] = 1;  // asked for by an application
  XSendEvent(wm.display, DefaultRootWindow(wm.display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace orvane

namespace {

// Xlib's own definition of a function this program stands in for. Without it (Xlib loaded in a
// way RTLD_NEXT does not reach) no window can be made: the run ends as on the windowing library's
// other fatal errors.
void* XlibFunction(const char* name) {
  void* function = dlsym(RTLD_NEXT, name);
  if (function == nullptr) {
    std::fprintf(stderr, "orvane: Xlib's %s could not be found\n", name);
    orvane::EndProcess(1);
  }
  return function;
}

}  // namespace

// The windowing library creates and maps a window in one call, so its map is where the hints
// are set. These definitions stand in for Xlib's for the whole process and pass every call on to
// it; the hints go only onto the window created next at the top level after an Expect call, never
// onto a window another library creates or maps.
extern "C" Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned width,
                                unsigned height, unsigned borderWidth, int depth,
                                unsigned windowClass, Visual* visual, unsigned long valueMask,
                                XSetWindowAttributes* attributes) {
  using CreateFunction = Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned, int,
                                    unsigned, Visual*, unsigned long, XSetWindowAttributes*);
  static const auto xlibCreate = reinterpret_cast<CreateFunction>(XlibFunction("XCreateWindow"));
  const Window window = xlibCreate(display, parent, x, y, width, height, borderWidth, depth,
                                   windowClass, visual, valueMask, attributes);
  using orvane::Role;
  using orvane::wm;
  if (wm.nextRole != Role::kNone && window != 0 && parent == DefaultRootWindow(display)) {
    wm.createdRole = std::exchange(wm.nextRole, Role::kNone);
    wm.createdWindow = window;
  }
  return window;
}

extern "C" int XMapWindow(Display* display, Window window) {
  using MapFunction = int (*)(Display*, Window);
  static const auto xlibMap = reinterpret_cast<MapFunction>(XlibFunction("XMapWindow"));
  using orvane::Role;
  using orvane::wm;
  if (window == wm.createdWindow && wm.createdRole != Role::kNone) {
    const Role role = std::exchange(wm.createdRole, Role::kNone);
    if (role == Role::kConsole) {
      orvane::PrepareConsole(display, window, wm.nextWidth, wm.nextHeight);
    } else {
      orvane::PrepareDialog(display, window, wm.nextWidth, wm.nextHeight);
    }
  }
  return xlibMap(display, window);
}
