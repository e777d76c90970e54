#include "drawing/template_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/text_util.h"
#include "common/utf8_path.h"
#include "drawing/template_writers.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void CannotWrite(const fs::path& path, const std::string& reason) {
  throw ETemplateFile(ETemplateFile::TKind::CannotWrite,
                      "cannot write '" + Utf8OfPath(path) + "': " + reason);
}

// The C library's fopen takes the ANSI code page on Windows; _wfopen any name.
std::FILE* OpenForWriting(const fs::path& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

// A name beside path that no other writer picks at the same moment.
fs::path TemporaryBeside(const fs::path& path) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path temp = path;
  temp += ".tmp-" + std::to_string(now) + "-" + std::to_string(counter++);
  return temp;
}

}  // namespace

TTemplateFormat TemplateFormatOf(std::string_view path) {
  const std::string extension = Utf8OfPath(PathFromUtf8(path).extension());
  if (EqualsIgnoringAsciiCase(extension, ".pdf")) return TTemplateFormat::Pdf;
  if (EqualsIgnoringAsciiCase(extension, ".svg")) return TTemplateFormat::Svg;
  if (EqualsIgnoringAsciiCase(extension, ".dxf")) return TTemplateFormat::Dxf;
  throw ETemplateFile(ETemplateFile::TKind::UnknownFormat,
                      "'" + std::string(path) + "': not a template file name (.pdf, .svg or .dxf)");
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) CannotWrite(path, "not a regular file");
  const fs::path temp = TemporaryBeside(path);
  std::FILE* file = OpenForWriting(temp);
  if (file == nullptr) CannotWrite(path, std::strerror(errno));
  std::string reason;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
    reason = std::strerror(errno);
  }
  if (std::fclose(file) != 0 && reason.empty()) reason = std::strerror(errno);
  if (reason.empty()) {
    fs::rename(temp, path, ec);
    if (ec) reason = ec.message();
  }
  if (!reason.empty()) {
    fs::remove(temp, ec);
    CannotWrite(path, reason);
  }
}

void WriteTemplateFile(const fs::path& path, const TTemplateDrawing& drawing, const TPaper& paper,
                       TOrientation orientation, const TPdfRenderer& pdf) {
  switch (TemplateFormatOf(Utf8OfPath(path))) {
    case TTemplateFormat::Svg:
      WriteFileAtomically(path, TemplateSvg(drawing));
      return;
    case TTemplateFormat::Dxf:
      WriteFileAtomically(path, TemplateDxf(drawing));
      return;
    case TTemplateFormat::Pdf:
      if (!pdf) {
        throw ETemplateFile(ETemplateFile::TKind::NoPdf,
                            "'" + Utf8OfPath(path) +
                                "': this build writes no PDF (built without Qt Gui); "
                                "use .svg or .dxf");
      }
      WriteFileAtomically(path, pdf(drawing, PlanPages(drawing, paper, orientation)));
      return;
  }
}
