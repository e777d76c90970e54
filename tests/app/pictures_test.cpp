// The three pictures shipped as resources have the formats the window needs.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <cstdint>

namespace {

// A failed open records a failure without stopping, and each caller's size ASSERT then stops the
// test before any header byte is read.
QByteArray Resource(const char* path) {
  QFile file(QString::fromLatin1(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  return file.readAll();
}

// Reads bytes from the highest offset down, so the first byte ends lowest; bytes 2D 00 00 00 give
// 45.
std::uint32_t Le(const QByteArray& d, int at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(d[at + i]);
  return v;
}

// JPEG stores its fields big-endian, so the first byte is the high one.
std::uint32_t Be16(const QByteArray& d, int at) {
  return (static_cast<std::uint8_t>(d[at]) << 8) | static_cast<std::uint8_t>(d[at + 1]);
}

TEST(PicturesTest, ChatPictureIsA45By50TwentyFourBitBitmap) {
  const QByteArray bmp = Resource(":/pictures/chat_bubble.bmp");
  // 54 bytes are the 14-byte file header plus the 40-byte info header that holds the fields read
  // below.
  ASSERT_GE(bmp.size(), 54);
  EXPECT_EQ(bmp.left(2), "BM");
  EXPECT_EQ(Le(bmp, 18, 4), 45u);  // width
  EXPECT_EQ(Le(bmp, 22, 4), 50u);  // height, bottom-up
  EXPECT_EQ(Le(bmp, 28, 2), 24u);  // bits per pixel
  EXPECT_EQ(Le(bmp, 30, 4), 0u);   // uncompressed
}

TEST(PicturesTest, WebPictureIsA33By34BaselineJpegWithThreeComponents) {
  const QByteArray jpeg = Resource(":/pictures/globe.jpg");
  ASSERT_GE(jpeg.size(), 4);
  ASSERT_EQ(Be16(jpeg, 0), 0xFFD8u);
  int at = 2;
  int frameMarker = 0;
  // Walks the segments: each starts with FF and a marker, then a 2-byte length that counts itself
  // but not the marker, so the next segment begins at at + 2 + length; the walk stops at the first
  // frame header.
  while (at + 4 <= jpeg.size() && frameMarker == 0) {
    ASSERT_EQ(static_cast<std::uint8_t>(jpeg[at]), 0xFF) << "marker expected at " << at;
    const int marker = static_cast<std::uint8_t>(jpeg[at + 1]);
    // Frame markers are C0 through CF except C4, C8 and CC, which are not frames.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      frameMarker = marker;
      EXPECT_EQ(static_cast<std::uint8_t>(jpeg[at + 4]), 8);  // sample precision
      EXPECT_EQ(Be16(jpeg, at + 5), 34u);                     // height
      EXPECT_EQ(Be16(jpeg, at + 7), 33u);                     // width
      EXPECT_EQ(static_cast<std::uint8_t>(jpeg[at + 9]), 3);  // components
    }
    at += 2 + static_cast<int>(Be16(jpeg, at + 2));
  }
  // Only C0, the baseline frame, passes; a progressive or other frame fails here.
  EXPECT_EQ(frameMarker, 0xC0) << "baseline DCT frame expected";
}

TEST(PicturesTest, GlassPaneIsOne32By32IconImageWithAlpha) {
  const QByteArray ico = Resource(":/pictures/glass_pane.ico");
  // 22 bytes are the 6-byte directory header plus one 16-byte entry; 40 more cover the image's own
  // bitmap header.
  ASSERT_GE(ico.size(), 22 + 40);
  EXPECT_EQ(Le(ico, 0, 2), 0u);  // reserved
  EXPECT_EQ(Le(ico, 2, 2), 1u);  // icon
  EXPECT_EQ(Le(ico, 4, 2), 1u);  // one image
  EXPECT_EQ(Le(ico, 6, 1), 32u);
  EXPECT_EQ(Le(ico, 7, 1), 32u);
  EXPECT_EQ(Le(ico, 12, 2), 32u);  // bits per pixel
  // The entry's field at 18 gives the image data's offset in the file.
  const int image = static_cast<int>(Le(ico, 18, 4));
  ASSERT_GE(ico.size(), image + 40);
  // Offset 14 of the embedded bitmap header is its bits per pixel, which must agree with the
  // directory entry.
  EXPECT_EQ(Le(ico, image + 14, 2), 32u);

  const QImage decoded = QImage::fromData(ico, "ICO");
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(decoded.size(), QSize(32, 32));
  EXPECT_TRUE(decoded.hasAlphaChannel());
  EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 0);      // transparent corner
  EXPECT_GT(qAlpha(decoded.pixel(10, 10)), 150);  // the glass
  EXPECT_GT(qBlue(decoded.pixel(10, 10)), qRed(decoded.pixel(10, 10)));
}

}  // namespace
