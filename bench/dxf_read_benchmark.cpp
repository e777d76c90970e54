// The DXF reader against its floor, a plain C loop that reads every group of
// the same file with strtol and strtod, on three drawings it writes: one
// spline of 50,000 control points, 100,000 lines and arcs, 300,000 lines.
// Each work and its floor run in turn as child processes, so that each has
// its own time and peak memory; the figure is the median of the pairs'
// ratios. The command line's listing and sheet of the spline are timed too.
//
//   dxf_read_benchmark [--pairs N] [--folder DIR] [--cli PATH]
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dxf/dxf_import.h"

namespace {

// ---- The drawings ----

// Values as a CAD program writes them: up to 15 significant digits.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

void Group(std::string& out, int code, const std::string& value) {
  out += std::to_string(code);
  out += '\n';
  out += value;
  out += '\n';
}

std::size_t handle_ = 0x100;
std::string self_;  // this program, run again for each work

void EntityStart(std::string& out, const char* kind, const char* subclass) {
  char h[24];
  std::snprintf(h, sizeof h, "%zX", handle_++);
  Group(out, 0, kind);
  Group(out, 5, h);
  Group(out, 330, "1F");
  Group(out, 100, "AcDbEntity");
  Group(out, 8, "CURVE");
  Group(out, 100, subclass);
}

std::string Header() {
  std::string out;
  Group(out, 0, "SECTION");
  Group(out, 2, "HEADER");
  Group(out, 9, "$ACADVER");
  Group(out, 1, "AC1024");
  Group(out, 9, "$INSUNITS");
  Group(out, 70, "4");
  Group(out, 0, "ENDSEC");
  Group(out, 0, "SECTION");
  Group(out, 2, "ENTITIES");
  return out;
}

std::string Footer() {
  std::string out;
  Group(out, 0, "ENDSEC");
  Group(out, 0, "EOF");
  return out;
}

void Line(std::string& out, double x0, double y0, double x1, double y1) {
  EntityStart(out, "LINE", "AcDbLine");
  Group(out, 10, Number(x0));
  Group(out, 20, Number(y0));
  Group(out, 30, "0.0");
  Group(out, 11, Number(x1));
  Group(out, 21, Number(y1));
  Group(out, 31, "0.0");
}

void Arc(std::string& out, double x, double y, double r, double from, double to) {
  EntityStart(out, "ARC", "AcDbCircle");
  Group(out, 10, Number(x));
  Group(out, 20, Number(y));
  Group(out, 30, "0.0");
  Group(out, 40, Number(r));
  Group(out, 100, "AcDbArc");
  Group(out, 50, Number(from));
  Group(out, 51, Number(to));
}

// A cubic spline of uniform knots whose control points lie on a shallow
// arch of span 3000 and rise 600: a smooth curve a few arcs fit.
std::string SplineDrawing(std::size_t points) {
  std::string out = Header();
  EntityStart(out, "SPLINE", "AcDbSpline");
  Group(out, 70, "8");
  Group(out, 71, "3");
  Group(out, 72, std::to_string(points + 4));
  Group(out, 73, std::to_string(points));
  Group(out, 74, "0");
  const std::size_t spans = points - 3;
  for (int k = 0; k < 4; ++k) Group(out, 40, "0.0");
  for (std::size_t k = 1; k < spans; ++k) {
    Group(out, 40, Number(static_cast<double>(k) / static_cast<double>(spans)));
  }
  for (int k = 0; k < 4; ++k) Group(out, 40, "1.0");
  for (std::size_t k = 0; k < points; ++k) {
    const double f = static_cast<double>(k) / static_cast<double>(points - 1);
    Group(out, 10, Number(3000 * f + 0.123456789));
    Group(out, 20, Number(600 * std::sin(3.14159265358979323846 * f) + 0.987654321));
    Group(out, 30, "0.0");
  }
  return out + Footer();
}

// Chains of ten pieces, a line and a quarter arc in turn, each chain on a row
// of its own.
std::string LinesAndArcsDrawing(std::size_t entities) {
  std::string out = Header();
  for (std::size_t k = 0; k < entities; k += 2) {
    const double row = static_cast<double>(k / 10) * 37.5 + 0.3141592653;
    const double x = static_cast<double>(k % 10) * 21.7 + 1.6180339887;
    Line(out, x, row, x + 10.85, row);
    if (k + 1 < entities) Arc(out, x + 10.85, row + 10.85, 10.85, 270, 360);
  }
  return out + Footer();
}

// Lines end to end in chains of 100.
std::string LinesDrawing(std::size_t lines) {
  std::string out = Header();
  for (std::size_t k = 0; k < lines; ++k) {
    const double row = static_cast<double>(k / 100) * 12.5 + 0.75;
    const double x = static_cast<double>(k % 100) * 3.25 + 0.5;
    Line(out, x, row, x + 3.25, row);
  }
  return out + Footer();
}

// ---- The works, each in a child ----

// The floor: every group's code by strtol and its value by strtod.
int Floor(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 66;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  char* bytes = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + 1));
  if (std::fread(bytes, 1, static_cast<std::size_t>(size), f) != static_cast<std::size_t>(size)) {
    return 74;
  }
  std::fclose(f);
  bytes[size] = '\0';
  double sum = 0;
  long codes = 0;
  char* p = bytes;
  char* end = bytes + size;
  while (p < end) {
    char* next = nullptr;
    codes += std::strtol(p, &next, 10);
    p = std::strchr(next, '\n');
    if (!p) break;
    ++p;
    sum += std::strtod(p, &next);
    p = std::strchr(next, '\n');
    if (!p) break;
    ++p;
  }
  std::printf("%ld %g\n", codes, sum);
  std::free(bytes);
  return 0;
}

int Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const TDxfDrawing drawing = ReadDxf(in);
  std::printf("%zu chains\n", drawing.chains.size());
  return 0;
}

struct TRun {
  double seconds = 0;
  double megabytes = 0;  // peak resident
};

// Runs the work in a child, its output to /dev/null.
TRun Child(const std::function<int()>& work) {
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::_Exit(work());
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto stop = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a run failed (status %d)\n", status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(stop - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024};
}

std::function<int()> Program(std::vector<std::string> args) {
  return [args] {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    return 127;
  };
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The work against the floor in pairs: medians of their times, memories and
// ratios.
void Compare(const char* name, const std::function<int()>& work, const std::string& file, int pairs,
             double fileMb) {
  std::vector<double> times, floors, ratios, memory, floorMemory;
  const std::function<int()> floor = Program({self_, "--floor", file});
  for (int k = 0; k < pairs; ++k) {
    const TRun f = Child(floor);
    const TRun w = Child(work);
    times.push_back(w.seconds);
    floors.push_back(f.seconds);
    ratios.push_back(w.seconds / f.seconds);
    memory.push_back(w.megabytes);
    floorMemory.push_back(f.megabytes);
  }
  std::printf(
      "%-34s %8.3f s  floor %7.3f s  %6.2fx the floor   %7.1f MB (floor %5.1f MB, %4.2fx the "
      "file)\n",
      name, Median(times), Median(floors), Median(ratios), Median(memory), Median(floorMemory),
      Median(memory) / fileMb);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  self_ = std::filesystem::canonical("/proc/self/exe").string();
  // A child's work: the program started again, so that its memory is its own.
  if (argc == 3 && std::string(argv[1]) == "--floor") return Floor(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--read") return Read(argv[2]);
  int pairs = 5;
  std::string folder = "/tmp/dxf_read_benchmark";
  std::string cli = BENTCALC_CLI;
  for (int k = 1; k + 1 < argc; k += 2) {
    const std::string option = argv[k];
    if (option == "--pairs") pairs = std::max(1, std::atoi(argv[k + 1]));
    if (option == "--folder") folder = argv[k + 1];
    if (option == "--cli") cli = argv[k + 1];
  }
  std::filesystem::create_directories(folder);
  struct TDrawing {
    const char* name;
    std::string file;
    std::function<std::string()> bytes;
  };
  const std::vector<TDrawing> drawings = {
      {"one SPLINE of 50,000 points", folder + "/spline_50000.dxf",
       [] { return SplineDrawing(50'000); }},
      {"100,000 lines and arcs", folder + "/lines_arcs_100000.dxf",
       [] { return LinesAndArcsDrawing(100'000); }},
      {"300,000 lines", folder + "/lines_300000.dxf", [] { return LinesDrawing(300'000); }},
  };
  // Written by a child, so that this program stays small: a child's peak
  // memory counts what it shared of this one's before it started the work.
  for (const TDrawing& d : drawings) {
    Child([&] {
      std::ofstream(d.file, std::ios::binary) << d.bytes();
      return 0;
    });
    std::printf("%s: %s, %.1f MB\n", d.name, d.file.c_str(),
                static_cast<double>(std::filesystem::file_size(d.file)) / 1e6);
  }
  std::printf("\n%d pairs each, medians\n", pairs);
  for (const TDrawing& d : drawings) {
    const double mb = static_cast<double>(std::filesystem::file_size(d.file)) / (1 << 20);
    Compare((std::string("read: ") + d.name).c_str(), Program({self_, "--read", d.file}), d.file,
            pairs, mb);
  }
  const std::string& spline = drawings[0].file;
  const double mb = static_cast<double>(std::filesystem::file_size(spline)) / (1 << 20);
  if (!std::filesystem::exists(cli)) {
    std::printf("(no %s: the command line's figures left out)\n", cli.c_str());
    return 0;
  }
  Compare("bentcalc-cli dxf (the spline)", Program({cli, "dxf", spline}), spline, pairs, mb);
  Compare("bentcalc-cli sheet --dxf (the spline)",
          Program({cli, "sheet", "--dxf", spline, "--glass", "6"}), spline, pairs, mb);
  return 0;
}
