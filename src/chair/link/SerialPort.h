#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chair/link/ChairLink.h"

namespace oskavel {

// The chair's USB serial device: raw 8-bit at 115200 baud, waited on with epoll.
class SerialPort final : public ChairLink {
 public:
  // Opens `path` read-write, non-blocking and without becoming its controlling
  // terminal, and switches it to raw mode; nothing when either fails. A read also
  // returns (empty) as soon as `wakeFd` polls readable, so that a stop is prompt.
  static std::unique_ptr<SerialPort> open(const std::string& path, int wakeFd = -1);
  ~SerialPort() override;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  std::string path() const override { return path_; }
  bool isWireless() const override { return false; }
  // At most 1024 bytes. A hang-up, an error or the end of the file ends the link.
  std::optional<std::vector<uint8_t>> read(int32_t timeoutMs) override;
  bool readInto(int32_t timeoutMs, std::vector<uint8_t>& into) override;
  // Writes everything, waiting for room up to about 100 ms in all; what does not
  // fit by then is dropped, and nothing is reported.
  void write(const std::vector<uint8_t>& bytes) override;

  int fd() const { return fd_; }

  // The serial paths to try, in order: only the value of VARNEL_PORT when it is
  // set (even to an empty text); otherwise the chair boards in /dev.
  static std::vector<std::string> candidates();
  // The same rule on a given override and device folder: the names that begin
  // with "ttyACM", in plain text order, with the folder in front.
  static std::vector<std::string> candidates(const std::optional<std::string>& override,
                                             const std::filesystem::path& deviceFolder);
  // Where new candidates show up, for watching: the folder of VARNEL_PORT's path
  // when it is set (nothing for a bare name), otherwise /dev.
  static std::filesystem::path candidateFolder();
  static std::filesystem::path candidateFolder(const std::optional<std::string>& override,
                                               const std::filesystem::path& deviceFolder);

  static constexpr size_t maxRead = 1024;

 private:
  SerialPort(std::string path, int fd, int readiness);
  // One non-blocking read of what is there into `into`; false when the link is gone.
  bool readAvailable(std::vector<uint8_t>& into);

  std::string path_;
  int fd_ = -1;
  int readiness_ = -1;  // the epoll set of the port and the wake
  // The last read filled the buffer: more may be waiting, with no edge to say so.
  bool mayHoldMore_ = false;
};

}  // namespace oskavel
