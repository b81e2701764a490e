/*
 * Tests the XML layer over libxml2 from loading a text to querying, changing and writing the
 * document. A text goes through LoadXmlDocument, which returns null when it refuses it;
 * DiagnoseXmlText then gives the line and reason. Nodes are reached by XPath selection or by
 * walking the tree, and prefixes used in a selection have to be registered on the document first.
 * Writing is checked by reading the value back or by loading the serialised text again. Where
 * silence matters, the calls run between the construction of a StderrCapture and its Text().
 */
#include "tavrik/common/xml.h"
#include "tavrik/common/com.h"
#include "tests/common/qstring_printer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <thread>

namespace tavrik {
namespace {

// Redirects file descriptor 2 into a temporary file for its lifetime, so that a test can
// prove that libxml2 printed nothing.
class StderrCapture {
public:
    // Flushing first sends text already buffered in stderr to its old target, so the file receives
    // only what is printed from here on.
    StderrCapture() {
        std::fflush(stderr);
        m_file = std::tmpfile();
        // The duplicate keeps the real stderr reachable while descriptor 2 points to the file;
        // Restore() needs it to switch back.
        m_saved = dup(2);
        if (m_file) dup2(fileno(m_file), 2);
    }
    // Covers a test that leaves early; after Text() there is nothing left to restore.
    ~StderrCapture() { Restore(); }

    // Ends the capture before reading, so it can be used once: the file is closed here and a
    // second call returns an empty string. Without a temporary file the result is empty too.
    std::string Text() {
        Restore();
        std::string text;
        if (!m_file) return text;
        // Descriptor 2 shared its file offset with m_file, so the position stands after the last
        // byte written.
        std::rewind(m_file);
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) text.append(buffer, n);
        std::fclose(m_file);
        m_file = nullptr;
        return text;
    }

private:
    // Can be called repeatedly: -1 in m_saved marks that descriptor 2 is already back in place.
    void Restore() {
        if (m_saved < 0) return;
        // Text still buffered in stderr belongs to the capture and has to reach the file before
        // the descriptor is switched.
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }

    FILE* m_file = nullptr;
    int m_saved = -1;
};

// Every text a reader of the document could come across; with the markup too when asked.
QString EverythingReadable(const XmlDocument& document, bool withMarkup) {
    // Content is collected both by XPath and by walking Children(), because a text kept out of one
    // route could still show up on the other. The '|' keeps neighbouring pieces from running
    // together.
    QString all = withMarkup ? document.Xml() : QString();
    // Matches nodes of each kind below the document node, and the attributes, which node() does
    // not select on this axis.
    for (const XmlNode& node : document.SelectNodes(QStringLiteral("//node() | //@*")))
        all += u'|' + node.Text();
    // The document node itself is not among the matches of "//node()".
    all += u'|' + document.AsNode().Text();
    // A stack on the heap instead of recursion, so a deep tree does not use up the call stack. The
    // order of the visit does not matter, as callers only search the result.
    std::vector<XmlNode> pending{document.AsNode()};
    while (!pending.empty()) {
        const XmlNode node = pending.back();
        pending.pop_back();
        all += u'|' + node.Text();
        if (withMarkup) all += u'|' + node.Xml();
        for (const XmlNode& child : node.Children()) pending.push_back(child);
    }
    return all;
}

// Puts two files on disk that a document can point to: a plain text with the secret, and a DTD
// that carries it. If the secret turns up in a parsed document that names only their URLs, one of
// the files was read.
class XmlHostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_secretFile = m_dir.filePath(QStringLiteral("secret.txt"));
        QFile secret(m_secretFile);
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write(kSecret);
        secret.close();
        m_dtdFile = m_dir.filePath(QStringLiteral("outside.dtd"));
        QFile dtd(m_dtdFile);
        ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
        // The DTD offers two ways in: the entity "leak", which a document can reference, and a
        // default attribute "stolen" that a parser loading the DTD could add to each <a>.
        dtd.write("<!ENTITY leak \"" + QByteArray(kSecret) + "\"><!ATTLIST a stolen CDATA \"" +
                  kSecret + "\">");
        dtd.close();
    }

    QString Url(const QString& path) const { return QStringLiteral("file://") + path; }

    static constexpr const char* kSecret = "PlumTreeSecret";
    QTemporaryDir m_dir;
    QString m_secretFile;
    QString m_dtdFile;
};

TEST_F(XmlHostileInput, NeitherCrashesNorPrintsNorReadsOutside) {
    const QString file = Url(m_secretFile);
    const QString dtd = Url(m_dtdFile);
    QString laughs = QStringLiteral("<!DOCTYPE a [<!ENTITY l0 \"ha\">");
    // Each level refers ten times to the one before, so l1 stands for 10 times "ha" and l10 for 10
    // to the power of 10 times, about 20 billion characters from a text of well under a kilobyte.
    for (int i = 1; i <= 10; ++i)
        laughs += QStringLiteral(
                      "<!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;"
                      "&l%2;\">")
                      .arg(i)
                      .arg(i - 1);
    laughs += QStringLiteral("]><a>&l10;</a>");
    // Well-formed, but deep enough to overflow the stack of a parser or a destructor that recurses
    // once per level.
    const QString deep =
        QStringLiteral("<a>").repeated(100000) + QStringLiteral("</a>").repeated(100000);

    struct Case {
        const char* name;
        QString text;
        bool parses;
        // The secret stands in the text itself (in a declaration), so only what the
        // document's nodes say is checked, not its markup.
        bool secretInText = false;
    };
    // External references do not make a text fail: those documents load, with the referenced
    // content left out. Refusal is expected for texts that are blank or not well-formed, for the
    // expanding entities and for the extreme nesting.
    const Case cases[] = {
        {"empty", QString(), false},
        {"blanks", QStringLiteral(" \t\r\n "), false},
        {"not well-formed", QStringLiteral("<a><b></a>"), false},
        {"two roots", QStringLiteral("<a/><b/>"), false},
        {"internal entity",
         QStringLiteral("<!DOCTYPE a [<!ENTITY e \"%1\">]><a x=\"&e;\">&e;</a>").arg(kSecret), true,
         true},
        {"billion laughs", laughs, false},
        {"external entity",
         QStringLiteral("<!DOCTYPE a [<!ENTITY e SYSTEM \"%1\">]><a>&e;</a>").arg(file), true},
        {"external parameter entity",
         QStringLiteral("<!DOCTYPE a [<!ENTITY % p SYSTEM \"%1\"> %p;]><a/>").arg(dtd), true},
        {"external DTD", QStringLiteral("<!DOCTYPE a SYSTEM \"%1\"><a>&leak;</a>").arg(dtd), true},
        {"XInclude",
         QStringLiteral("<a xmlns:xi=\"http://www.w3.org/2001/XInclude\">"
                        "<xi:include href=\"%1\" parse=\"text\"/></a>")
             .arg(file),
         true},
        {"100000 nested elements", deep, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        // Opened before loading and read only after the whole document has been walked, since
        // reading nodes could print as well as parsing.
        StderrCapture capture;
        XmlDocumentPtr document = LoadXmlDocument(c.text);
        QString readable;
        // Markup is left out just for the case that declares the secret in its own DOCTYPE, where
        // serialising the document would rightly show it.
        if (document) readable = EverythingReadable(*document, !c.secretInText);
        const std::string printed = capture.Text();
        EXPECT_EQ(document != nullptr, c.parses);
        EXPECT_FALSE(readable.contains(QLatin1String(kSecret)));
        EXPECT_EQ(printed, std::string());
        // The limit in milliseconds holds for each case and covers loading and walking together.
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

// The loader of external entities is one for the whole process: two threads parsing at once
// both refuse it and print nothing, and outside our calls it is the one libxml2 had before.
TEST_F(XmlHostileInput, ThreadsParsingAtOnceStayQuietAndReadNothingOutside) {
    // The order matters: the check in the loop expects the last text, and no other, to be refused.
    const QStringList texts = {
        QStringLiteral("<!DOCTYPE a [<!ENTITY e SYSTEM \"%1\">]><a>&e;</a>").arg(Url(m_secretFile)),
        QStringLiteral("<!DOCTYPE a [<!ENTITY % p SYSTEM \"%1\"> %p;]><a/>").arg(Url(m_dtdFile)),
        QStringLiteral("<!DOCTYPE a SYSTEM \"%1\"><a>&leak;</a>").arg(Url(m_dtdFile)),
        QStringLiteral("<a><b></a>"),
    };
    // Both threads only count; the expectations are made once, after the join.
    std::atomic<int> leaked = 0;
    std::atomic<int> wrong = 0;
    const auto parse = [&] {
        for (int round = 0; round < 200; ++round) {
            for (qsizetype k = 0; k < texts.size(); ++k) {
                const XmlDocumentPtr document = LoadXmlDocument(texts[k]);
                // With four texts, k from 0 to 2 must give a document and k = 3 must give null.
                // Either mismatch counts as wrong.
                if ((document != nullptr) != (k + 1 < texts.size())) ++wrong;
                if (document && EverythingReadable(*document, false).contains(QLatin1String(kSecret)))
                    ++leaked;
                // Diagnosing parses in both threads too, so this path is put under the same
                // concurrent load as loading.
                if (!document && DiagnoseXmlText(texts[k]).reason.isEmpty()) ++wrong;
            }
        }
    };
    // Descriptor 2 belongs to the whole process, so the capture has to start before the second
    // thread and may end only after it is joined.
    StderrCapture capture;
    std::thread other(parse);
    parse();
    // The lambda holds references to texts and the counters, so the thread must end before they
    // are read or go out of scope.
    other.join();
    EXPECT_EQ(capture.Text(), std::string());
    EXPECT_EQ(leaked.load(), 0);
    EXPECT_EQ(wrong.load(), 0);

    // Another user of libxml2 in the process that asks for entities still gets them.
    const QByteArray asked = texts[0].toUtf8();
    // XML_PARSE_NOENT asks libxml2 to substitute entities, which makes it read the file through
    // the process-wide loader. Getting the secret here shows that the calls above left that loader
    // as they found it.
    xmlDocPtr theirs = xmlReadMemory(asked.constData(), int(asked.size()), nullptr, "UTF-8",
                                     XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR);
    ASSERT_NE(theirs, nullptr);
    // xmlNodeGetContent returns a newly allocated string, which the caller releases with xmlFree,
    // apart from the document.
    xmlChar* text = xmlNodeGetContent(xmlDocGetRootElement(theirs));
    EXPECT_STREQ(reinterpret_cast<const char*>(text), kSecret);
    xmlFree(text);
    xmlFreeDoc(theirs);
}

TEST_F(XmlHostileInput, InternalEntityIsNeitherSubstitutedNorWalkedInto) {
    const XmlDocumentPtr document = LoadXmlDocument(
        QStringLiteral("<!DOCTYPE a [<!ENTITY e \"%1\">]><a>x&e;y</a>").arg(kSecret));
    ASSERT_TRUE(document);
    const XmlNode root = document->DocumentElement();
    // The reference splits the content into "x", a reference node and "y"; the node adds nothing
    // to the text.
    EXPECT_EQ(root.Text(), QStringLiteral("xy"));
    // In libxml2 the child of an entity reference is the entity's declaration. Following it would
    // lead the walk out of the element and to the declared value.
    for (const XmlNode& child : root.Children())
        EXPECT_TRUE(child.Children().empty()) << child.Name().toStdString();
    // Although it is missing from the text, the reference itself is kept and written out again.
    EXPECT_TRUE(document->Xml().contains(QStringLiteral("x&e;y")));
}

// An element with `count` attributes a0="" a1="" ...
QString ElementWithAttributes(qsizetype count, const char* name = "e") {
    QString text = QStringLiteral("<%1").arg(QLatin1String(name));
    for (qsizetype i = 0; i < count; ++i) text += QStringLiteral(" a%1=\"\"").arg(i, 0, 16);
    return text + QStringLiteral("/>");
}

// A text from outside is refused before libxml2 sees it when it would cost more than the
// bounds allow; whatever hides in quotes, comments, CDATA or a DOCTYPE counts as the parser
// reads it.
TEST(XmlLimits, TextsBeyondTheBoundsAreRefusedAndMarkupIsCountedAsTheParserReadsIt) {
    // One attribute over the bound. It is used again below inside comments and CDATA, where the
    // same characters are no attributes at all.
    const QString many = ElementWithAttributes(kMaxXmlAttributesPerElement + 1);
    // Two attributes whose values hold 2000 equals signs together: counting '=' instead of
    // attributes would give a wrong total.
    const QString equalsInValues =
        QStringLiteral("<e a=\"%1\" b='%1'/>").arg(QString(1000, QLatin1Char('=')));
    QString elements = QStringLiteral("<r>");
    for (qsizetype i = 0; i < kMaxXmlNodes; ++i) elements += QStringLiteral("<a/>");
    // The root makes one node more than the bound.
    elements += QStringLiteral("</r>");
    QString attributes = QStringLiteral("<r>");
    // The integer division plus one always ends above the total: for a bound of 1000 it would give
    // 6 elements, or 1200 attributes. Spreading them over many elements aims at the total and not
    // at the bound per element.
    for (qsizetype i = 0; i < kMaxXmlAttributes / 200 + 1; ++i)
        attributes += ElementWithAttributes(200, "a");
    attributes += QStringLiteral("</r>");

    struct Case {
        const char* name;
        QString text;
        bool parses;
    };
    // mid(2) cuts off "<e", so the attributes continue a tag that already has one and end up one
    // over the bound. In the DOCTYPE cases an apostrophe in a comment must not open a literal and
    // hide what follows, while "]>" inside a real literal must not end the DOCTYPE. In the last
    // case each character takes two bytes in UTF-8, so half the bound in characters fills it, and
    // the 7 bytes of tags go beyond.
    const Case cases[] = {
        {"attributes per element at the bound", ElementWithAttributes(kMaxXmlAttributesPerElement),
         true},
        {"one attribute more", many, false},
        {"200 000 attributes on one element", ElementWithAttributes(200000), false},
        {"namespace declarations count too",
         QStringLiteral("<e xmlns:p='u'") +
             ElementWithAttributes(kMaxXmlAttributesPerElement).mid(2),
         false},
        {"'=' inside quoted values", equalsInValues, true},
        {"'>' inside a value does not end the tag", QStringLiteral("<e x='>'") + many.mid(2),
         false},
        {"markup inside a comment", QStringLiteral("<r><!--") + many + QStringLiteral("--></r>"),
         true},
        {"markup inside CDATA", QStringLiteral("<r><![CDATA[") + many + QStringLiteral("]]></r>"),
         true},
        {"a quote in a comment of the DOCTYPE hides nothing",
         QStringLiteral("<!DOCTYPE e [<!-- ' -->]>") + many, false},
        {"a DOCTYPE with literals", QStringLiteral("<!DOCTYPE e [<!ENTITY x \"]>\">]><e/>"), true},
        {"a DOCTYPE that never closes", QStringLiteral("<!DOCTYPE e [ <e/>"), false},
        {"nodes beyond the bound", elements, false},
        {"attributes in all beyond the bound", attributes, false},
        {"a text longer than the bound",
         QStringLiteral("<e>") + QString(kMaxXmlTextBytes, QLatin1Char('x')) +
             QStringLiteral("</e>"),
         false},
        {"the bound in UTF-8 bytes, not characters",
         QStringLiteral("<e>") + QString(kMaxXmlTextBytes / 2, QChar(0x00E4)) +
             QStringLiteral("</e>"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadXmlDocument(c.text) != nullptr, c.parses);
    }
}

// What real documents look like stays far inside: a layout description of 10 000 controls.
TEST(XmlLimits, ALargeRealDocumentLoads) {
    // Comes to 20002 elements and 110001 attributes: 8 on each Control, 3 on each Validator and
    // the one viewID.
    QString layout = QStringLiteral("<LayoutDescription><ApplicationView viewID='1'>");
    for (int i = 0; i < 10000; ++i) {
        // QString::arg replaces only markers with digits, so each %1 takes the number and the "%d"
        // of editFormat stays as it is.
        layout += QStringLiteral(
                      "<Control controlID='%1' type='Text' tag='Param_%1' label='Parameter %1' "
                      "valueType='UInt' editFormat='%d' readOnly='false' width='120'>"
                      "<Validator type='Range' min='0' max='65535'/></Control>")
                      .arg(i);
    }
    layout += QStringLiteral("</ApplicationView></LayoutDescription>");
    const XmlDocumentPtr document = LoadXmlDocument(layout);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->SelectNodes(QStringLiteral("//Control")).size(), 10000u);
}

// What an author sees when a description does not load: the parser's line and reason, or the
// bound the text goes beyond; and the line each element of a loaded text started on.
TEST(XmlLoad, ProblemsAndLinesForAuthors) {
    struct Case {
        const char* name;
        QString text;
        int line;
        const char* reasonPart;  // null: the text loads
    };
    const Case cases[] = {
        {"well-formed", QStringLiteral("<a>\n<b/>\n</a>"), 0, nullptr},
        {"an end tag that does not match", QStringLiteral("<a>\n<b>\n</a>"), 3, "mismatch"},
        {"empty", QString(), 0, "empty"},
        {"beyond the bounds", ElementWithAttributes(kMaxXmlAttributesPerElement + 1), 0,
         "attributes on one element"},
        // libxml2's limits on one piece, named with their bound.
        {"long attribute value",
         QStringLiteral("<a\nb='%1'/>").arg(QString(10000001, QLatin1Char('x'))), 2,
         "an attribute value is longer than 10000000 bytes"},
        {"long text", QStringLiteral("<a>\n%1</a>").arg(QString(10000001, QLatin1Char('x'))),
         2, "longer than 10000000 bytes"},
        {"long name", QStringLiteral("<a%1/>").arg(QString(50001, QLatin1Char('x'))), 1,
         "a name is longer than 50000 characters"},
        {"long comment",
         QStringLiteral("<a><!--%1--></a>").arg(QString(10000001, QLatin1Char('x'))), 1,
         "a comment is longer than 10000000 bytes"},
        {"long processing instruction",
         QStringLiteral("<a><?p %1?></a>").arg(QString(10000001, QLatin1Char('x'))), 1,
         "a processing instruction is longer than 10000000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XmlLoadProblem problem = DiagnoseXmlText(c.text);
        // An empty reason is the sign of success, so it has to be empty exactly for the text that
        // loads.
        EXPECT_EQ(problem.reason.isEmpty(), c.reasonPart == nullptr)
            << problem.reason.toStdString();
        if (c.reasonPart) {
            EXPECT_TRUE(problem.reason.contains(QLatin1String(c.reasonPart), Qt::CaseInsensitive))
                << problem.reason.toStdString();
        }
        EXPECT_EQ(problem.line, c.line);
    }
    QString lines = QStringLiteral("<a>");
    for (int i = 0; i < 70000; ++i) lines += QLatin1Char('\n');
    lines += QStringLiteral("<b/></a>");
    const XmlDocumentPtr document = LoadXmlDocument(lines);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->DocumentElement().Line(), 1);
    EXPECT_EQ(document->SelectSingleNode(QStringLiteral("//b")).Line(), 70001);
    EXPECT_EQ(XmlNode().Line(), 0);
}

TEST(XmlLoad, ASharedDocumentIsParsedOncePerText) {
    const QString first = QStringLiteral("<DTMInfo state='Online'/>");
    const auto a = LoadSharedXmlDocument(first);
    ASSERT_TRUE(a);
    // An equal text is enough to get the same document back; the comparison is of pointers, not of
    // content.
    EXPECT_EQ(LoadSharedXmlDocument(QString(first)), a);
    EXPECT_EQ(SelectValue(a.get(), QStringLiteral("//@state"), QString()),
              QStringLiteral("Online"));

    const auto b = LoadSharedXmlDocument(QStringLiteral("<DTMInfo state='x'/>"));
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    // The earlier document stays valid for whoever still holds it.
    EXPECT_EQ(SelectValue(a.get(), QStringLiteral("//@state"), QString()),
              QStringLiteral("Online"));

    // Asked twice, because a failed text must be refused again on the second call and not answered
    // with an earlier document.
    EXPECT_FALSE(LoadSharedXmlDocument(QStringLiteral("<a>")));
    EXPECT_FALSE(LoadSharedXmlDocument(QStringLiteral("<a>")));
    const auto again = LoadSharedXmlDocument(first);
    ASSERT_TRUE(again);
    // Other texts came in between, so the first one is parsed anew. As `a` is still held, its
    // address cannot be reused, and different pointers really mean different documents.
    EXPECT_NE(again, a);
}

// The text is already decoded when it arrives, so its declared encoding no longer applies. Read as
// ISO-8859-1, the two UTF-8 bytes of U+00E4 would come out as two characters.
TEST(XmlLoad, ForcesUtf8WhateverTheDeclarationSays) {
    const XmlDocumentPtr document = LoadXmlDocument(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00e4\u20ac</a>"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->DocumentElement().Text(), QStringLiteral("\u00e4\u20ac"));
}

class XmlSelect : public ::testing::Test {
protected:
    void SetUp() override {
        // The name mixes plain text, a child element and CDATA, so reading it shows whether the
        // pieces are joined in order. Of the two items only the second has a label.
        m_document = LoadXmlDocument(QStringLiteral(
            "<?xml version=\"1.0\"?>"
            "<FDT xmlns:fc=\"x-schema:DTMFunctionCallSchema.xml\" "
            "xmlns:func=\"x-schema:DTMFunctionsSchema.xml\">"
            "<func:Function functionId=\"7\"><name>Export <b>now</b><![CDATA[!]]></name>"
            "<!-- note --></func:Function>"
            "<item id=\"1\"/><item id=\"2\" label=\"a&amp;b\"/></FDT>"));
        ASSERT_TRUE(m_document);
    }
    XmlDocumentPtr m_document;
};

TEST_F(XmlSelect, SelectsTextsAttributesAndDefaults) {
    // A prefix in an expression is resolved by this registration; the declaration in the document
    // itself is not enough, as the test of bad expressions shows.
    ASSERT_TRUE(m_document->SetSelectionNamespaces(
        QStringLiteral("xmlns:func='x-schema:DTMFunctionsSchema.xml'")));
    struct Case {
        const char* xpath;
        const char* expected;
    };
    // "//item/@id" matches two attributes and the first in document order wins. count() and
    // string() yield a number and a string instead of nodes, so they fall back to the default just
    // like a path that matches nothing.
    const Case cases[] = {
        {"/FDT/func:Function/@functionId", "7"},
        {"//func:Function/name", "Export now!"},
        {"//item[@id='2']/@label", "a&b"},
        {"//item[2]/@id", "2"},
        {"//item/@id", "1"},
        {"//item[@id='9']/@label", "default"},
        {"count(//item)", "default"},
        {"string(//item/@id)", "default"},
        {"//comment()", " note "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            SelectValue(m_document.get(), QString::fromUtf8(c.xpath), QStringLiteral("default")),
            QString::fromUtf8(c.expected))
            << c.xpath;
    }
    const XmlNode function = m_document->SelectSingleNode(QStringLiteral("//func:Function"));
    ASSERT_TRUE(function);
    EXPECT_EQ(function.Name(), QStringLiteral("func:Function"));
    EXPECT_EQ(function.LocalName(), QStringLiteral("Function"));
    EXPECT_EQ(function.NamespaceUri(), QStringLiteral("x-schema:DTMFunctionsSchema.xml"));
    // A relative path starts at the given node, and "../" may leave it: the next query goes up to
    // FDT and down to its first item.
    EXPECT_EQ(SelectValue(function, QStringLiteral("./@functionId"), QString()),
              QStringLiteral("7"));
    EXPECT_EQ(SelectValue(function, QStringLiteral("../item[1]/@id"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(function.OwnerDocument(), m_document.get());
    EXPECT_EQ(m_document->SelectNodes(QStringLiteral("//item")).size(), 2u);
}

TEST_F(XmlSelect, BadExpressionsRaiseInvalidArgumentQuietly) {
    // No prefix is registered: "func:" cannot be resolved.
    QStringList expressions;
    // Each one is an error of the expression itself, unlike a valid path without a match, which
    // quietly gives the default or a null handle.
    for (const char* xpath :
         {"", "//[", "foo(", "//item[@id=", "//func:Function", "nosuch()", "//item/@id/"})
        expressions.append(QString::fromUtf8(xpath));
    // Nesting deep enough to exhaust a recursive compiler's stack.
    expressions.append(QStringLiteral("(").repeated(200000) + u'1' +
                       QStringLiteral(")").repeated(200000));
    for (const QString& xpath : expressions) {
        // Shortened because the nested expression has 400001 characters.
        SCOPED_TRACE(xpath.left(20).toStdString());
        StderrCapture capture;
        try {
            m_document->SelectSingleNode(xpath);
            // Reached only when the call returns normally, so an expression that is accepted fails
            // the test.
            ADD_FAILURE() << "no error";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Code(), E_INVALIDARG);
        }
        EXPECT_EQ(capture.Text(), std::string());
    }
}

TEST_F(XmlSelect, NamespaceNodesAreNeverHandedOut) {
    // They would be copies that die with the XPath result.
    EXPECT_TRUE(m_document->SelectNodes(QStringLiteral("//namespace::*")).empty());
    // FDT does declare func, so the null handle is due to the kind of node and not to a missing
    // match.
    EXPECT_FALSE(m_document->SelectSingleNode(QStringLiteral("/FDT/namespace::func")));
}

TEST_F(XmlSelect, ReadingFromNothingIsAnError) {
    // Turns the exception into its code so that the calls can be compared in one expression; S_OK
    // stands for a call that did not throw.
    auto code = [](auto&& call) {
        try {
            call();
        } catch (const ComError& e) {
            return e.Code();
        }
        return S_OK;
    };
    EXPECT_EQ(code([] {
                  SelectValue(static_cast<const XmlDocument*>(nullptr), QStringLiteral("/"), {});
              }),
              E_POINTER);
    // Selecting from a null handle throws, while plain accessors such as Name() or Text() answer
    // it with an empty value.
    EXPECT_EQ(code([] { SelectValue(XmlNode(), QStringLiteral("/"), {}); }), E_POINTER);
    EXPECT_EQ(code([] { XmlNode().SelectNodes(QStringLiteral("/")); }), E_POINTER);
}

TEST(XmlSelectionNamespaces, ParsesDeclarationListsAndRefusesMalformedOnes) {
    struct Case {
        const char* list;
        bool accepted;
    };
    // White space around '=' and between declarations is allowed, and so is a default namespace.
    // Refused are a missing or unclosed quote, a name without xmlns, an empty prefix or one that
    // starts with a digit, and two declarations with no space between them.
    const Case cases[] = {
        {"xmlns:a='urn:a'", true},
        {"  xmlns:a=\"urn:a\"\txmlns:b='urn:b'\n", true},
        {"xmlns:a = 'urn:a' xmlns='urn:default'", true},
        {"xmlns:a='urn:a", false},
        {"xmlns:a=urn:a", false},
        {"a='urn:a'", false},
        {"xmlns:='urn:a'", false},
        {"xmlns:1a='urn:a'", false},
        {"xmlns:a='urn:a'xmlns:b='urn:b'", false},
        {"xmlns:a", false},
    };
    for (const Case& c : cases) {
        // The document writes the prefix x and the queries use a: elements match by namespace URI,
        // whatever the prefix.
        const XmlDocumentPtr document =
            LoadXmlDocument(QStringLiteral("<r xmlns:x='urn:a'><x:e v='1'/></r>"));
        ASSERT_TRUE(document);
        // Registers a known list first, so there is something for a refused list to leave in
        // place.
        ASSERT_TRUE(document->SetSelectionNamespaces(QStringLiteral("xmlns:a='urn:a'")));
        EXPECT_EQ(document->SetSelectionNamespaces(QString::fromUtf8(c.list)), c.accepted)
            << c.list;
        // A refused list leaves the earlier registration in place.
        EXPECT_EQ(SelectValue(document.get(), QStringLiteral("//a:e/@v"), QString()),
                  QStringLiteral("1"))
            << c.list;
    }
}

TEST(XmlSetAttribute, SetsOrCreatesAndRefusesHostileNames) {
    struct Case {
        // Relative to the first item; an empty path means the item itself.
        const char* childXPath;
        const char* name;
        bool result;
        const char* attributesAfter;  // "id|label|new" of the first item
    };
    // "./item" finds no child of the item, so nothing is written. Names that read like XPath must
    // be refused as names and not evaluated, and a prefix needs a namespace in scope.
    const Case cases[] = {
        {"", "id", true, "v|x|"},
        {"", "new", true, "1|x|v"},
        {"./item", "id", false, "1|x|"},
        {"", "id | //@*", false, "1|x|"},
        {"", "a']/..//@*[.='", false, "1|x|"},
        {"", "", false, "1|x|"},
        {"", "x y", false, "1|x|"},
        {"", "@id", false, "1|x|"},
        {"", "xmlns", false, "1|x|"},
        {"", "undeclared:new", false, "1|x|"},
    };
    for (const Case& c : cases) {
        // Loaded anew for each case, so that a value written by one does not show up in the next.
        const XmlDocumentPtr document =
            LoadXmlDocument(QStringLiteral("<r><item id='1' label='x'/><item id='2'/></r>"));
        ASSERT_TRUE(document);
        const XmlNode item = document->SelectSingleNode(QStringLiteral("//item"));
        EXPECT_EQ(SetAttribute(item, QString::fromUtf8(c.childXPath), QString::fromUtf8(c.name),
                               QStringLiteral("v")),
                  c.result)
            << c.name;
        // An absent attribute reads as empty, which gives "1|x|" for an untouched item and "1|x|v"
        // once "new" has been added.
        const QString after = item.Attribute(QStringLiteral("id")) + u'|' +
                              item.Attribute(QStringLiteral("label")) + u'|' +
                              item.Attribute(QStringLiteral("new"));
        EXPECT_EQ(after, QString::fromUtf8(c.attributesAfter)) << c.name;
        // The second item would change if a name such as "id | //@*" were used as an expression.
        EXPECT_EQ(SelectValue(document.get(), QStringLiteral("//item[2]/@id"), QString()),
                  QStringLiteral("2"))
            << c.name;
    }
}

TEST(XmlSetAttribute, ChildPathAndValueWithMarkupSurviveARoundTrip) {
    const XmlDocumentPtr document = LoadXmlDocument(QStringLiteral("<r><c/></r>"));
    ASSERT_TRUE(document);
    // The "&amp;" is meant literally: all five characters must come back, so the ampersand has to
    // be escaped on writing.
    const QString value = QStringLiteral("<&amp;\"'>");
    ASSERT_TRUE(
        SetAttribute(document->DocumentElement(), QStringLiteral("c"), QStringLiteral("v"), value));
    EXPECT_FALSE(SetAttribute(document->DocumentElement(), QStringLiteral("missing"),
                              QStringLiteral("v"), value));
    // The document node is no element and cannot carry attributes.
    EXPECT_FALSE(SetAttribute(document->AsNode(), QString(), QStringLiteral("v"), value));
    const XmlDocumentPtr again = LoadXmlDocument(document->Xml());
    ASSERT_TRUE(again);
    EXPECT_EQ(SelectValue(again.get(), QStringLiteral("/r/c/@v"), QString()), value);
}

TEST(XmlSetAttribute, ValuesXmlCannotCarryAreRefusedSoTheDocumentStillParses) {
    const XmlDocumentPtr document = LoadXmlDocument(QStringLiteral("<r/>"));
    ASSERT_TRUE(document);
    const XmlNode root = document->DocumentElement();
    // XML 1.0 permits tab, line feed and carriage return but no other control characters below
    // U+0020. A character above U+FFFF is accepted as a full surrogate pair, while half a pair is
    // refused.
    const struct {
        QString value;
        bool accepted;
    } cases[] = {
        {QStringLiteral("tab\tline\ncr\r"), true},
        {QString::fromUtf16(u"\U0001F600 emoji"), true},
        {QString(QChar(0)) + QChar(1), false},
        {QStringLiteral("bell\a"), false},
        {QString(QChar(0xFFFE)), false},
        {QString(QChar(0xD800)), false},  // a lone surrogate
        {QString(QChar(0xDC00)) + QChar(u'x'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetAttribute(root, QString(), QStringLiteral("v"), c.value), c.accepted)
            << c.value.toStdString();
        // The same rule has to hold on both ways of writing, the free function and the document's
        // method.
        EXPECT_EQ(document->SetAttributeValue(root, QStringLiteral("w"), c.value), c.accepted);
        // Checked after refused values as well, since a refusal must not leave anything behind
        // that breaks the serialised text.
        EXPECT_TRUE(LoadXmlDocument(document->Xml())) << c.value.toStdString();
    }
}

TEST(XmlSetAttribute, APrefixedNameUsesTheNamespaceInScope) {
    const XmlDocumentPtr document =
        LoadXmlDocument(QStringLiteral("<r xmlns:p='urn:p'><c p:a='old'/></r>"));
    ASSERT_TRUE(document);
    // The prefix q serves only the query. The p in the name to be written is resolved by the
    // declaration on <r>, which is in scope at <c>.
    ASSERT_TRUE(document->SetSelectionNamespaces(QStringLiteral("xmlns:q='urn:p'")));
    ASSERT_TRUE(SetAttribute(document->DocumentElement(), QStringLiteral("c"),
                             QStringLiteral("p:a"), QStringLiteral("new")));
    EXPECT_EQ(SelectValue(document.get(), QStringLiteral("//c/@q:a"), QString()),
              QStringLiteral("new"));
    // One attribute means that the old value was replaced and no second p:a was added beside it.
    EXPECT_EQ(document->SelectNodes(QStringLiteral("//c/@*")).size(), 1u);
}

TEST(XmlDocumentBuild, CreatesAppendsAndSerialises) {
    const XmlDocumentPtr document = XmlDocument::Create();
    ASSERT_TRUE(document);
    const XmlNode root = document->CreateElement(QStringLiteral("root"));
    const XmlNode child = document->CreateElement(QStringLiteral("child"));
    // Creating an element does not place it in the tree, so this one is missing from the
    // serialised root below.
    document->CreateElement(QStringLiteral("never-attached"));
    // A name cannot start with a digit; the answer is a null handle, not an exception.
    EXPECT_FALSE(document->CreateElement(QStringLiteral("1bad")));
    // Appending to the document node makes root the document element, of which there can be only
    // one.
    ASSERT_TRUE(document->AppendChild(document->AsNode(), root));
    ASSERT_TRUE(document->AppendChild(root, child));
    EXPECT_TRUE(document->SetAttributeValue(child, QStringLiteral("n"), QStringLiteral("\u00e9")));
    EXPECT_FALSE(document->SetAttributeValue(document->AsNode(), QStringLiteral("n"), {}));

    // A cycle or a second document element is refused and changes nothing.
    EXPECT_FALSE(document->AppendChild(child, root));
    EXPECT_FALSE(document->AppendChild(document->AsNode(),
                                       document->CreateElement(QStringLiteral("second"))));

    const QString xml = document->Xml();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<root><child n=\"\u00e9\"/></root>")))
        << xml.toStdString();
    // A node is written without the XML declaration, and an attribute as name="value".
    EXPECT_EQ(child.Xml(), QStringLiteral("<child n=\"\u00e9\"/>"));
    EXPECT_EQ(document->SelectSingleNode(QStringLiteral("//@n")).Xml(),
              QStringLiteral("n=\"\u00e9\""));
    EXPECT_EQ(child.Parent(), root);
    EXPECT_EQ(root.ChildElements().size(), 1u);
}

TEST(XmlDocumentBuild, AVeryDeepBuiltDocumentStaysCheap) {
    QElapsedTimer timer;
    // Started outside the block, so that the time to free the 200000 levels at its end counts too.
    timer.start();
    {
        const XmlDocumentPtr document = XmlDocument::Create();
        ASSERT_TRUE(document);
        XmlNode current =
            document->AppendChild(document->AsNode(), document->CreateElement(QStringLiteral("r")));
        // AppendChild returns the appended node, which becomes the next parent. A null handle
        // stops the loop, and the assertion after it reports the failure.
        for (int depth = 0; depth < 200000 && current; ++depth)
            current = document->AppendChild(current, document->CreateElement(QStringLiteral("e")));
        ASSERT_TRUE(current);
        EXPECT_TRUE(document->DocumentElement().Text().isEmpty());
        EXPECT_EQ(document->SelectNodes(QStringLiteral("/descendant::e")).size(), 200000u);
        // A rough lower bound: <e> and </e> take 7 characters per level and the innermost <e/>
        // takes 4.
        EXPECT_GT(document->Xml().size(), 200000 * 4);
    }
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(XmlNodeHandle, AttributesAreFoundByTheirNameAsWrittenWithItsPrefix) {
    const XmlDocumentPtr document = LoadXmlDocument(QString::fromUtf8(
        "<e xmlns:p='urn:p' xmlns:q='urn:q' a='1' p:a='2' q:long='3' ab='4' \u00e4='5' "
        "p:\u00e4='6'/>"));
    ASSERT_TRUE(document);
    const XmlNode element = document->DocumentElement();
    struct Case {
        const char* name;
        const char* value;  // nullptr: not there
    };
    // The name must match whole and with its prefix: "long" does not find q:long, "b" does not
    // find ab, and a bare "p:" or ":a" finds nothing. Case counts as well.
    const Case cases[] = {
        {"a", "1"},      {"p:a", "2"},  {"q:a", nullptr}, {"q:long", "3"}, {"long", nullptr},
        {"ab", "4"},     {"b", nullptr}, {"p:", nullptr}, {":a", nullptr}, {"p", nullptr},
        {"\u00e4", "5"}, {"p:\u00e4", "6"}, {"A", nullptr}, {"", nullptr},
        // Longer than any name the library asks for.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", nullptr},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(element.HasAttribute(name), c.value != nullptr);
        EXPECT_EQ(element.Attribute(name), QString::fromUtf8(c.value ? c.value : ""));
        // The Latin-1 overload can be tried only where the bytes of the name are the same in both
        // encodings. U+00E4 is two bytes in UTF-8 and one in Latin-1, so those names are skipped
        // here and one is checked after the loop.
        if (name.toLatin1() != QByteArray(c.name)) continue;
        EXPECT_EQ(element.HasAttribute(QLatin1String(c.name)), c.value != nullptr);
        EXPECT_EQ(element.Attribute(QLatin1String(c.name)), QString::fromUtf8(c.value ? c.value : ""));
    }
    // A Latin-1 name beyond ASCII is the same name as its UTF-8 spelling.
    EXPECT_EQ(element.Attribute(QLatin1String("\xe4")), QStringLiteral("5"));
}

TEST(XmlNodeHandle, NullHandleAnswersEmpty) {
    const XmlNode node;
    EXPECT_EQ(node.GetKind(), XmlNode::Kind::None);
    EXPECT_TRUE(node.Name().isEmpty());
    EXPECT_TRUE(node.Text().isEmpty());
    EXPECT_TRUE(node.Attribute(QStringLiteral("a")).isEmpty());
    EXPECT_FALSE(node.Parent());
    EXPECT_TRUE(node.Children().empty());
    EXPECT_EQ(node.OwnerDocument(), nullptr);
    EXPECT_TRUE(node.Xml().isEmpty());
    // Writing to a null handle is refused with false and does not throw, unlike selecting from it.
    EXPECT_FALSE(SetAttribute(node, QString(), QStringLiteral("a"), QStringLiteral("b")));
}

}  // namespace
}  // namespace tavrik
