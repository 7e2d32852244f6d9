#pragma once

#include <QJsonValue>
#include <QString>

// An amount as an exact decimal: read from its "%@" text by the leading-number rule of the
// numeric readings (blanks, a sign, digits, a point, an exponent; 0 when nothing is read),
// compared exactly and written with a fixed number of places, exact halves to even as
// "%.0f" and "%.2f" round them. Binary floating point would change amounts: a float keeps
// about seven digits, so 262144.01 would read as 262144.
namespace kit {

class Decimal {
public:
    Decimal() = default;
    static Decimal fromText(const QString& text);
    // The "%@" text of a reply value, read as above (a JSON number by its shortest text).
    static Decimal fromValue(const QJsonValue& value);
    static Decimal fromInteger(qint64 n);

    bool isZero() const { return m_digits.isEmpty(); }
    bool isNegative() const { return m_negative && !isZero(); }
    // Beyond what a double holds ("1e400"): written as "inf" or "-inf", like the formats do.
    bool isInfinite() const { return m_infinite; }

    // With `places` digits after the point, rounded half to even.
    QString toFixed(int places) const;

    friend int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
    friend bool operator>=(const Decimal& a, const Decimal& b) { return compare(a, b) >= 0; }

private:
    // value = (-1)^negative × digits × 10^exponent; digits without leading or trailing zeros.
    QString m_digits;
    int m_exponent = 0;
    bool m_negative = false;
    bool m_infinite = false;
    void normalise();
};

}  // namespace kit
