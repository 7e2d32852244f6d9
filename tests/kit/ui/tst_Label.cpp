/*
 * Checks text from the choice of font through measuring to the painted pixels. Expected sizes are
 * mostly computed from the label's own font with the measuring functions, so the label and those
 * functions are held to the same result. Where only painting can show a difference, labels are
 * grabbed into images and compared, or searched for colours. Two kinds of shared state are
 * changed: the main screen, which is reset within the test, and the application's default font,
 * which has a test class to itself.
 */
#include "kit/ui/AttributedText.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMetrics.h"
#include "support/TestRegistry.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>
#include <QWidget>

class TestLabel : public QObject {
    Q_OBJECT
private slots:
    void theCjkFontIsTheAppFont()
    {
        const QFont f = kit::Font::systemFontOfSize(15);
        // QFontInfo describes the font that was really matched, while QFont would only repeat what
        // was asked for. The test therefore needs this family to be available.
        QCOMPARE(QFontInfo(f).family(), QString("Noto Sans CJK SC"));
        QCOMPARE(QFontInfo(f).pixelSize(), 15);
        // A raw font is one physical font without fallback, so the character must be in this font
        // and not borrowed from another.
        const QRawFont raw = QRawFont::fromFont(f);
        QVERIFY(raw.supportsCharacter(QChar(0x4E2D)));  // 中
        QVERIFY(QFontInfo(kit::Font::fontWithName("Helvetica-Bold", 15)).bold());
    }

    void screenWidthPicksTheFontSize_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("expected");
        QTest::addColumn<double>("pixelWidth");
        QTest::newRow("320x480") << QSizeF(320, 480) << 16.0 << 640.0;
        QTest::newRow("320x568") << QSizeF(320, 568) << 16.0 << 640.0;
        QTest::newRow("375x667") << QSizeF(375, 667) << 17.0 << 750.0;
        // The widest screen has three pixels to a point, 414 × 3 = 1242; the others have two, as
        // in 375 × 2 = 750.
        QTest::newRow("414x736") << QSizeF(414, 736) << 17.0 << 1242.0;
    }
    void screenWidthPicksTheFontSize()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, expected);
        QFETCH(double, pixelWidth);
        kit::Screen::mainScreen().setSize(size);
        // The first size is for screens 320 wide, the second for the two wider ones in the table.
        QCOMPARE(kit::Screen::fontSize(16, 17), expected);
        QCOMPARE(kit::Font::pointSize(kit::Screen::font(16, 17)), expected);
        QCOMPARE(kit::Screen::mainScreen().currentModeWidth(), pixelWidth);
        // The factor relates the width to 320, so a 375-wide screen gives 1.171875.
        QCOMPARE(kit::Screen::s(), size.width() / 320.0);
        kit::Screen::mainScreen().reset();
    }

    void textIsAlwaysPlain()
    {
        kit::Label label(QRectF(0, 0, 300, 30));
        label.setText("<b>x</b>");
        QCOMPARE(label.text(), QString("<b>x</b>"));
        // Measured and drawn with its tags: as wide as the whole string, not as "x".
        const double whole = kit::TextMetrics::singleLineWidth("<b>x</b>", label.font());
        const double bare = kit::TextMetrics::singleLineWidth("x", label.font());
        // The label rounds its width up, so the text never gets less room than it measured.
        QCOMPARE(label.sizeThatFits(QSizeF(0, 0)).width(), std::ceil(whole));
        // The string has eight characters against one. Four times is a loose bound that leaves
        // room for narrow glyphs.
        QVERIFY(whole > 4 * bare);
        QVERIFY(label.attributedText().ranges().isEmpty());
    }

    void measuringMatchesLayout()
    {
        kit::Label label(QRectF(0, 0, 100, 20));
        label.setFont(kit::Font::systemFontOfSize(15));
        // Zero means no limit on lines, so sizeToFit can wrap within the width of 100 and grow in
        // height.
        label.setNumberOfLines(0);
        const QString text = "中文文本会在这里换行，长度超过一百个点的宽度之后继续显示";
        label.setText(text);
        label.sizeToFit();
        const QRectF measured = kit::TextMetrics::boundingRect(text, label.font(), 100);
        QCOMPARE(label.frame().height(), std::ceil(measured.height()));
        QCOMPARE(label.frame().width(), std::ceil(measured.width()));
        const double line = kit::Font::lineHeight(label.font());
        // At 15 to a character about six fit on a line, so 28 characters need more than three
        // lines. The half allows for rounding.
        QVERIFY(measured.height() >= 3 * line - 0.5);
        QVERIFY(!label.isTruncated());

        // A new line always breaks, even in a one-line measure.
        QCOMPARE(kit::TextMetrics::boundingRect("a\nb", label.font(), 0).height(), 2 * line);
        // Carriage return and line feed together are one break; counted separately they would make
        // three lines.
        QCOMPARE(kit::TextMetrics::boundingRect("a\r\nb", label.font(), 0).height(), 2 * line);

        // Two lines at most: the rest is cut with an ellipsis.
        label.setNumberOfLines(2);
        // This height has room for the whole text, so only the limit of two lines can cut it.
        label.setFrame(QRectF(0, 0, 100, 200));
        QVERIFY(label.isTruncated());
        QCOMPARE(label.sizeThatFits(QSizeF(100, 0)).height(), std::ceil(2 * line));
    }

    void characterIndexAtPoint()
    {
        const QFont f = kit::Font::systemFontOfSize(15);
        const double w = kit::TextMetrics::singleLineWidth("ab", f);
        // One past the width of "ab" falls on the third character, index 2.
        QCOMPARE(kit::TextMetrics::characterIndexAt("abc", f, 0, QPointF(w + 1, 5)), 2);
        QCOMPARE(kit::TextMetrics::characterIndexAt("abc", f, 0, QPointF(1, 5)), 0);
        // A point beyond the text gives -1 and not the nearest character.
        QCOMPARE(kit::TextMetrics::characterIndexAt("abc", f, 0, QPointF(500, 5)), -1);
    }

    void attributedRangesAreClamped_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("added");
        QTest::addColumn<int>("clampedStart");
        QTest::addColumn<int>("clampedLength");
        QTest::newRow("inside") << 1 << 2 << true << 1 << 2;
        // "hello" has five characters, so two are left from index 3.
        QTest::newRow("past the end") << 3 << 10 << true << 3 << 2;
        // The range covers -2 up to 2. What lies before 0 is cut off, which leaves two characters
        // and not four.
        QTest::newRow("negative start") << -2 << 4 << true << 0 << 2;
        QTest::newRow("start beyond") << 9 << 1 << false << 0 << 0;
        QTest::newRow("empty") << 2 << 0 << false << 0 << 0;
        // Start plus length does not fit an int here, so the clamping must not depend on that sum.
        // What is left is 5 - 1 = 4.
        QTest::newRow("huge length") << 1 << INT_MAX << true << 1 << 4;
    }
    void attributedRangesAreClamped()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(bool, added);
        kit::AttributedText text("hello");
        QCOMPARE(text.addColor(start, length, Qt::red), added);
        if (added) {
            // Read only for accepted ranges; the rejected rows hold zeros that mean nothing.
            QFETCH(int, clampedStart);
            QFETCH(int, clampedLength);
            QCOMPARE(text.ranges().first().start, clampedStart);
            QCOMPARE(text.ranges().first().length, clampedLength);
        } else {
            QVERIFY(text.ranges().isEmpty());
        }
    }

    void attributedStylesReachTheLayout()
    {
        kit::AttributedText text("价格 ¥30 原价 ¥50");
        // Positions count QChars: the first price takes 3 to 5 and the second 10 to 12, so the
        // colour and the strike do not overlap.
        QVERIFY(text.addColor(3, 3, Qt::red));
        QVERIFY(text.addStrike(10, 3));
        QVERIFY(text.addFont(0, 2, kit::Font::boldSystemFontOfSize(20)));
        QCOMPARE(text.styleAt(4).color, std::optional<QColor>(Qt::red));
        QVERIFY(text.styleAt(11).strike);
        QVERIFY(!text.styleAt(4).strike);
        // A bigger font in a range makes the line taller than the base font's.
        const QFont base = kit::Font::systemFontOfSize(12);
        QVERIFY(kit::TextMetrics::boundingRect(text, base, 0).height() >
                kit::TextMetrics::boundingRect(text.text(), base, 0).height());
        kit::Label label(QRectF(0, 0, 200, 30));
        label.setAttributedText(text);
        QCOMPARE(label.text(), text.text());
        // The old ranges must go with the old text, since their positions would fall on unrelated
        // characters.
        label.setText("plain");
        QVERIFY(label.attributedText().ranges().isEmpty());
    }

    // A text cut short keeps its colours wherever it is cut: the characters left and the
    // ellipsis are drawn in their range's colour, never in the label's own.
    void coloursSurviveTruncation_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("head") << int(kit::LineBreakMode::TruncatingHead);
        QTest::newRow("middle") << int(kit::LineBreakMode::TruncatingMiddle);
        QTest::newRow("tail") << int(kit::LineBreakMode::TruncatingTail);
    }

    void coloursSurviveTruncation()
    {
        QFETCH(int, mode);
        kit::AttributedText text("联系电话: 400-820-1234 转 8");
        // The whole text is red while the label's own colour is blue, so any strong blue must come
        // from a glyph that lost its range.
        QVERIFY(text.addColor(0, text.length(), Qt::red));
        kit::Label label(QRectF(0, 0, 90, 30));
        label.setBackgroundColor(Qt::white);
        label.setTextColor(Qt::blue);
        label.setLineBreakMode(kit::LineBreakMode(mode));
        label.setAttributedText(text);
        QVERIFY(label.isTruncated());
        const QImage image = label.grab().toImage();
        int red = 0;
        int blue = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Glyph edges blend into the white background and come out pale, so only strongly
                // coloured pixels are counted. Each condition adds 0 or 1.
                red += c.red() > 200 && c.blue() < 120 && c.green() < 120;
                blue += c.blue() > 200 && c.red() < 120 && c.green() < 120;
            }
        }
        // Without this an image with no text at all would pass the check for blue.
        QVERIFY(red > 0);
        QCOMPARE(blue, 0);
    }

    // A label keeps its laid-out text between paints: whatever changes the layout after a
    // paint shows on the next one, as on a label that never painted before.
    void changesAfterAPaintShow_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("text") << 0;
        QTest::newRow("font") << 1;
        QTest::newRow("alignment") << 2;
        QTest::newRow("lines") << 3;
        QTest::newRow("size") << 4;
    }

    void changesAfterAPaintShow()
    {
        QFETCH(int, change);
        // Sets every property each time and varies only the one picked by change, so both labels
        // end in the same state by different routes.
        auto setUp = [](kit::Label& label, bool changed, int change) {
            label.setFont(kit::Font::systemFontOfSize(changed && change == 1 ? 22 : 14));
            label.setText(changed && change == 0 ? "今天的网速很快" : "大家觉得呢？今天的网速很快");
            label.setTextAlignment(changed && change == 2 ? kit::TextAlignment::Right
                                                          : kit::TextAlignment::Left);
            label.setNumberOfLines(changed && change == 3 ? 0 : 1);
            // Halving the width to 60 moves the place where the text is cut, which a kept layout
            // for 120 would get wrong.
            label.setFrame(QRectF(0, 0, changed && change == 4 ? 60 : 120, 60));
        };
        kit::Label painted;
        setUp(painted, false, change);
        // This paint makes the label lay out its text in the old state; without it the second
        // setUp would have no earlier layout to replace.
        painted.grab();
        setUp(painted, true, change);
        kit::Label fresh;
        setUp(fresh, true, change);
        // The fresh label never had another state, so any differing pixel is something left over
        // from the first paint.
        QCOMPARE(painted.grab().toImage(), fresh.grab().toImage());
    }
};

// The application's default font, once the system family is made the default: what a
// widget with no font of its own draws in.
class TestDefaultFont : public QObject {
    Q_OBJECT
private slots:
    void textWithNoFontOfItsOwnIsInTheSystemFamily()
    {
        // Taken before the switch, because changing the family must leave the size as it was.
        const qreal size = QGuiApplication::font().pointSizeF();
        kit::Font::useSystemFamilyByDefault();
        // Created after the switch and given no font, so it shows the new default.
        QWidget widget;
        QCOMPARE(QFontInfo(widget.font()).family(), kit::Font::familyName());
        QCOMPARE(widget.font().pointSizeF(), size);
    }
};

KT_TEST(TestLabel)
KT_TEST(TestDefaultFont)
#include "tst_Label.moc"
