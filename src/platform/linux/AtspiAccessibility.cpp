/*
 * Finds the accessible element under a screen point by joining two views of the desktop. X11 gives
 * the process that owns the window there, and AT-SPI then gives the application with the same
 * process id, its frame at the point and the deepest element inside. The public methods first go
 * through connect(), which tries once and remembers the outcome, so the X display is open whenever
 * the private lookup uses it. Elements hold their own GObject reference and query the other
 * application afresh on each call; failed reads become empty or neutral answers.
 */
#include "platform/linux/AtspiAccessibility.h"

// AT-SPI (GLib) before Xlib, whose macros (None, Bool, Status) clash with it.
#include <atspi/atspi.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace oskavel {

namespace {

// Bounds the walk down the X windows, the walk down the accessible elements and the number of
// children searched for a scroll bar, so a very deep, wide or cyclic tree in another application
// cannot keep the caller busy without end.
constexpr int maxDescent = 64;

// One GObject reference, dropped when it goes.
struct Ref {
  // Takes over the caller's reference without adding one, which fits the AT-SPI getters used here
  // that return a new reference. Null is allowed and means there is nothing to drop.
  explicit Ref(AtspiAccessible* object = nullptr) : get(object) {}
  ~Ref() {
    if (get != nullptr) {
      g_object_unref(get);
    }
  }
  Ref(Ref&& other) noexcept : get(other.get) { other.get = nullptr; }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      if (get != nullptr) {
        g_object_unref(get);
      }
      // The old object has been released by now; emptying the source leaves one owner, so the
      // reference is dropped once.
      get = other.get;
      other.get = nullptr;
    }
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  AtspiAccessible* get;
};

// A read that failed counts as nothing; the error is only dropped.
struct Error {
  ~Error() { g_clear_error(&get); }
  // GLib wants this null when a call starts, so calls made in a loop use a fresh Error per pass.
  // That also keeps one failed child from ending the whole loop.
  GError* get = nullptr;
};

bool sessionBusReachable() {
  // Only looks for signs of a bus, an address in the environment or the socket in the runtime
  // directory; nothing is contacted yet.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
    return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Selects the overload of exists() that reports trouble through the code instead of throwing; a
  // failed check counts as no bus.
  std::error_code error;
  return runtime != nullptr &&
         std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

bool onWaylandOnly() {
  const char* session = std::getenv("XDG_SESSION_TYPE");
  // An unset session type does not count as Wayland, so a bare X server still gets its chance.
  return session != nullptr && std::strcmp(session, "wayland") == 0;
}

AccessibleRole roleOf(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_SCROLL_PANE:
      return AccessibleRole::scrollArea;
    case ATSPI_ROLE_SCROLL_BAR:
      return AccessibleRole::scrollBar;
    case ATSPI_ROLE_DOCUMENT_WEB:
      return AccessibleRole::webArea;
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
      return AccessibleRole::window;
    case ATSPI_ROLE_APPLICATION:
      return AccessibleRole::application;
    case ATSPI_ROLE_INVALID:
    case ATSPI_ROLE_UNKNOWN:
      return AccessibleRole::unknown;
    default:
      return AccessibleRole::other;
  }
}

std::optional<pid_t> windowPid(Display* display, Window window) {
  // True asks for the atom only if it already exists. If no client has ever created it, no window
  // can carry the property, and the lookup ends here.
  Atom property = XInternAtom(display, "_NET_WM_PID", True);
  if (property == 0) {
    return std::nullopt;
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  // Asks for one 32-bit item from offset 0.
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && count == 1) {
      // Xlib hands out format 32 items as C longs, which take 8 bytes on 64-bit Linux, so the data
      // must be read as unsigned long and then narrowed.
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    XFree(data);
  }
  return pid;
}

class AtspiElement final : public AccessibleElement {
 public:
  explicit AtspiElement(Ref object) : object_(std::move(object)) {}

  AccessibleRole role() override {
    Error error;
    AtspiRole role = atspi_accessible_get_role(object_.get, &error.get);
    // A failed read gives none, which stays distinct from unknown, the answer for an element that
    // replied with an invalid or unknown role.
    return error.get != nullptr ? AccessibleRole::none : roleOf(role);
  }
  bool hasVerticalScrollBar() override { return hasBar(ATSPI_STATE_VERTICAL); }
  bool hasHorizontalScrollBar() override { return hasBar(ATSPI_STATE_HORIZONTAL); }

  std::vector<std::string> actionNames() override {
    std::vector<std::string> names;
    AtspiAction* action = atspi_accessible_get_action_iface(object_.get);
    // Elements without the action interface have no actions, which is an empty list and not a
    // failure.
    if (action == nullptr) {
      return names;
    }
    Error error;
    gint count = atspi_action_get_n_actions(action, &error.get);
    // A failed count skips the loop; a name that cannot be read is left out while the others are
    // still collected.
    for (gint i = 0; error.get == nullptr && i < count; ++i) {
      Error nameError;
      gchar* name = atspi_action_get_action_name(action, i, &nameError.get);
      if (name != nullptr) {
        names.emplace_back(name);
        g_free(name);
      }
    }
    g_object_unref(action);
    return names;
  }

  std::unique_ptr<AccessibleElement> parent() override {
    Error error;
    Ref up(atspi_accessible_get_parent(object_.get, &error.get));
    // Both a failed read and a missing parent end the chain for the caller.
    if (error.get != nullptr || up.get == nullptr) {
      return nullptr;
    }
    return std::make_unique<AtspiElement>(std::move(up));
  }

  std::optional<pid_t> processId() override {
    Error error;
    guint pid = atspi_accessible_get_process_id(object_.get, &error.get);
    // Zero is not the id of an application's process, so it counts as not known.
    if (error.get != nullptr || pid == 0) {
      return std::nullopt;
    }
    return static_cast<pid_t>(pid);
  }

 private:
  // A scroll pane's bar is a visible scroll-bar child of that orientation.
  bool hasBar(AtspiStateType orientation) {
    Error error;
    gint count = atspi_accessible_get_child_count(object_.get, &error.get);
    // Looks at direct children only, and at no more than the first 64. Each child costs calls to
    // the other application.
    for (gint i = 0; error.get == nullptr && i < count && i < maxDescent; ++i) {
      Error childError;
      Ref child(atspi_accessible_get_child_at_index(object_.get, i, &childError.get));
      if (child.get == nullptr) {
        continue;
      }
      Error roleError;
      if (atspi_accessible_get_role(child.get, &roleError.get) != ATSPI_ROLE_SCROLL_BAR) {
        continue;
      }
      AtspiStateSet* states = atspi_accessible_get_state_set(child.get);
      // Orientation and visibility are both states of the bar itself, so a bar that exists but is
      // hidden does not count and the search goes on.
      bool present = states != nullptr && atspi_state_set_contains(states, orientation) &&
                     atspi_state_set_contains(states, ATSPI_STATE_VISIBLE);
      if (states != nullptr) {
        g_object_unref(states);
      }
      if (present) {
        return true;
      }
    }
    return false;
  }

  Ref object_;
};

}  // namespace

AtspiAccessibility::AtspiAccessibility(std::string displayName)
    : displayName_(std::move(displayName)) {}

AtspiAccessibility::~AtspiAccessibility() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

bool AtspiAccessibility::connect() {
  // One attempt per object: after a failure later calls return false at once and do not try again.
  if (connection_ != Connection::untried) {
    return connection_ == Connection::connected;
  }
  // Set before the checks so that each early return below leaves the failed state behind.
  connection_ = Connection::failed;
  if (onWaylandOnly() || !sessionBusReachable()) {
    return false;
  }
  display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
  if (display_ == nullptr) {
    return false;
  }
  // atspi_init answers 0 when it connected and 1 when it already had.
  if (atspi_init() > 1) {
    return false;
  }
  // The -1 turns off the extra grace period for applications that are just starting, so the short
  // timeout holds for them too.
  atspi_set_timeout(messageTimeoutMs, -1);
  connection_ = Connection::connected;
  return true;
}

bool AtspiAccessibility::isTrusted() {
  if (!connect()) {
    return false;
  }
  Ref desktop(atspi_get_desktop(0));
  if (desktop.get == nullptr) {
    return false;
  }
  Error error;
  // The count itself is not needed; asking for it shows whether the accessibility registry
  // answers.
  atspi_accessible_get_child_count(desktop.get, &error.get);
  return error.get == nullptr;
}

std::optional<std::vector<WindowRect>> AtspiAccessibility::ownWindows() {
  if (!connect()) {
    return std::nullopt;
  }
  Window root = DefaultRootWindow(display_);
  Window rootReturn = 0;
  Window parentReturn = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, root, &rootReturn, &parentReturn, &children, &count)) {
    return std::nullopt;
  }
  std::vector<WindowRect> own;
  pid_t self = ::getpid();
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // Windows that are not viewable cover nothing on the screen, so they are left out.
    if (!XGetWindowAttributes(display_, children[i], &attributes) ||
        attributes.map_state != IsViewable) {
      continue;
    }
    // A window manager's frame carries no pid; its client one level down does.
    std::optional<pid_t> pid = windowPid(display_, children[i]);
    if (!pid) {
      Window r = 0;
      Window p = 0;
      Window* inner = nullptr;
      unsigned innerCount = 0;
      if (XQueryTree(display_, children[i], &r, &p, &inner, &innerCount)) {
        for (unsigned j = 0; j < innerCount && !pid; ++j) {
          pid = windowPid(display_, inner[j]);
        }
        if (inner != nullptr) {
          XFree(inner);
        }
      }
    }
    // An empty optional never equals a pid, so windows whose owner is unknown are not taken for
    // our own.
    if (pid == self) {
      // These are children of the root, so their position relative to the parent is already the
      // screen position. For a framed window the rectangle is that of the frame.
      own.push_back({double(attributes.x), double(attributes.y), double(attributes.width),
                     double(attributes.height)});
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return own;
}

// Walks from the root towards the innermost window under the point and returns the first pid found
// on the way, so a frame without one is passed through to its client. Needs an open display, hence
// a successful connect() beforehand.
std::optional<pid_t> AtspiAccessibility::processAt(int x, int y) {
  Window window = DefaultRootWindow(display_);
  for (int depth = 0; depth < maxDescent; ++depth) {
    Window child = 0;
    int localX = 0;
    int localY = 0;
    if (!XTranslateCoordinates(display_, DefaultRootWindow(display_), window, x, y, &localX,
                               &localY, &child) ||
        child == 0) {
      // No child at the point means the walk has reached the innermost window, and none below the
      // root carried a pid.
      return std::nullopt;
    }
    if (auto pid = windowPid(display_, child)) {
      return pid;
    }
    window = child;
  }
  return std::nullopt;
}

std::unique_ptr<AccessibleElement> AtspiAccessibility::elementAt(float fx, float fy) {
  // Only points a screen can have: anything else would not convert to an int.
  constexpr float limit = 1e6f;
  // Written as a negated "less than" because comparisons with NaN are false: NaN fails the test
  // and is turned away along with infinities and huge values.
  if (!connect() || !(std::fabs(fx) < limit) || !(std::fabs(fy) < limit)) {
    return nullptr;
  }
  // The cast cuts towards zero, so 10.9 becomes 10.
  int x = static_cast<int>(fx);
  int y = static_cast<int>(fy);
  std::optional<pid_t> pid = processAt(x, y);
  if (!pid) {
    return nullptr;
  }
  Ref desktop(atspi_get_desktop(0));
  if (desktop.get == nullptr) {
    return nullptr;
  }
  Error error;
  gint applications = atspi_accessible_get_child_count(desktop.get, &error.get);
  for (gint i = 0; error.get == nullptr && i < applications; ++i) {
    Error appError;
    Ref application(atspi_accessible_get_child_at_index(desktop.get, i, &appError.get));
    if (application.get == nullptr) {
      continue;
    }
    Error pidError;
    // The process id ties the X window to its AT-SPI application; the two systems share no other
    // key here.
    if (static_cast<pid_t>(atspi_accessible_get_process_id(application.get, &pidError.get)) !=
        *pid) {
      continue;
    }
    // That application's frame at the point, then the deepest element inside it.
    Error framesError;
    gint frames = atspi_accessible_get_child_count(application.get, &framesError.get);
    for (gint f = 0; framesError.get == nullptr && f < frames; ++f) {
      Error frameError;
      Ref frame(atspi_accessible_get_child_at_index(application.get, f, &frameError.get));
      if (frame.get == nullptr) {
        continue;
      }
      AtspiComponent* component = atspi_accessible_get_component_iface(frame.get);
      if (component == nullptr) {
        continue;
      }
      Error containsError;
      bool inside =
          atspi_component_contains(component, x, y, ATSPI_COORD_TYPE_SCREEN, &containsError.get);
      g_object_unref(component);
      if (!inside) {
        continue;
      }
      // Moves the reference out, so `frame` drops nothing at the end of the pass and the element
      // stays alive during the descent.
      Ref current(std::move(frame));
      for (int depth = 0; depth < maxDescent; ++depth) {
        AtspiComponent* here = atspi_accessible_get_component_iface(current.get);
        if (here == nullptr) {
          break;
        }
        Error atError;
        Ref deeper(atspi_component_get_accessible_at_point(here, x, y, ATSPI_COORD_TYPE_SCREEN,
                                                           &atError.get));
        g_object_unref(here);
        // One query may stop at a container, so it is repeated from each result until there is
        // nothing deeper or the element returns itself. If the first query finds nothing, the
        // frame is the answer.
        if (deeper.get == nullptr || deeper.get == current.get) {
          break;
        }
        current = std::move(deeper);
      }
      return std::make_unique<AtspiElement>(std::move(current));
    }
    // The process was found but none of its frames holds the point; applications further down the
    // list are not tried.
    return nullptr;
  }
  return nullptr;
}

}  // namespace oskavel
