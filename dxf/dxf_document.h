#pragma once

// The parts of an ASCII DXF drawing a pane's section is drawn with, as the
// file holds them: the header's $INSUNITS, the block definitions, and the
// entities of the ENTITIES section, in drawing units and their own coordinate
// systems, in double precision as the file writes them. Every other entity is
// kept by its kind alone, to be counted.

#include <atomic>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dxf/dxf_groups.h"
#include "dxf/dxf_spline.h"
#include "dxf/dxf_text.h"

// The bounds of a drawing's work: entities (each vertex of a POLYLINE one),
// the points of all polylines and splines together, and the groups of one
// entity.
inline constexpr std::size_t kMaxDxfEntities = 500'000;
inline constexpr std::size_t kMaxDxfPoints = 1'000'000;
inline constexpr std::size_t kMaxEntityGroups = 1'000'000;
// The highest spline degree a CAD program writes.
inline constexpr int kMaxSplineDegree = kMaxNurbsDegree;

struct TDxfPoint {
  double x = 0;
  double y = 0;
  double z = 0;
};

struct TDxfLine {
  TDxfPoint from, to;
};

// An ARC, its angles in degrees anticlockwise; a CIRCLE has no angles.
struct TDxfArc {
  TDxfPoint centre;
  double radius = 0;
  double startDegrees = 0;
  double endDegrees = 360;
};
struct TDxfCircle {
  TDxfPoint centre;
  double radius = 0;
};

// An LWPOLYLINE or a POLYLINE: a vertex's bulge is the tangent of a quarter
// of the included angle of the arc to the next vertex (anticlockwise > 0).
struct TDxfVertex {
  double x = 0;
  double y = 0;
  double z = 0;
  double bulge = 0;
};
struct TDxfPolyline {
  std::vector<TDxfVertex> vertices;
  bool closed = false;
  bool threeD = false;  // a 3D POLYLINE: its vertices in world coordinates, no bulges
  bool mesh = false;    // a polygon or polyface mesh, no curve
  double elevation = 0;
};

struct TDxfSpline {
  int degree = 3;
  bool closed = false;
  std::vector<double> knots;
  std::vector<double> weights;  // empty: every weight 1
  std::vector<TDxfPoint> control;
  std::vector<TDxfPoint> fit;
  std::optional<TDxfPoint> startTangent, endTangent;
};

// An ELLIPSE: the major axis's end relative to the centre, the minor axis's
// length as a ratio of the major's, the parameters from the major axis.
struct TDxfEllipse {
  TDxfPoint centre, major;
  double ratio = 1;
  double start = 0;
  double end = 0;
};

// An INSERT (or an array of it: columns by rows, the spacings along its own
// axes).
struct TDxfInsert {
  std::string block;
  TDxfPoint at;
  double xScale = 1, yScale = 1, zScale = 1;
  double degrees = 0;
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
};

using TDxfShape = std::variant<std::monostate, TDxfLine, TDxfArc, TDxfCircle, TDxfPolyline,
                               TDxfSpline, TDxfEllipse, TDxfInsert>;

struct TDxfEntity {
  std::string kind;  // as written: LINE, ARC, TEXT, ...
  std::string layer = "0";
  std::size_t line = 0;       // where it starts in the file
  TDxfPoint normal{0, 0, 1};  // its extrusion: the plane of its own coordinates
  TDxfShape shape;
};

struct TDxfBlock {
  std::string name;
  TDxfPoint base;
  bool external = false;  // an external reference: its entities are elsewhere
  std::vector<TDxfEntity> entities;
  // The entities that are no curve (TEXT, DIMENSION ...), counted by kind.
  std::map<std::string, std::size_t> others;
};

struct TDxfDocument {
  std::optional<int> insUnits;  // the header's $INSUNITS
  // The code page of the names, from the header's $ACADVER and $DWGCODEPAGE:
  // every name below is UTF-8.
  TDxfCodePage codePage = TDxfCodePage::Utf8;
  // The model space: the ENTITIES section's curves and INSERTs, the others
  // counted by kind; the entities of paper space only counted.
  std::vector<TDxfEntity> entities;
  std::map<std::string, std::size_t> others;
  std::size_t paperSpace = 0;
  std::vector<TDxfBlock> blocks;
  // The blocks by their names, in upper case (DXF names ignore case).
  std::map<std::string, std::size_t> blockIndex;
};

// Builds the document from the file's groups in order, each entity as its
// groups come: one reader per entity kind takes them (a table keyed by the
// kind), the rest are counted by kind. Throws EDxfFile: NotDxf when the first
// group is neither a SECTION nor a comment, Malformed for a value that is no
// number where one is needed or an entity that makes no sense (a spline's
// knots that do not fit its points), Bounds beyond the bounds above; Finish()
// CutShort when the groups stop before EOF.
class TDxfDocumentBuilder {
 public:
  // cancel, when given, is looked at every kCancelGroups groups: once set
  // (from another thread), Add throws EDxfCancelled.
  explicit TDxfDocumentBuilder(const std::atomic<bool>* cancel = nullptr) : cancel_(cancel) {}
  static constexpr std::size_t kCancelGroups = 4096;
  void Add(const TDxfGroupView& group);
  // The document; lines is the file's line count, for the message.
  TDxfDocument Finish(std::size_t lines);

  // One kind's reader: how it takes each group of its entity, and what it
  // does with the entity at its end (dxf_document.cpp's table).
  struct TKindReader;

 private:
  static const TKindReader* ReaderOf(std::string_view kind, bool stray = false);
  [[noreturn]] void OutsideSection(const TDxfGroupView& group) const;
  void Start(const TDxfGroupView& group);
  void End();
  void Place(TDxfEntity entity, bool paperSpace);
  void PlaceRead();
  void FlushPolyline();
  void CountPoints(std::size_t n);
  bool Common(const TDxfGroupView& g);

  // The kinds' readers: their groups, then their ends.
  void LineGroup(const TDxfGroupView& g);
  void ArcGroup(const TDxfGroupView& g);
  void LwPolylineGroup(const TDxfGroupView& g);
  void PolylineGroup(const TDxfGroupView& g);
  void VertexGroup(const TDxfGroupView& g);
  void SplineGroup(const TDxfGroupView& g);
  void EllipseGroup(const TDxfGroupView& g);
  void InsertGroup(const TDxfGroupView& g);
  void BlockGroup(const TDxfGroupView& g);
  void CommonGroup(const TDxfGroupView& g);
  void NoGroup(const TDxfGroupView&) {}
  void EndCircle();
  void EndPolyline();
  void EndVertex();
  void EndSeqEnd();
  void EndSpline();
  void EndBlockDefinition();
  void EndNothing() {}

  enum class TState { Start, SectionName, Header, Blocks, Entities, Other, Done };
  TState state_ = TState::Start;
  // The entity being read, and its kind's reader (none outside the sections
  // of entities).
  const TKindReader* reader_ = nullptr;
  TDxfEntity entity_;
  std::size_t entityGroups_ = 0;
  bool paperSpace_ = false;
  TDxfVertex vertex_;
  int vertexFlags_ = 0;
  std::string headerVariable_;
  std::string acadVer_, dwgCodePage_;
  std::optional<TDxfEntity> polyline_;  // a POLYLINE collecting its VERTEX entities
  bool polylinePaperSpace_ = false;
  std::optional<TDxfBlock> block_;  // the block being defined
  TDxfDocument document_;
  std::size_t entities_ = 0;
  std::size_t points_ = 0;
  bool sawSection_ = false;
  const std::atomic<bool>* cancel_ = nullptr;
  std::size_t groups_ = 0;
};

// Reads a whole ASCII DXF from the bytes given in pieces: TDxfGroupReader
// feeding a TDxfDocumentBuilder (cancelled as it is). Throws what they throw.
class TDxfParser {
 public:
  explicit TDxfParser(const std::atomic<bool>* cancel = nullptr);
  void Feed(std::string_view bytes) { reader_.Feed(bytes); }
  TDxfDocument Finish();

 private:
  TDxfDocumentBuilder builder_;
  TDxfGroupReader reader_;
};
