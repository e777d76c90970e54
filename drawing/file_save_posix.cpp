// Saving a file as a careful editor does, on POSIX: through a temporary file
// beside the target, renamed over it once complete and synced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>

#include "drawing/template_file.h"
#include "drawing/template_file_detail.h"

namespace {

[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
  throw ETemplateFile(ETemplateFile::TKind::CannotWrite, "cannot write '" + path + "': " + reason);
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names once its symbolic links are followed (a link to no
// file names the file it would create).
std::string Resolved(const std::string& path) {
  std::string file = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(file.c_str(), target.data(), target.size());
    if (n < 0) CannotWrite(path, std::strerror(errno));
    target.resize(static_cast<std::size_t>(n));
    file = target.starts_with('/') ? target : Folder(file) + "/" + target;
  }
  CannotWrite(path, std::strerror(ELOOP));
}

// The temporary file while it exists, for the signal handlers to remove;
// saves are one at a time.
std::mutex saving;
char pendingTemporary[4096];
std::atomic<bool> pending{false};

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kEndingSignals)];
struct sigaction previousFileSize;

void RemoveTemporaryAndEnd(int signal) {
  if (pending.exchange(false)) unlink(pendingTemporary);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == signal) sigaction(signal, &previous[i], nullptr);
  }
  raise(signal);
}

// While the temporary exists: an ending signal removes it first, and a file
// size limit fails the write (EFBIG) instead of ending the program.
class TSignalGuard {
 public:
  explicit TSignalGuard(const std::string& temporary) {
    const std::size_t n = std::min(temporary.size(), sizeof pendingTemporary - 1);
    std::memcpy(pendingTemporary, temporary.data(), n);
    pendingTemporary[n] = '\0';
    pending = true;
    struct sigaction remove {};
    remove.sa_handler = RemoveTemporaryAndEnd;
    sigemptyset(&remove.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &previous[i]);
      // An ignored signal ends nothing, and stays ignored.
      if (previous[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &remove, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previousFileSize);
  }
  ~TSignalGuard() {
    pending = false;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &previous[i], nullptr);
    }
    sigaction(SIGXFSZ, &previousFileSize, nullptr);
  }
  TSignalGuard(const TSignalGuard&) = delete;
  TSignalGuard& operator=(const TSignalGuard&) = delete;
};

// A short name of its own in the folder, so that a target name at the
// file-name limit still has a temporary: ".bentcalc-" and 8 letters.
int CreateTemporary(const std::string& folder, std::string& temporary) {
  static std::atomic<unsigned> counter{0};
  const auto now =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long seed = now ^ (static_cast<unsigned long long>(getpid()) << 20) ^
                              (static_cast<unsigned long long>(counter++) * 0x9E3779B97F4A7C15ull);
    std::string name = ".bentcalc-";
    for (int i = 0; i < 8; ++i, seed /= 26) name += static_cast<char>('a' + seed % 26);
    temporary = folder + "/" + name;
    // 0666 less the umask: what a new file gets from any program.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

namespace template_detail {

void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::function<void()>& beforeRename) {
  const std::string file = Resolved(path);
  struct stat old {};
  const bool exists = stat(file.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) CannotWrite(path, "not a regular file");
  // What a plain write could not touch is not replaced either.
  if (exists && faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
    CannotWrite(path, errno == EACCES ? "the file is write-protected (no permission to write it)"
                                      : std::strerror(errno));
  }

  const std::lock_guard<std::mutex> lock(saving);
  std::string temporary;
  const int fd = CreateTemporary(Folder(file), temporary);
  if (fd < 0) {
    if (exists && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      CannotWrite(path, std::string("the file may be written but its folder may not (") +
                            std::strerror(errno) +
                            "): the save writes a new file beside the old one");
    }
    CannotWrite(path, std::strerror(errno));
  }
  std::string reason;
  {
    const TSignalGuard guard(temporary);
    if (exists) {
      // The old file's permissions, and its owner and group where this
      // process may give them (root; or a group the user is in).
      if (fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
      if (fchmod(fd, old.st_mode & 07777) != 0) reason = std::strerror(errno);
    }
    if (reason.empty() && !WriteAll(fd, bytes)) reason = std::strerror(errno);
    if (reason.empty() && fsync(fd) != 0) reason = std::strerror(errno);
    if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
    if (reason.empty() && beforeRename) beforeRename();
    if (reason.empty() && rename(temporary.c_str(), file.c_str()) != 0) {
      reason = std::strerror(errno);
    }
    if (!reason.empty()) unlink(temporary.c_str());
  }
  if (!reason.empty()) CannotWrite(path, reason);
}

}  // namespace template_detail

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  template_detail::WriteFileAtomically(path, bytes, {});
}
