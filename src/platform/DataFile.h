#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace oskavel {

// Whole-file reads and writes for the data files. A write never leaves a moment
// with a half-written file or wider permissions than asked for.
struct DataFile {
  // Far above any history this program writes (400 days of sessions take 20 MB).
  static constexpr size_t maxReadBytes = size_t{256} << 20;

  // The file's bytes; none when it does not exist. Throws std::system_error when it
  // exists but cannot be read, is not a regular file (a device, a FIFO, a folder) or
  // holds more than `limit` bytes. Never blocks on a special file.
  static std::optional<std::string> read(const std::filesystem::path& path,
                                         size_t limit = maxReadBytes);

  // Writes `bytes` to a temporary file in the same folder, created with `mode` from
  // the start, flushes it to disk and renames it over `path`. Creates missing
  // folders (mode 0700). Throws std::system_error on any failure, leaving the old
  // file as it was.
  static void writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                              mode_t mode = 0600);

  // Puts an empty file under `path` in place of whatever was there, as writeAtomically
  // does, but returns without waiting for the disk: every reader sees it at once, and
  // it lasts a power cut once `flush` has run on it. For a file whose presence is all
  // it says (a marker). Throws std::system_error on any failure.
  static void placeMarker(const std::filesystem::path& path, mode_t mode = 0600);

  // Waits until the file (when it is still there) and its name in its folder are on
  // the disk. Failures are ignored: the disk then gets them in its own time.
  static void flush(const std::filesystem::path& path);

  // Writes `bytes` over the file itself (made with `mode` when missing) and flushes
  // it: half the disk flushes of writeAtomically, but a write cut short leaves only a
  // first part of the bytes. Only for a file whose reader can tell such a part from a
  // whole (a journal kept in two files written in turn). Refuses anything but a
  // regular file (never follows a link, never blocks on a FIFO). Throws
  // std::system_error on any failure.
  static void writeInPlace(const std::filesystem::path& path, std::string_view bytes,
                           mode_t mode = 0600);

  // Moves a file that could not be decoded out of the way before anything is written
  // over it: "<name>.unreadable-<UTC time>" beside it, same mode. Returns the new path,
  // or none when there was no file or it could not be moved.
  static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path);

  // Before a file that could not be read is written over: moves it aside when it is
  // there. Returns where it went (none when there was no file). Throws
  // std::system_error when it is there and cannot be moved, so nothing replaces it.
  static std::optional<std::filesystem::path> setAside(const std::filesystem::path& path);

  // Creates the folder and any missing folders above it with mode 0700 (an existing
  // folder keeps its mode). Throws std::system_error on failure.
  static void createDirectories(const std::filesystem::path& folder);

  // Made ready at start-up, while no other copy of the program can be saving: an
  // existing folder is narrowed to 0700, and the temporary files that saves cut short
  // left behind are removed (regular files of writeAtomically's naming only). Returns
  // how many were removed; a folder that does not exist is left alone.
  static int tidyFolder(const std::filesystem::path& folder);
};

}  // namespace oskavel
