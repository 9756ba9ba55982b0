#include "chair/link/SerialPort.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace oskavel {

namespace {

constexpr int writeBudgetMs = 100;

}  // namespace

SerialPort::SerialPort(std::string path, int fd, int readiness)
    : path_(std::move(path)), fd_(fd), readiness_(readiness) {}

SerialPort::~SerialPort() {
  ::close(readiness_);
  ::close(fd_);
}

std::unique_ptr<SerialPort> SerialPort::open(const std::string& path, int wakeFd) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return nullptr;
  }
  termios attributes{};
  if (::tcgetattr(fd, &attributes) != 0) {
    ::close(fd);
    return nullptr;
  }
  ::cfmakeraw(&attributes);
  ::cfsetispeed(&attributes, B115200);
  ::cfsetospeed(&attributes, B115200);
  attributes.c_cflag |= CLOCAL | CREAD;
  if (::tcsetattr(fd, TCSANOW, &attributes) != 0) {
    ::close(fd);
    return nullptr;
  }
  // The port's input is edge-triggered: a wait costs no look at the terminal (and no
  // wait for its buffer's worker) until new bytes arrive. The wake stays level-
  // triggered, so once raised it ends every wait.
  int readiness = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event input{};
  input.events = EPOLLIN | EPOLLET;
  input.data.fd = fd;
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.fd = wakeFd;
  if (readiness < 0 || ::epoll_ctl(readiness, EPOLL_CTL_ADD, fd, &input) != 0 ||
      (wakeFd >= 0 && ::epoll_ctl(readiness, EPOLL_CTL_ADD, wakeFd, &wake) != 0)) {
    if (readiness >= 0) {
      ::close(readiness);
    }
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SerialPort>(new SerialPort(path, fd, readiness));
}

std::optional<std::vector<uint8_t>> SerialPort::read(int32_t timeoutMs) {
  std::vector<uint8_t> bytes;
  if (!readInto(timeoutMs, bytes)) {
    return std::nullopt;
  }
  return bytes;
}

bool SerialPort::readInto(int32_t timeoutMs, std::vector<uint8_t>& into) {
  // Bytes left behind by a read that filled the buffer bring no new edge: they are
  // read before any wait.
  if (mayHoldMore_) {
    if (!readAvailable(into)) {
      return false;
    }
    if (!into.empty()) {
      return true;
    }
  }
  into.clear();
  epoll_event events[2];
  int ready = ::epoll_wait(readiness_, events, 2, std::max(timeoutMs, 0));
  if (ready < 0) {
    return errno == EINTR;
  }
  bool input = false;
  for (int i = 0; i < ready; ++i) {
    if (events[i].data.fd != fd_) {
      continue;  // the wake
    }
    if (events[i].events & (EPOLLERR | EPOLLHUP)) {
      return false;
    }
    input = (events[i].events & EPOLLIN) != 0;
  }
  return !input || readAvailable(into);
}

bool SerialPort::readAvailable(std::vector<uint8_t>& into) {
  // Read on the stack and copied into the caller's buffer: no zeroed kilobyte, and no
  // allocation once that buffer has grown to a frame's size.
  uint8_t buffer[maxRead];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  // A read cut short by a signal may leave the bytes of the edge just taken.
  mayHoldMore_ = n == static_cast<ssize_t>(sizeof buffer) || (n < 0 && errno == EINTR);
  if (n > 0) {
    into.assign(buffer, buffer + n);
    return true;
  }
  into.clear();
  if (n == 0) {
    return false;
  }
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void SerialPort::write(const std::vector<uint8_t>& bytes) {
  // One deadline covers the whole call, however many partial writes it takes: if the first wait
  // uses 70 ms, about 30 ms remain for the later ones.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(writeBudgetMs);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return;  // The device is gone or broken; the next read ends the link.
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      return;
    }
    pollfd p{fd_, POLLOUT, 0};
    // An interrupted poll leaves revents at zero, so the loop simply tries the write again with
    // the time that is left.
    if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      return;
    }
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      return;
    }
  }
}

namespace {

constexpr const char* devices = "/dev";

std::optional<std::string> portOverride() {
  if (const char* value = std::getenv("VARNEL_PORT")) {
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> SerialPort::candidates() {
  return candidates(portOverride(), devices);
}

std::filesystem::path SerialPort::candidateFolder() {
  return candidateFolder(portOverride(), devices);
}

std::filesystem::path SerialPort::candidateFolder(const std::optional<std::string>& override,
                                                  const std::filesystem::path& deviceFolder) {
  if (override) {
    // "/dev/ttyACM0" gives "/dev"; a bare name gives an empty path, for which SerialDeviceWatch
    // sets up no watch.
    return std::filesystem::path(*override).parent_path();
  }
  return deviceFolder;
}

std::vector<std::string> SerialPort::candidates(const std::optional<std::string>& override,
                                                const std::filesystem::path& deviceFolder) {
  if (override) {
    return {*override};
  }
  // Listed with readdir: this runs on every round of the search, and building a
  // filesystem path for each of the hundred-odd names in /dev costs more than the
  // listing itself.
  DIR* folder = ::opendir(deviceFolder.c_str());
  if (folder == nullptr) {
    return {};
  }
  std::vector<std::string> names;
  while (true) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      break;
    }
    std::string_view name(entry->d_name);
    if (name.starts_with("ttyACM")) {
      names.emplace_back(name);
    }
  }
  // Taken before closedir, which may change errno itself.
  bool failed = errno != 0;
  ::closedir(folder);
  // A listing that broke off is dropped whole, so callers never get part of the folder as if it
  // were complete.
  if (failed) {
    return {};
  }
  // Text order puts "ttyACM10" before "ttyACM2".
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const auto& name : names) {
    paths.push_back((deviceFolder / name).string());
  }
  return paths;
}

}  // namespace oskavel
