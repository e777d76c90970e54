#include "drawing/pdf/sheet_paper_paint.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "calc/errors.h"
#include "drawing/pdf/template_paint.h"

namespace {

constexpr double kPageWidth = 210, kPageHeight = 297, kMargin = 15;
constexpr double kRow = 4.8;            // a table row's height
constexpr double kCell = 3.2;           // the cells' text
constexpr double kHeading = 2.9;        // the column headings' text
constexpr double kColumnGap = 4;        // between a column's widest cell and the next
constexpr double kFooterTop = 22;       // the footer's rule, from the page's foot
constexpr double kTableGap = 5;         // between one table and the title of the next
const double kBottom = kFooterTop + 3;  // no row below this

// The pages as they are filled, y from the page's top down.
class TPaperPages {
 public:
  TPaperPages() { pages_.emplace_back(); }

  // Room for height below y, else a new page (y then at its top).
  bool Need(double height) {
    if (y_ + height <= kPageHeight - kBottom) return false;
    pages_.emplace_back();
    y_ = kMargin + 4;
    return true;
  }
  void Text(double x, double down, double height, std::string text, THAlign align = THAlign::Left) {
    Page().texts.push_back(
        {TLayer::Text, {x, kPageHeight - down}, std::move(text), height, align, 0});
  }
  void Rule(double x0, double x1, double down, TLayer layer = TLayer::Frame) {
    Page().lines.push_back({layer, {x0, kPageHeight - down}, {x1, kPageHeight - down}});
  }
  void Band(double x0, double x1, double top, double height) {
    Page().rects.push_back(
        {TLayer::Frame, {x0, kPageHeight - top - height, x1, kPageHeight - top}, true, 0.9});
  }
  TDisplayList& Page() { return pages_.back(); }
  std::vector<TDisplayList>& Pages() { return pages_; }
  double y_ = kMargin;

 private:
  std::vector<TDisplayList> pages_;
};

// The columns' left edges from the widest cell of each (headings included),
// squeezed in proportion when they would not fit the page's width.
std::vector<double> Columns(const TPaperTable& t, double* textScale) {
  std::vector<double> widths(t.headings.size(), 0);
  for (std::size_t c = 0; c < t.headings.size(); ++c) {
    widths[c] = TemplateTextWidth(t.headings[c], kHeading);
    for (const auto& row : t.rows) {
      if (c < row.size()) widths[c] = std::max(widths[c], TemplateTextWidth(row[c], kCell));
    }
  }
  double total = 0;
  for (double& w : widths) total += (w += kColumnGap);
  const double room = kPageWidth - 2 * kMargin;
  *textScale = total > room ? room / total : 1;
  std::vector<double> lefts;
  double x = kMargin;
  for (double w : widths) {
    lefts.push_back(x);
    x += w * *textScale;
  }
  return lefts;
}

void Headings(TPaperPages& p, const TPaperTable& t, const std::vector<double>& lefts,
              double scale) {
  p.Band(kMargin, kPageWidth - kMargin, p.y_, kRow);
  for (std::size_t c = 0; c < t.headings.size(); ++c) {
    p.Text(lefts[c] + 1, p.y_ + kRow - 1.4, kHeading * scale, t.headings[c]);
  }
  p.y_ += kRow;
}

void Table(TPaperPages& p, const TPaperTable& t) {
  double scale = 1;
  const std::vector<double> lefts = Columns(t, &scale);
  // The title never stands alone at a page's foot: it keeps its headings and
  // a first row.
  p.Need(6 + 3 * kRow);
  p.Text(kMargin, p.y_ + 4, 3.6, t.title);
  p.y_ += 6;
  Headings(p, t, lefts, scale);
  for (const auto& row : t.rows) {
    if (p.Need(kRow)) {
      p.Text(kMargin, p.y_ + 4, 3.2, t.title + "（续 / continued）");
      p.y_ += 6;
      Headings(p, t, lefts, scale);
    }
    for (std::size_t c = 0; c < row.size() && c < lefts.size(); ++c) {
      p.Text(lefts[c] + 1, p.y_ + kRow - 1.3, kCell * scale, row[c]);
    }
    p.y_ += kRow;
    p.Rule(kMargin, kPageWidth - kMargin, p.y_, TLayer::Text);
  }
  p.y_ += kTableGap;
}

void Footers(std::vector<TDisplayList>& pages, const TSheetPaper& paper) {
  const std::string total = std::to_string(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    TDisplayList& page = pages[i];
    const std::string number = std::to_string(i + 1);
    page.lines.push_back(
        {TLayer::Frame, {kMargin, kFooterTop}, {kPageWidth - kMargin, kFooterTop}});
    page.texts.push_back(
        {TLayer::Text,
         {kMargin, kFooterTop - 5},
         "编号 / pane mark " + paper.mark + " · " + paper.date + " · " + paper.program,
         2.8,
         THAlign::Left,
         0});
    page.texts.push_back(
        {TLayer::Text,
         {kPageWidth - kMargin, kFooterTop - 5},
         "第 " + number + " 页 / 共 " + total + " 页 · page " + number + " of " + total,
         2.8,
         THAlign::Right,
         0});
  }
}

}  // namespace

std::vector<TDisplayList> LayOutSheetPaper(const TSheetPaper& paper) {
  TPaperPages p;
  p.Text(kMargin, kMargin + 9, 7, "弯玻璃加工单");
  p.Text(kMargin, kMargin + 15, 4, "Bent pane sheet: cutting and checking figures");
  p.y_ = kMargin + 22;
  // The head in two columns of label and value, a rule under each row.
  double labelWidth = 0;
  for (const TTitleRow& row : paper.head) {
    labelWidth = std::max(labelWidth, TemplateTextWidth(row.label, 3));
  }
  for (const TTitleRow& row : paper.head) {
    p.Need(kRow);
    p.Text(kMargin, p.y_ + kRow - 1.3, 3, row.label);
    const double room = kPageWidth - kMargin - (kMargin + labelWidth + kColumnGap);
    const double width = TemplateTextWidth(row.value, 3.6);
    p.Text(kMargin + labelWidth + kColumnGap, p.y_ + kRow - 1.3,
           width > room ? 3.6 * room / width : 3.6, row.value);
    p.y_ += kRow;
    p.Rule(kMargin, kPageWidth - kMargin, p.y_, TLayer::Text);
  }
  p.y_ += kTableGap + 2;
  for (const TPaperTable& t : paper.tables) Table(p, t);
  for (const std::string& note : paper.notes) {
    p.Need(kRow);
    p.Text(kMargin, p.y_ + 4, 3.2, note);
    p.y_ += kRow;
  }
  // The signatures under the last table, where the last page has room (a
  // page of its own for them would be paper wasted).
  if (p.y_ + 16 <= kPageHeight - kBottom) {
    p.y_ += 10;
    p.Text(kMargin, p.y_, 3, "下料 / cut by");
    p.Rule(kMargin + 25, kMargin + 80, p.y_ + 0.5);
    p.Text(kMargin + 95, p.y_, 3, "检验 / checked by");
    p.Rule(kMargin + 125, kPageWidth - kMargin, p.y_ + 0.5);
  }
  std::vector<TDisplayList> pages = std::move(p.Pages());
  Footers(pages, paper);
  return pages;
}

bool PaintSheetPaperPages(QPagedPaintDevice& device, const TSheetPaper& paper) {
  const std::vector<TDisplayList> pages = LayOutSheetPaper(paper);
  QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
  layout.setMode(QPageLayout::FullPageMode);
  device.setPageLayout(layout);
  QPainter painter;
  if (!painter.begin(&device)) return false;
  const TPaintMapping mapping = PageMapping(device, kPageHeight);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0 && !device.newPage()) return false;
    Paint(painter, pages[i], mapping);
  }
  return painter.end();
}

std::string SheetPaperPdf(const TSheetPaper& paper) {
  EnsureGuiApplication();
  std::vector<std::string> texts;
  for (const TDisplayList& page : LayOutSheetPaper(paper)) {
    for (const TTextItem& t : page.texts) texts.push_back(t.text);
  }
  CheckTemplateFont(texts);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setCreator("bentcalc");
    writer.setTitle("pane sheet");
    if (!PaintSheetPaperPages(writer, paper)) throw Exception("Qt could not paint the PDF");
  }
  const QByteArray& bytes = buffer.data();
  return PdfPrintingAtActualSize(
      std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
