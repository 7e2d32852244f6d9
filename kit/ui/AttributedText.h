#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <optional>

// Text with styled ranges. Ranges count UTF-16 units (like the platform's strings) and
// are clamped to the text when added, so a range computed from other data can never
// reach outside it. Styles only: the text itself is never interpreted as markup.
namespace kit {

class AttributedText {
public:
    struct Range {
        int start = 0;
        int length = 0;
        std::optional<QColor> color;
        std::optional<QFont> font;
        bool strike = false;
        bool underline = false;
    };

    AttributedText() = default;
    AttributedText(const QString& text) : m_text(text) {}  // NOLINT: plain text converts freely

    const QString& text() const { return m_text; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const QList<Range>& ranges() const { return m_ranges; }

    // Each returns false (and adds nothing) when the clamped range is empty.
    bool addColor(int start, int length, const QColor& color);
    bool addFont(int start, int length, const QFont& font);
    bool addStrike(int start, int length);
    bool addUnderline(int start, int length);
    bool addRange(Range range);

    void append(const AttributedText& other);
    void replaceText(const QString& text);  // keeps ranges that still fit, clamped

    // The ranges as Qt formats over a base font (for QTextLayout).
    QList<QTextLayout::FormatRange> formats() const;
    // The style in force at a UTF-16 index (the last range covering it wins).
    Range styleAt(int index) const;

    bool operator==(const AttributedText& other) const;

    // Clamps [start, start + length) to [0, size); length 0 when nothing is left.
    static std::pair<int, int> clamp(int start, int length, int size);

private:
    QString m_text;
    QList<Range> m_ranges;
};

}  // namespace kit
