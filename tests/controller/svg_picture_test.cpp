// SVG pictures from outside are drawn only when all they refer to is inside themselves:
// a picture naming a FIFO, a device, a file or a URL (directly, through an entity, a style,
// a style sheet, a compressed or an inline picture) does not load, and nothing it names is
// opened.
#include "tavrik/controller/picture_file_reader.h"
#include "tavrik/controller/svg_references.h"

#include "tests/support/fifo_watchdog.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

namespace tavrik {
namespace {

using testing::FifoWatchdog;

// Builds small SVG pictures in memory, plain and gzip-compressed, and checks which of them are
// accepted. The helpers nest: a reference goes into an image element, that into a picture, and the
// picture may be encoded into the href of another one. The bytes then take one or both of two
// paths: straight into CSvgReferences::SelfContained, or through a file in the fixture's temporary
// directory into CPictureFileReader::Read. A refusal shows as std::nullopt on the first path and
// as a null image on the second.
QByteArray Gzip(const QByteArray& text) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // format.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                           Z_DEFAULT_STRATEGY),
              Z_OK);
    // The bound depends on the settings of the stream, so it is taken after deflateInit2. With
    // that much room, one deflate call with Z_FINISH completes the stream and no loop is needed.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the worst-case buffer to what was written. Without this, zero bytes would follow the
    // gzip stream, and bytes after the stream are a reason for refusal.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray Png(QColor colour) {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A green 8 x 8 picture with `extra` inside it.
QByteArray Svg(const QByteArray& extra, const QByteArray& prolog = {}) {
    // The prolog stands before the root element because XML allows a DOCTYPE there and not inside
    // it. The extra content follows the green rectangle and is painted over it; the rectangle's id
    // is the target of the "#r" references in the tests.
    return prolog +
           "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
           " width='8' height='8'><rect id='r' width='8' height='8' fill='#00ff00'/>" +
           extra + "</svg>";
}

// The href is inserted unescaped, so an entity reference such as "&p;" stays one. It must not
// contain a single quote, which would end the attribute.
QByteArray Image(const QByteArray& href) {
    return "<image width='8' height='8' xlink:href='" + href + "'/>";
}

// Base64 keeps the quotes and angle brackets of the inner picture out of the attribute that will
// hold it, so pictures can be nested to any depth.
QByteArray InlineSvg(const QByteArray& svg) {
    return "data:image/svg+xml;base64," + svg.toBase64();
}

class SvgPictureTest : public ::testing::Test {
protected:
    // Both targets really exist, so a refused picture cannot be explained by a missing file. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_fifo = QFile::encodeName(m_dir.filePath("pipe.png"));
        ASSERT_EQ(::mkfifo(m_fifo.constData(), 0600), 0);
        m_png = QFile::encodeName(m_dir.filePath("device.png"));
        QFile png(QString::fromUtf8(m_png));
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        ASSERT_GT(png.write(Png(Qt::red)), 0);
    }

    // Each call takes a new number, so a picture written earlier in the test stays as it was. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    QString Write(const QByteArray& bytes) {
        const QString path = m_dir.filePath(QStringLiteral("picture-%1.svg").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    // Deletes the directory with the FIFO and all written pictures when the fixture is destroyed.
    QTemporaryDir m_dir;
    QByteArray m_fifo;
    QByteArray m_png;
    int m_count = 0;
};

TEST_F(SvgPictureTest, AReferenceOutsideThePictureRefusesItWithoutOpeningAnything) {
    const QByteArray& fifo = m_fifo;
    // The relative name "device.png" does lead to a file, since Write puts the pictures into the
    // same directory as the PNG. The last row refers only to its own "#r"; cutting three
    // characters turns "</svg>" into "</s", so the broken syntax alone has to cause the refusal.
    const struct {
        const char* name;
        QByteArray svg;
    } cases[] = {
        {"FIFO by path", Svg(Image(fifo))},
        {"FIFO as file: URL", Svg(Image("file://" + fifo))},
        {"FIFO with blanks before it", Svg(Image("  " + fifo))},
        {"FIFO through an entity",
         Svg(Image("&p;"), "<!DOCTYPE svg [<!ENTITY p '" + fifo + "'>]>")},
        {"FIFO inside an inline SVG", Svg(Image(InlineSvg(Svg(Image(fifo)))))},
        {"FIFO two inline SVGs deep",
         Svg(Image(InlineSvg(Svg(Image(InlineSvg(Svg(Image(fifo))))))))},
        {"FIFO inside a compressed inline SVG",
         Svg(Image("data:image/svg+xml;base64," + Gzip(Svg(Image(fifo))).toBase64()))},
        {"FIFO as a style sheet",
         Svg({}, "<?xml-stylesheet type='text/css' href='" + fifo + "'?>")},
        {"FIFO in a style rule", Svg("<style>rect { fill: url(" + fifo + ") }</style>")},
        {"style sheet imported", Svg("<style>@import '" + fifo + "';</style>")},
        {"FIFO as a fill", Svg("<rect width='1' height='1' fill='url(\"" + fifo + "\")'/>")},
        {"endless device", Svg(Image("/dev/zero"))},
        {"regular PNG file", Svg(Image(m_png))},
        {"relative name", Svg(Image("device.png"))},
        {"data in capitals is a relative name", Svg(Image("DATA:image/png;base64,AAAA"))},
        {"http URL", Svg(Image("http://example.invalid/device.png"))},
        {"href without prefix", Svg("<image width='8' height='8' href='" + fifo + "'/>")},
        {"use of another file", Svg("<use xlink:href='" + m_png + "#r'/>")},
        {"not well-formed", Svg(Image("#r")).chopped(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.svg);
        // Plain and compressed bytes must get the same answer. ASSERT leaves the test at the first
        // picture that is accepted, so such a picture is not handed to the reader below, where a
        // FIFO could block it.
        for (const QByteArray& bytes : {c.svg, Gzip(c.svg)}) {
            ASSERT_EQ(CSvgReferences::SelfContained(bytes, CPictureFileReader::kMaxFileBytes),
                      std::nullopt);
        }
        // Set up before the first read and asked after the second, so one watchdog covers the
        // plain and the compressed file.
        const FifoWatchdog watchdog(QString::fromUtf8(m_fifo));
        EXPECT_TRUE(CPictureFileReader::Read(path).isNull());
        EXPECT_TRUE(CPictureFileReader::Read(Write(Gzip(c.svg))).isNull()) << "compressed";
        EXPECT_FALSE(watchdog.FoundReader()) << "the SVG reader opened the FIFO";
    }
}

TEST_F(SvgPictureTest, PicturesThatReferOnlyToThemselvesAreShown) {
    const QByteArray inlinePng = "data:image/png;base64," + Png(Qt::blue).toBase64();
    const struct {
        const char* name;
        QByteArray svg;
        // Green is the colour of the base rectangle, so a row names a colour only if its extra
        // content hides that rectangle.
        QColor colour = Qt::green;
    } cases[] = {
        {"no reference", Svg({})},
        {"fragments",
         Svg("<defs><linearGradient id='g'><stop offset='0' stop-color='#00ff00'/>"
             "</linearGradient></defs><use xlink:href='#r'/>"
             "<rect width='1' height='1' fill='url(#g)' style='stroke: url( \"#g\" )'/>"
             "<a xlink:href=' #r '/>")},
        {"inline PNG", Svg(Image(inlinePng)), Qt::blue},
        {"inline SVG with fragments only", Svg(Image(InlineSvg(Svg("<use xlink:href='#r'/>"))))},
        {"inline data that Qt does not decode", Svg(Image("data:,nothing"))},
        {"style with internal references", Svg("<style>rect { fill: url(#r) }</style>")},
        {"DOCTYPE with an external subset",
         Svg({}, "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
                 "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray& bytes : {c.svg, Gzip(c.svg)}) {
            const QImage image = CPictureFileReader::Read(Write(bytes));
            // A null image has size 0 x 0, so a picture that failed to load ends the test here,
            // before a pixel outside it is read.
            ASSERT_EQ(image.size(), QSize(8, 8));
            // The bottom right pixel lies outside the 1 x 1 rectangle of the fragments row but
            // under the 8 x 8 inline PNG. Blue there proves that the inline picture was drawn and
            // not just tolerated.
            EXPECT_EQ(image.pixelColor(7, 7), c.colour);
        }
    }
}

TEST_F(SvgPictureTest, CompressedAndNestedPicturesAreBounded) {
    // A compressed picture that inflates beyond the bound, one with bytes after its stream,
    // and one compressed twice.
    const QByteArray huge = Svg(QByteArray(int(CPictureFileReader::kMaxFileBytes), ' '));
    EXPECT_EQ(CSvgReferences::SelfContained(Gzip(huge), CPictureFileReader::kMaxFileBytes),
              std::nullopt);
    // The counterpart to the refusals around it: a picture compressed once, with nothing after the
    // stream, is accepted.
    EXPECT_NE(CSvgReferences::SelfContained(Gzip(Svg({})), CPictureFileReader::kMaxFileBytes),
              std::nullopt);
    EXPECT_EQ(CSvgReferences::SelfContained(Gzip(Svg({})) + "x",
                                            CPictureFileReader::kMaxFileBytes),
              std::nullopt);
    EXPECT_EQ(CSvgReferences::SelfContained(Gzip(Gzip(Svg({}))),
                                            CPictureFileReader::kMaxFileBytes),
              std::nullopt);
    // Inline pictures side by side count as much as nested ones.
    const auto withInline = [](int count) {
        QByteArray images;
        for (int i = 0; i < count; ++i) images += Image(InlineSvg(Svg(Image("#r"))));
        return Svg(images);
    };
    // The outer picture counts too: kMaxDocuments - 1 inline pictures and the outer one make
    // exactly kMaxDocuments, which is still accepted. One more inline picture below exceeds the
    // limit.
    EXPECT_NE(CSvgReferences::SelfContained(withInline(CSvgReferences::kMaxDocuments - 1),
                                            CPictureFileReader::kMaxFileBytes),
              std::nullopt);
    EXPECT_EQ(CSvgReferences::SelfContained(withInline(CSvgReferences::kMaxDocuments),
                                            CPictureFileReader::kMaxFileBytes),
              std::nullopt);
}

}  // namespace
}  // namespace tavrik
