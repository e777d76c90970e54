// Drawings written by other programs (librecad-data's library, pstoedit's and
// Inkscape's DXF of an arc with a leg, made by corpus_lengths.py): the reader
// measures their curves as ezdxf does, and no chain it lists as open has its
// two ends at one point (a closed curve touched at its seam read as open).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/dxf_import.h"

namespace {

struct TCorpusDrawing {
  long double length = 0;  // ezdxf's, mm
  std::string path;
};

std::vector<TCorpusDrawing> Corpus() {
  std::vector<TCorpusDrawing> drawings;
  std::ifstream in(std::string(BENTCALC_DXF_CORPUS) + "/lengths.txt");
  TCorpusDrawing d;
  while (in >> d.length && std::getline(in >> std::ws, d.path)) drawings.push_back(d);
  return drawings;
}

long double PiecesLength(const TDxfDrawing& drawing) {
  long double sum = 0;
  for (const TPiece& piece : drawing.pieces) {
    for (const TElement& e : piece.elements) sum += ElementLength(e);
  }
  return sum;
}

TEST(Corpus, ReadAsEzdxfMeasuresIt) {
  const std::vector<TCorpusDrawing> drawings = Corpus();
  // librecad-data's 1,335 drawings and the four made: ezdxf reads nearly all.
  ASSERT_GE(drawings.size(), 1200u);
  std::size_t read = 0, made = 0;
  for (const TCorpusDrawing& d : drawings) {
    SCOPED_TRACE(d.path);
    std::ifstream in(d.path, std::ios::binary);
    ASSERT_TRUE(in);
    TDxfDrawing drawing;
    try {
      drawing = ReadDxf(in);
    } catch (const EDxfFile& e) {
      ADD_FAILURE() << e.Message();
      continue;
    }
    ++read;
    if (d.path.find("/librecad/") == std::string::npos) ++made;
    // The pieces shorter than the joints' tolerance are left out.
    const auto tiny = drawing.skipped.find("pieces shorter than 0.01 mm");
    const long double slack =
        1e-6L * d.length + 1e-6L + (tiny == drawing.skipped.end() ? 0 : 0.01L * tiny->second);
    EXPECT_NEAR(static_cast<double>(PiecesLength(drawing)), static_cast<double>(d.length),
                static_cast<double>(slack));
    for (const TDxfChain& chain : drawing.chains) {
      if (chain.closed) continue;
      EXPECT_GT(std::hypot(chain.start.x - chain.end.x, chain.start.y - chain.end.y),
                kJoinTolerance)
          << "an open chain of " << chain.pieces.size() << " pieces on layer " << chain.layer;
    }
  }
  EXPECT_EQ(read, drawings.size());
  EXPECT_EQ(made, 4u);
}

}  // namespace
