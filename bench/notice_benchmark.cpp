// The notice line with hostile notices: laying out and painting the label for
// 1 MiB bodies, and the cookie work of a response that floods the store.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <memory>
#include <string>

#include "app/notice_label.h"
#include "notice/cookie_store.h"
#include "notice/http_response_reader.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Appends whole pieces until the body reaches at least the byte count, then cuts it to that size.
// With "word " and 1 MiB, the last piece is cut to 1 byte.
std::string Repeated(std::string_view piece, std::size_t bytes) {
  std::string body;
  while (body.size() < bytes) body += piece;
  return body.substr(0, bytes);
}

QApplication& Application() {
  // Created once, on the first call. The offscreen platform is set before construction, and argc
  // and argv are static because QApplication keeps references to them.
  static std::unique_ptr<QApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "notice_benchmark";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}

// Label11's settings: fixed 433 x 17, rich text, word wrap.
void PaintLabel(benchmark::State& state, const std::string& body) {
  Application();
  QLabel label;
  label.setTextFormat(Qt::RichText);
  label.setTextInteractionFlags(Qt::NoTextInteraction);
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label.setWordWrap(true);
  label.setFixedSize(433, 17);
  for (auto _ : state) {
    // Clears the label first, so each pass sets the text on an empty label.
    label.clear();
    label.setText(NoticeLabelText(body));
    // grab renders the label into a pixmap, which makes the timed work include both layout and
    // painting.
    QPixmap picture = label.grab();
    benchmark::DoNotOptimize(picture);
  }
}

BENCHMARK_CAPTURE(PaintLabel, short_notice, std::string("New price list & more"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintLabel, mebibyte_of_line_feeds, std::string(kMiB, '\n'))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintLabel, mebibyte_of_ampersand_a, Repeated("&a", kMiB))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintLabel, mebibyte_of_words, Repeated("word ", kMiB))
    ->Unit(benchmark::kMillisecond);
// A repeated two-byte piece filling 1 MiB.
BENCHMARK_CAPTURE(PaintLabel, mebibyte_of_chinese, Repeated("\xd6\xd0", kMiB))
    ->Unit(benchmark::kMillisecond);

// A status line, then count Set-Cookie lines named prefix plus index, each with a value of
// valueBytes 'v's, then a two-byte body. Prefix "c", count 2 and size 1 give c0=v and c1=v.
std::string CookieHead(const std::string& prefix, int count, std::size_t valueBytes) {
  std::string head = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < count; ++i) {
    head +=
        "Set-Cookie: " + prefix + std::to_string(i) + "=" + std::string(valueBytes, 'v') + "\r\n";
  }
  return head + "Content-Length: 2\r\n\r\nok";
}

// One instant, truncated to whole seconds, shared by every Store and CookieLine call.
const auto kNow = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

// One response's cookie work: reading its head and storing what it sets.
void FloodResponse(benchmark::State& state, int count, std::size_t valueBytes) {
  const std::string head = CookieHead("c", count, valueBytes);
  for (auto _ : state) {
    // A fresh reader and store on each pass, so every pass floods an empty store.
    notice::THttpResponseReader reader;
    reader.Feed(head);
    notice::TCookieStore store("www.quarmo.com", "/remote/brvq.html");
    for (const std::string& value : reader.SetCookies()) store.Store(value, kNow);
    benchmark::DoNotOptimize(store.Size());
  }
  state.counters["cookies"] = static_cast<double>(count);
}

BENCHMARK_CAPTURE(FloodResponse, forty_thousand_cookies, 40000, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FloodResponse, four_thousand_cookies_of_180_bytes, 4000, 180)
    ->Unit(benchmark::kMillisecond);

// The Cookie line of a later request, from a store that a flood has filled.
void LineAfterFlood(benchmark::State& state) {
  notice::TCookieStore store("www.quarmo.com", "/remote/brvq.html");
  // Five rounds of 4000 distinct names, g0_0 to g4_3999, with 180-byte values, stored before
  // timing. The line_bytes counter shows what the line holds afterwards.
  for (int r = 0; r < 5; ++r) {
    for (int i = 0; i < 4000; ++i) {
      store.Store("g" + std::to_string(r) + "_" + std::to_string(i) + "=" + std::string(180, 'v'),
                  kNow);
    }
  }
  std::size_t size = 0;
  for (auto _ : state) {
    // Only the building of the Cookie line is timed.
    size = store.CookieLine(kNow).size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["line_bytes"] = static_cast<double>(size);
}
BENCHMARK(LineAfterFlood)->Unit(benchmark::kMicrosecond);

}  // namespace
