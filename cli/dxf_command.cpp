/*
 * Implements the `dxf` command, which lists a DXF drawing's chains, and the DXF reading that
 * `sheet --dxf` uses. ParseDxfArgs splits the arguments, then RunDxfCommand checks units, format,
 * fit tolerance and chain number before it opens the file. OpenDrawing, Choose and Profile turn
 * the DXF library's exceptions into EDxfCommand, each with an exit status. The text and JSON
 * listings both catch a failure to choose or profile the chain and show it inside the listing,
 * except usage errors, which still end the run. ReadDxfInput runs the same steps but lets every
 * error through, and returns the profile with rows and JSON members that describe where it came
 * from.
 */
#include "cli/dxf_command.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "calc/field_number.h"
#include "cli/json_text.h"
#include "cli/long_options.h"
#include "cli/text_table.h"
#include "common/regular_file.h"
#include "dxf/dxf_import.h"
#include "profile/profile_text.h"
#include "sheet/sheet_text.h"

namespace {

using TRow = std::vector<std::string>;

// Written to err after each argument error's message, not on --help.
constexpr std::string_view kDxfUsage =
    "usage: bentcalc-cli dxf FILE [--layer NAME] [--chain N] [--fit-tolerance MM] "
    "[--allow-corners] [--units mm|in] [--format text|json]\n";

// Printed on out by --help after a "用法 / usage:" line, and returned by DxfHelp for use elsewhere.
constexpr std::string_view kDxfHelp =
    "  bentcalc-cli dxf 文件 [选项] / FILE [options]\n"
    "\n"
    "读取客户的 ASCII DXF 图纸（R12 至 2018），列出模型空间中的曲线链：首尾相接\n"
    "（0.01 mm 以内）的同图层 LINE、ARC、多段线、SPLINE、ELLIPSE 及块中的这些图元；\n"
    "并给出 sheet --dxf 将取的链及其截面。\n"
    "Reads a customer's ASCII DXF drawing (R12 to 2018) and lists the chains of\n"
    "its model space: LINEs, ARCs, polylines, SPLINEs and ELLIPSEs on one layer\n"
    "whose ends meet within 0.01 mm, in blocks too; then the chain sheet --dxf\n"
    "takes and its profile.\n"
    "\n"
    "  --layer NAME      只看此图层的链（不分大小写）/ only the chains on this layer\n"
    "  --chain N         取列表中第 N 条链，默认取最长的开链 / take chain N of the\n"
    "                    list (default: the longest open chain)\n"
    "  --fit-tolerance MM\n"
    "                    样条与椭圆以相切圆弧拟合的最大偏差，默认 0.1 mm / the largest\n"
    "                    distance of the tangent arcs fitted to splines and ellipses\n"
    "                    (default 0.1 mm, at least 0.01 mm)\n"
    "  --allow-corners   尖角（切线相差超过 0.5°）按相切读并报告，不拒绝 / read corners\n"
    "                    (tangents more than 0.5° apart) as tangent joints and report\n"
    "                    them instead of refusing the chain\n"
    "  --units mm|in     输出长度单位，默认 mm / the unit of the lengths written\n"
    "  --format text|json\n"
    "                    输出格式，默认 text / output format (default text)\n"
    "\n"
    "图纸单位按 $INSUNITS，未注明时按毫米。二进制 DXF 与 DWG 请另存为 ASCII DXF。\n"
    "The drawing's units are its $INSUNITS, millimetres when it states none. Save a\n"
    "binary DXF or a DWG as ASCII DXF first.\n"
    "退出码 / exit status: 5 所取的链不能成为玻璃（闭合、整圆、尖角）/ the chain\n"
    "gives no pane (closed, a whole circle, a corner); 64 图层或链号不存在 / no such\n"
    "layer or chain; 65 不是 ASCII DXF / not an ASCII DXF; 66 无法打开文件 / the\n"
    "file cannot be opened.\n";

// The chains a listing shows, longest first; the rest are counted.
constexpr std::size_t kMaxListedChains = 1000;

// Three decimals through the field-number pattern; used for lengths in output units and for corner
// angles.
std::string Fixed3(double value) {
  return FormatFieldNumber(value, "0.000");
}

// Converts from millimetres to the output unit first, narrowing long double to double, then
// formats with three decimals.
std::string Length(long double mm, TUnits units) {
  return Fixed3(FromMm(static_cast<double>(mm), units));
}

std::string PointText(TExtPoint p, TUnits units) {
  return "(" + Length(p.x, units) + ", " + Length(p.y, units) + ")";
}

// Unlike Length, leaves the number of decimals to JsonNumber.
std::string JsonLength(long double mm, TUnits units) {
  return JsonNumber(FromMm(static_cast<double>(mm), units));
}

std::string JsonPoint(TExtPoint p, TUnits units) {
  return "{\"x\": " + JsonLength(p.x, units) + ", \"y\": " + JsonLength(p.y, units) + "}";
}

// Puts a file name or option value between single quotes in messages; no characters inside are
// escaped.
std::string Quoted(const std::string& file) {
  return "'" + file + "'";
}

// A file that cannot be opened becomes CannotOpen with the reason OpenRegularFile gives, where an
// empty reason means success. A drawing ReadDxf rejects becomes MalformedInput, with the quoted
// name in front of the library's message.
TDxfDrawing OpenDrawing(const std::string& file) {
  // The name is UTF-8 on every platform (on Windows not the ANSI code page).
  const std::filesystem::path path(std::u8string(file.begin(), file.end()));
  std::ifstream stream;
  if (const std::string why = OpenRegularFile(path, stream); !why.empty()) {
    throw EDxfCommand(TExitStatus::CannotOpen, "cannot open " + Quoted(file) + ": " + why);
  }
  try {
    return ReadDxf(stream);
  } catch (const EDxfFile& e) {
    throw EDxfCommand(TExitStatus::MalformedInput, Quoted(file) + " " + e.Message());
  }
}

// No --chain gives nullopt, so the chooser uses its default. Otherwise the whole text must be an
// unsigned decimal above zero: "2" gives 2, while "0", "", "2x", "-1", "+1" and a number too large
// for size_t are usage errors.
std::optional<std::size_t> ChainNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::size_t number = 0;
  const auto [ptr, ec] = std::from_chars(text->data(), text->data() + text->size(), number);
  if (text->empty() || ec != std::errc{} || ptr != text->data() + text->size() || number == 0) {
    throw EDxfCommand(TExitStatus::UsageError,
                      "option '--chain': " + Quoted(*text) + " is not a chain number such as 1");
  }
  return number;
}

// No --fit-tolerance gives the library default. A value is read in the output unit and converted
// to millimetres through MmPerUnit. Text that does not parse becomes 0, so it fails the
// least-tolerance check with the same message as a value that is too small.
long double FitTolerance(const std::optional<std::string>& text, TUnits units) {
  if (!text) return kDefaultDxfFitTolerance;
  double value = 0;
  try {
    value = ParseFieldNumber(*text);
  } catch (const Exception&) {
    value = 0;
  }
  const long double mm = value * MmPerUnit(units);
  // Written as !(mm >= …) so that a NaN fails too; isfinite rejects infinities before the
  // conversion matters.
  if (text->empty() || !std::isfinite(value) || !(mm >= kLeastFitTolerance)) {
    throw EDxfCommand(TExitStatus::UsageError, "option '--fit-tolerance': " + Quoted(*text) +
                                                   " is not a tolerance of at least 0.01 mm");
  }
  return mm;
}

// texts.file must be set, because it is dereferenced for the message. A missing layer or chain
// (EDxfChoice) becomes a usage error, and a chain that gives no pane (EDxfCurve) becomes NoPane.
TChosenChain Choose(const TDxfDrawing& drawing, const TDxfTexts& texts) {
  try {
    return ChooseChain(drawing, {texts.layer, ChainNumber(texts.chain)});
  } catch (const EDxfChoice& e) {
    throw EDxfCommand(TExitStatus::UsageError, Quoted(*texts.file) + ": " + e.Message());
  } catch (const EDxfCurve& e) {
    throw EDxfCommand(TExitStatus::NoPane, Quoted(*texts.file) + ": " + e.Message());
  }
}

// EDxfCorner is caught ahead of EDxfCurve, so a corner's message carries the --allow-corners hint.
// Every other curve failure keeps the library's message.
TDxfProfile Profile(const TDxfDrawing& drawing, const TChosenChain& chosen, const TDxfTexts& texts,
                    long double tolerance) {
  try {
    return ChainProfile(drawing, chosen, {tolerance, texts.allowCorners});
  } catch (const EDxfCorner& e) {
    throw EDxfCommand(TExitStatus::NoPane, Quoted(*texts.file) + ": " + e.Message() +
                                               " (--allow-corners reads them as tangent joints)");
  } catch (const EDxfCurve& e) {
    throw EDxfCommand(TExitStatus::NoPane, Quoted(*texts.file) + ": " + e.Message());
  }
}

// Drawings without $INSUNITS are read as millimetres, and the text says so; otherwise it shows the
// unit's name with its code.
std::string UnitsText(const TDxfUnits& units) {
  if (!units.stated) return "mm（未注明，按毫米读 / not stated: read as millimetres）";
  return units.name + " ($INSUNITS " + std::to_string(units.code) + ")";
}

// The JSON tag for how the chain was chosen; a value outside the enum gives an empty string.
std::string_view ChosenByName(TDxfChosenBy by) {
  switch (by) {
    case TDxfChosenBy::Longest:
      return "longest";
    case TDxfChosenBy::Layer:
      return "layer";
    case TDxfChosenBy::Number:
      return "number";
  }
  return "";
}

// chosen.number is the chain's number as shown to the user, while chosen.index addresses
// drawing.chains, which is where the layer is taken from.
std::string ChosenText(const TDxfDrawing& drawing, const TChosenChain& chosen) {
  const std::string number = std::to_string(chosen.number);
  std::string text = "链 " + number + " / chain " + number + "，图层 / layer " +
                     drawing.chains[chosen.index].layer + "：";
  switch (chosen.by) {
    case TDxfChosenBy::Longest:
      return text + "最长的开链 / the longest open chain";
    case TDxfChosenBy::Layer:
      return text + "此图层最长的开链 / the longest open chain on the layer";
    case TDxfChosenBy::Number:
      return text + "按 --chain 所选 / chosen by --chain";
  }
  return text;
}

// Only a piece made of exactly one arc element has a radius. Lines and multi-element pieces such
// as polylines show "-" in text and null in JSON.
std::optional<long double> PieceRadius(const TPiece& piece) {
  if (piece.elements.size() != 1) return std::nullopt;
  if (const auto* arc = std::get_if<TArcElement>(&piece.elements.front())) return arc->radius;
  return std::nullopt;
}

// Returns the piece's ends in the chain's direction: a piece used reversed has its start and end
// swapped.
std::array<TExtPoint, 2> PieceEnds(const TPiece& piece, bool reversed) {
  TExtPoint a = ElementStart(piece.elements.front()), b = ElementEnd(piece.elements.back());
  if (reversed) std::swap(a, b);
  return {a, b};
}

// One JSON object per profile segment: lines carry their length, arcs their radius and angle in
// degrees.
std::string SegmentsJson(const TProfile& profile, TUnits units) {
  std::string json = "[";
  for (std::size_t i = 0; i < profile.segments.size(); ++i) {
    const TSegment& s = profile.segments[i];
    json += i == 0 ? "" : ", ";
    json += s.kind == TSegmentKind::Line
                ? "{\"kind\": \"line\", \"length\": " + JsonLength(s.length, units) + "}"
                : "{\"kind\": \"arc\", \"radius\": " + JsonLength(s.radius, units) +
                      ", \"degrees\": " + JsonNumber(static_cast<double>(SegmentDegrees(s))) + "}";
  }
  return json + "]";
}

// The joints of three or more ends, the first few by their points: "3 端 /
// ends (0.000, 0.000), 4 端 / ends (10.000, 0.000)"; none when there are none.
std::string JointsText(const TDxfDrawing& drawing, TUnits units) {
  // At most five joints are spelled out, then the remainder is counted: with 7 joints the text
  // ends "… +2".
  constexpr std::size_t kShownJoints = 5;
  std::string text;
  for (std::size_t k = 0; k < std::min(drawing.joints.size(), kShownJoints); ++k) {
    const TDxfJoint& joint = drawing.joints[k];
    text += (k == 0 ? "" : ", ") + std::to_string(joint.ends) + " 端 / ends " +
            PointText(joint.point, units);
  }
  if (drawing.joints.size() > kShownJoints) {
    text += " … +" + std::to_string(drawing.joints.size() - kShownJoints);
  }
  return text + "（链不穿过 / no chain runs through them）";
}

// Members follow std::map order, so labels come out sorted. A length above one (past the "{")
// marks every member after the first.
std::string SkippedJson(const std::map<std::string, std::size_t>& skipped) {
  std::string json = "{";
  for (const auto& [label, count] : skipped) {
    json += (json.size() > 1 ? ", " : "") + JsonString(label) + ": " + std::to_string(count);
  }
  return json + "}";
}

std::string UnitsJson(const TDxfUnits& units) {
  return "{\"name\": " + JsonString(units.name) +
         ", \"stated\": " + (units.stated ? "true" : "false") +
         ", \"insunits\": " + std::to_string(units.code) + "}";
}

// Counts the fitted arcs and compares the largest deviation with the tolerance, both converted to
// the output unit.
std::string FitText(const TDxfProfile& p, TUnits units) {
  return std::to_string(p.fittedArcs) + " 段圆弧 / arcs, 最大偏差 / largest deviation " +
         Length(p.maxDeviation, units) + " ≤ " + Length(p.tolerance, units) + " " +
         std::string(UnitsName(units));
}

// The end the profile is read from. For a curve bending both ways it adds which arc sets the arch
// direction.
std::string ReadFromText(const TDxfProfile& p, TUnits units) {
  std::string text = PointText(p.start.point, units);
  if (p.bendsBothWays) {
    text +=
        "；正反弯，自此端第一段圆弧按拱向 / bends both ways: the first arc from this end "
        "bends like the arch";
  }
  return text;
}

// Called only when there are corners; the "read as tangent" note is appended even to an empty
// text.
std::string CornersText(const TDxfProfile& p, TUnits units) {
  std::string text;
  for (const TDxfCorner& c : p.corners) {
    text += (text.empty() ? "" : "; ") + Fixed3(static_cast<double>(c.degrees)) + "° " +
            PointText(c.point, units);
  }
  return text + "（按相切读 / read as tangent）";
}

std::string CornersJson(const TDxfProfile& p, TUnits units) {
  std::string json = "[";
  for (std::size_t i = 0; i < p.corners.size(); ++i) {
    const TDxfCorner& c = p.corners[i];
    json += (i == 0 ? "" : ", ") + std::string("{\"x\": ") + JsonLength(c.point.x, units) +
            ", \"y\": " + JsonLength(c.point.y, units) +
            ", \"degrees\": " + JsonNumber(static_cast<double>(c.degrees)) + "}";
  }
  return json + "]";
}

// null when no spline or ellipse was fitted, so JSON readers can tell "no fit" from a fit with
// zero deviation.
std::string FitJson(const TDxfProfile& p, TUnits units) {
  if (!p.fitted) return "null";
  return "{\"arcs\": " + std::to_string(p.fittedArcs) +
         ", \"tolerance\": " + JsonLength(p.tolerance, units) +
         ", \"max_deviation\": " + JsonLength(p.maxDeviation, units) + "}";
}

// The command's arguments: FILE anywhere, the options' values after them.
struct TDxfArgs {
  // File, layer, chain, fit tolerance and allow-corners, kept as text so ReadDxfInput can share
  // them with sheet --dxf.
  TDxfTexts texts;
  std::optional<std::string> units;
  std::optional<std::string> format;
  bool help = false;
};

// The first pass takes the first argument without a leading '-' as FILE; a second such argument is
// an error. An exact "--layer", "--chain", "--fit-tolerance", "--units" or "--format" without '='
// also takes the next argument along, so "--layer -A" keeps "-A" as the value. For {"a.dxf",
// "--chain", "2"}, file is "a.dxf" and rest is {"--chain", "2"}. Switches and values are then
// resolved by ParseLongOptions.
TDxfArgs ParseDxfArgs(const std::vector<std::string>& args) {
  TDxfArgs parsed;
  const TNamedSlot options[] = {
      {"layer", &parsed.texts.layer},
      {"chain", &parsed.texts.chain},
      {"fit-tolerance", &parsed.texts.fitTolerance},
      {"units", &parsed.units},
      {"format", &parsed.format},
  };
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.starts_with("-")) {
      rest.push_back(arg);
      const bool takesValue =
          arg.find('=') == std::string::npos &&
          std::any_of(std::begin(options), std::end(options),
                      [&](const TNamedSlot& o) { return arg == "--" + std::string(o.first); });
      // A value option given last goes to ParseLongOptions on its own, and that function decides
      // what happens to it.
      if (takesValue && i + 1 < args.size()) rest.push_back(args[++i]);
    } else if (!parsed.texts.file) {
      parsed.texts.file = arg;
    } else {
      throw EUsageError{"unexpected argument '" + arg + "'"};
    }
  }
  const TSwitch switches[] = {{"--help", &parsed.help},
                              {"-h", &parsed.help},
                              {"--allow-corners", &parsed.texts.allowCorners}};
  ParseLongOptions(rest, switches, [&](std::string_view name) -> std::optional<std::string>* {
    for (const auto& [option, slot] : options) {
      if (name == option) return slot;
    }
    return nullptr;
  });
  // --help may come without FILE; any other run needs one.
  if (!parsed.help && !parsed.texts.file) throw EUsageError{"the drawing's FILE is missing"};
  return parsed;
}

// Builds, in order: a table about the drawing, up to kMaxListedChains chains, what sheet --dxf
// would take and its profile, then that chain's pieces. If no chain can be chosen for a reason
// other than usage, the listing ends with one line saying why.
std::string ListingText(const TDxfDrawing& drawing, const TDxfTexts& texts, TUnits units,
                        long double tolerance) {
  std::vector<TRow> about = {
      {"图纸 / drawing", *texts.file},
      {"图纸单位 / drawing units", UnitsText(drawing.units)},
      {"跳过 / skipped", SkippedSummary(drawing.skipped)},
  };
  if (!drawing.joints.empty())
    about.push_back({"三端以上交点 / joints", JointsText(drawing, units)});
  std::string text = Table(about) + "\n";
  const std::vector<std::size_t> listed = ListedChains(drawing, texts.layer);
  const std::string unit(UnitsName(units));
  std::vector<TRow> rows = {{"链 / chain", "图层 / layer", "两端 / ends", "段 / pieces",
                             "长度 / length " + unit, "起点 / start", "终点 / end"}};
  const std::size_t shown = std::min(listed.size(), kMaxListedChains);
  for (std::size_t k = 0; k < shown; ++k) {
    const TDxfChain& c = drawing.chains[listed[k]];
    rows.push_back({std::to_string(k + 1), c.layer, c.closed ? "闭合 closed" : "开 open",
                    std::to_string(c.pieces.size()) + ": " + ChainKinds(drawing, c),
                    Length(c.length, units), PointText(c.start, units), PointText(c.end, units)});
  }
  if (listed.empty()) {
    text +=
        "链 / chains: - (模型空间中没有线、弧、多段线、样条或椭圆 / no lines, arcs, "
        "polylines, splines or ellipses in model space)\n";
  } else {
    text += Table(rows);
    if (shown < listed.size()) {
      const std::string more = std::to_string(listed.size() - shown);
      text += "… 另有 " + more + " 条链未列出（--layer 只列一个图层的链）/ " + more +
              " more chains not listed (--layer lists one layer's)\n";
    }
    text += "\n";
  }
  TChosenChain chosen;
  try {
    chosen = Choose(drawing, texts);
  } catch (const EDxfCommand& e) {
    // A missing layer or chain number is rethrown, so the command fails with the usage status
    // instead of printing a listing.
    if (e.Status() == TExitStatus::UsageError) throw;
    return text + "sheet --dxf: -（" + e.Message() + "）\n";
  }
  const TDxfChain& chain = drawing.chains[chosen.index];
  std::vector<TRow> head = {{"sheet --dxf 所取 / takes", ChosenText(drawing, chosen)}};
  // A profile failure still lists the chosen chain and its pieces; the failure appears only in the
  // profile row.
  try {
    const TDxfProfile p = Profile(drawing, chosen, texts, tolerance);
    head.push_back({"截面 / profile", ProfileText(p.profile, MmPerUnit(units))});
    if (p.fitted) head.push_back({"拟合 / fit", FitText(p, units)});
    head.push_back({"起读端 / read from", ReadFromText(p, units)});
    if (!p.corners.empty()) head.push_back({"尖角 / corners", CornersText(p, units)});
  } catch (const EDxfCommand& e) {
    head.push_back({"截面 / profile", "-（" + e.Message() + "）"});
  }
  text += Table(head) + "\n";
  std::vector<TRow> pieces = {{"段 / piece", "种类 / kind", "行 / line", "长度 / length " + unit,
                               "半径 / radius", "起点 / start", "终点 / end"}};
  // Pieces appear in chain order; each entry indexes drawing.pieces and records whether the piece
  // runs reversed.
  for (std::size_t k = 0; k < chain.pieces.size(); ++k) {
    const TPiece& piece = drawing.pieces[chain.pieces[k].piece];
    const std::optional<long double> radius = PieceRadius(piece);
    const std::array<TExtPoint, 2> ends = PieceEnds(piece, chain.pieces[k].reversed);
    pieces.push_back({std::to_string(k + 1), piece.kind, std::to_string(piece.line),
                      Length(piece.length, units), radius ? Length(*radius, units) : "-",
                      PointText(ends[0], units), PointText(ends[1], units)});
  }
  return text + Table(pieces);
}

// Mirrors ListingText, but lists every joint with its layer and every listed chain with its
// pieces. The number of chains left out goes in more_chains, and "takes" holds either the chosen
// chain's profile or an error object.
std::string ListingJson(const TDxfDrawing& drawing, const TDxfTexts& texts, TUnits units,
                        long double tolerance) {
  std::string json = "{\"file\": " + JsonString(*texts.file) +
                     ", \"units\": " + JsonString(UnitsName(units)) +
                     ", \"drawing_units\": " + UnitsJson(drawing.units) +
                     ", \"skipped\": " + SkippedJson(drawing.skipped) + ", \"joints\": [";
  for (std::size_t k = 0; k < drawing.joints.size(); ++k) {
    const TDxfJoint& joint = drawing.joints[k];
    json += (k == 0 ? "" : ", ") + std::string("{\"layer\": ") + JsonString(joint.layer) +
            ", \"ends\": " + std::to_string(joint.ends) +
            ", \"point\": " + JsonPoint(joint.point, units) + "}";
  }
  json += "], \"chains\": [";
  const std::vector<std::size_t> listed = ListedChains(drawing, texts.layer);
  const std::size_t shown = std::min(listed.size(), kMaxListedChains);
  for (std::size_t k = 0; k < shown; ++k) {
    const TDxfChain& c = drawing.chains[listed[k]];
    json += (k == 0 ? "" : ", ") + std::string("{\"number\": ") + std::to_string(k + 1) +
            ", \"layer\": " + JsonString(c.layer) +
            ", \"closed\": " + (c.closed ? "true" : "false") +
            ", \"length\": " + JsonLength(c.length, units) +
            ", \"start\": " + JsonPoint(c.start, units) + ", \"end\": " + JsonPoint(c.end, units) +
            ", \"pieces\": [";
    for (std::size_t j = 0; j < c.pieces.size(); ++j) {
      const TPiece& piece = drawing.pieces[c.pieces[j].piece];
      const std::optional<long double> radius = PieceRadius(piece);
      const std::array<TExtPoint, 2> ends = PieceEnds(piece, c.pieces[j].reversed);
      json += (j == 0 ? "" : ", ") + std::string("{\"kind\": ") + JsonString(piece.kind) +
              ", \"line\": " + std::to_string(piece.line) +
              ", \"length\": " + JsonLength(piece.length, units) +
              ", \"radius\": " + (radius ? JsonLength(*radius, units) : "null") +
              ", \"start\": " + JsonPoint(ends[0], units) +
              ", \"end\": " + JsonPoint(ends[1], units) + "}";
    }
    json += "]}";
  }
  // Never underflows, since shown is at most listed.size().
  json += "], \"more_chains\": " + std::to_string(listed.size() - shown) + ", \"takes\": ";
  // Choose and Profile share one handler, so a failure in either step gives {"error": …} instead
  // of the takes object.
  try {
    const TChosenChain chosen = Choose(drawing, texts);
    const TDxfProfile p = Profile(drawing, chosen, texts, tolerance);
    json += "{\"chain\": " + std::to_string(chosen.number) +
            ", \"chosen_by\": " + JsonString(ChosenByName(chosen.by)) +
            ", \"profile\": " + JsonString(ProfileText(p.profile, MmPerUnit(units))) +
            ", \"segments\": " + SegmentsJson(p.profile, units) +
            ", \"fit\": " + FitJson(p, units) +
            ", \"read_from\": " + JsonPoint(p.start.point, units) +
            ", \"bends_both_ways\": " + (p.bendsBothWays ? "true" : "false") +
            ", \"corners\": " + CornersJson(p, units) + "}";
  } catch (const EDxfCommand& e) {
    if (e.Status() == TExitStatus::UsageError) throw;
    json += "{\"error\": " + JsonString(e.Message()) + "}";
  }
  return json + "}\n";
}

}  // namespace

// Order matters: tolerance and chain number are checked before the file is opened, so an option
// error wins over a missing file. Every EDxfCommand goes to the caller, which decides the exit
// status.
TDxfSheetInput ReadDxfInput(const TDxfTexts& texts, TUnits units) {
  const long double tolerance = FitTolerance(texts.fitTolerance, units);
  // The result is discarded; the call only rejects a bad --chain before the drawing is read.
  ChainNumber(texts.chain);
  const TDxfDrawing drawing = OpenDrawing(*texts.file);
  const TChosenChain chosen = Choose(drawing, texts);
  const TDxfProfile p = Profile(drawing, chosen, texts, tolerance);
  TDxfSheetInput input;
  input.profile = p.profile;
  const std::string unit(UnitsName(units));
  std::vector<TRow>& rows = input.source.rows;
  rows.push_back({"图纸 / drawing", *texts.file});
  rows.push_back({"图纸单位 / drawing units", UnitsText(drawing.units)});
  rows.push_back({"所取曲线 / chain",
                  ChosenText(drawing, chosen) + "，" + std::to_string(p.pieces) + " 段 / pieces"});
  rows.push_back({"图中长度 / drawn length", Length(p.drawnLength, units) + " " + unit});
  if (p.fitted) rows.push_back({"拟合 / fit", FitText(p, units)});
  rows.push_back({"起读端 / read from", ReadFromText(p, units)});
  if (!p.corners.empty()) rows.push_back({"尖角 / corners", CornersText(p, units)});
  rows.push_back({"跳过 / skipped", SkippedSummary(p.skipped)});
  // Starts with ", " so the caller can append it directly after other members of its JSON object.
  input.source.jsonMembers =
      ", \"dxf\": {\"file\": " + JsonString(*texts.file) +
      ", \"drawing_units\": " + UnitsJson(drawing.units) +
      ", \"chain\": {\"number\": " + std::to_string(chosen.number) +
      ", \"layer\": " + JsonString(p.layer) +
      ", \"chosen_by\": " + JsonString(ChosenByName(chosen.by)) +
      ", \"pieces\": " + std::to_string(p.pieces) + "}" +
      ", \"source_length\": " + JsonLength(p.drawnLength, units) +
      ", \"fit\": " + FitJson(p, units) + ", \"read_from\": " + JsonPoint(p.start.point, units) +
      ", \"bends_both_ways\": " + (p.bendsBothWays ? "true" : "false") +
      ", \"corners\": " + CornersJson(p, units) + ", \"skipped\": " + SkippedJson(p.skipped) + "}";
  return input;
}

std::string_view DxfHelp() {
  return kDxfHelp;
}

// Argument errors print the message and the usage text, then return the usage status. Anything
// found while reading or listing the drawing prints one line and returns the exception's own
// status. CheckOutput decides the result after a successful write.
int RunDxfCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TDxfArgs parsed;
  TUnits units = TUnits::Mm;
  bool json = false;
  try {
    parsed = ParseDxfArgs(args);
    if (parsed.help) {
      out << "用法 / usage:\n" << kDxfHelp;
      return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
    }
    // If ParseUnits throws, units is still Mm when Reason formats the message.
    if (parsed.units) units = ParseUnits(*parsed.units);
    if (parsed.format && *parsed.format != "text" && *parsed.format != "json") {
      throw EUsageError{"option '--format': '" + *parsed.format + "' is not text or json"};
    }
    json = parsed.format && *parsed.format == "json";
  } catch (const EUsageError& e) {
    err << "bentcalc-cli: " << e.Message() << '\n' << kDxfUsage;
    return ExitCode(TExitStatus::UsageError);
  } catch (const ESheetInput& e) {
    err << "bentcalc-cli: option '--units': "
        << e.Reason(units, [](TSheetInput) { return std::string("'--units'"); }) << '\n';
    return ExitCode(TExitStatus::UsageError);
  }
  try {
    const long double tolerance = FitTolerance(parsed.texts.fitTolerance, units);
    // Checked before opening, so a bad --chain is reported even for a file that cannot be opened.
    ChainNumber(parsed.texts.chain);
    const TDxfDrawing drawing = OpenDrawing(*parsed.texts.file);
    std::string listing;
    try {
      listing = json ? ListingJson(drawing, parsed.texts, units, tolerance)
                     : ListingText(drawing, parsed.texts, units, tolerance);
    } catch (const EDxfChoice& e) {
      throw EDxfCommand(TExitStatus::UsageError, Quoted(*parsed.texts.file) + ": " + e.Message());
    }
    // The whole listing is built before anything is written, so a run that fails leaves out empty.
    out << listing;
    return CheckOutput(out, err, ExitCode(TExitStatus::Ok));
  } catch (const EDxfCommand& e) {
    err << "bentcalc-cli: " << e.Message() << '\n';
    return ExitCode(e.Status());
  }
}
