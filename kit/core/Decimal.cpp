/*
 * Reads a number out of text into a sign, a digit string and a power of ten, then compares or
 * prints it on the digits alone, without floating point. fromInteger and fromValue turn their
 * input into text and go through fromText, which ends in normalise. compare and toFixed depend on
 * that last step: they take the digits to have no zeros at either end, and an empty string to mean
 * zero.
 */
#include "kit/core/Decimal.h"

#include "kit/core/Value.h"

#include <algorithm>

namespace kit {

namespace {

// Past this a double is infinite, and below the other bound nothing survives "%.2f".
constexpr int kLargestMagnitude = 308;
constexpr int kSmallestMagnitude = -400;
// Keeps exponent * 10 + digit within an int however many digits follow the "e".
constexpr int kExponentCap = 100000;

// ASCII digits only, unlike QChar::isDigit, since the arithmetic here subtracts u'0' from the
// code.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Adds one to a string of decimal digits.
QString incremented(QString digits)
{
    // Trailing nines turn to 0 and carry left: "129" gives "130", while "99" runs off the front
    // and gives "100".
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[i] == u'9')
        digits[i--] = u'0';
    if (i < 0)
        digits.prepend(u'1');
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return digits;
}

}  // namespace

Decimal Decimal::fromInteger(qint64 n)
{
    return fromText(QString::number(n));
}

Decimal Decimal::fromValue(const QJsonValue& value)
{
    return fromText(describe(value));
}

Decimal Decimal::fromText(const QString& text)
{
    Decimal d;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size && text.at(pos).isSpace())
        ++pos;
    if (pos < size && (text.at(pos) == u'+' || text.at(pos) == u'-'))
        d.m_negative = text.at(pos++) == u'-';
    QString digits;
    int fraction = 0;
    bool any = false;
    for (; pos < size && isDigit(text.at(pos)); ++pos, any = true)
        digits += text.at(pos);
    if (pos < size && text.at(pos) == u'.') {
        for (++pos; pos < size && isDigit(text.at(pos)); ++pos, ++fraction, any = true)
            digits += text.at(pos);
    }
    // ".5" and "5." pass, but a lone sign or point reads as zero, without the sign.
    if (!any)
        return Decimal();
    int exponent = 0;
    // An exponent counts only when digits follow it ("2e" reads as 2).
    if (pos < size && (text.at(pos) == u'e' || text.at(pos) == u'E')) {
        qsizetype e = pos + 1;
        bool negative = false;
        if (e < size && (text.at(e) == u'+' || text.at(e) == u'-'))
            negative = text.at(e++) == u'-';
        for (; e < size && isDigit(text.at(e)); ++e)
            exponent = std::min(kExponentCap, exponent * 10 + (text.at(e).unicode() - u'0'));
        if (negative)
            exponent = -exponent;
    }
    d.m_digits = digits;
    // "12.50" arrives as digits "1250" with fraction 2, so exponent -2; normalise makes that "125"
    // and -1.
    d.m_exponent = exponent - fraction;
    d.normalise();
    return d;
}

void Decimal::normalise()
{
    qsizetype lead = 0;
    while (lead < m_digits.size() && m_digits[lead] == u'0')
        ++lead;
    m_digits.remove(0, lead);
    qsizetype trail = 0;
    while (trail < m_digits.size() && m_digits[m_digits.size() - 1 - trail] == u'0')
        ++trail;
    m_digits.chop(trail);
    m_exponent += int(trail);
    if (m_digits.isEmpty()) {
        m_exponent = 0;
        return;
    }
    // Power of ten of the leading digit: "125" with exponent -1 is 12.5, so 1. An infinite value
    // keeps its digits, since an empty string would make it zero.
    const int magnitude = m_exponent + int(m_digits.size()) - 1;
    if (magnitude > kLargestMagnitude) {
        m_infinite = true;
    } else if (magnitude < kSmallestMagnitude) {
        m_digits.clear();
        m_exponent = 0;
    }
}

int compare(const Decimal& a, const Decimal& b)
{
    // Zero gets sign 0 whatever m_negative says, so "-0" equals "0".
    const int signA = a.isZero() ? 0 : (a.m_negative ? -1 : 1);
    const int signB = b.isZero() ? 0 : (b.m_negative ? -1 : 1);
    if (signA != signB)
        return signA < signB ? -1 : 1;
    if (signA == 0)
        return 0;
    int magnitudeOrder = 0;
    if (a.m_infinite || b.m_infinite) {
        magnitudeOrder = a.m_infinite == b.m_infinite ? 0 : (a.m_infinite ? 1 : -1);
    } else {
        // Digits before the point: 12.5 ("125", -1) gives 2 and 9 gives 1, which settles the order
        // without reading a digit.
        const int ma = a.m_exponent + int(a.m_digits.size());
        const int mb = b.m_exponent + int(b.m_digits.size());
        if (ma != mb) {
            magnitudeOrder = ma < mb ? -1 : 1;
        } else {
            // Same leading position: the digit strings compare left to right.
            const qsizetype n = std::max(a.m_digits.size(), b.m_digits.size());
            for (qsizetype i = 0; i < n && magnitudeOrder == 0; ++i) {
                const QChar da = i < a.m_digits.size() ? a.m_digits[i] : QChar(u'0');
                const QChar db = i < b.m_digits.size() ? b.m_digits[i] : QChar(u'0');
                if (da != db)
                    magnitudeOrder = da < db ? -1 : 1;
            }
        }
    }
    return signA > 0 ? magnitudeOrder : -magnitudeOrder;
}

QString Decimal::toFixed(int places) const
{
    places = std::max(0, places);
    if (m_infinite)
        return m_negative ? QStringLiteral("-inf") : QStringLiteral("inf");
    // N = the value × 10^places, rounded half to even.
    QString n;
    const int shift = m_exponent + places;
    if (m_digits.isEmpty()) {
        n = QStringLiteral("0");
    } else if (shift >= 0) {
        n = m_digits + QString(shift, u'0');
    } else {
        // 12.5 to 0 places: shift -1 cuts one digit, keep is 2 and n is "12"; the dropped 5 is an
        // exact half and 2 is even, so "12" stays, where 13.5 gives "14". With keep 0 (0.5) n is
        // empty and stays 0; with keep below 0 (0.05) the first dropped place is a 0, so nothing
        // rounds up.
        const qsizetype cut = -qsizetype(shift);
        const qsizetype keep = m_digits.size() - cut;
        n = keep > 0 ? m_digits.left(keep) : QString();
        bool up = false;
        if (keep >= 0) {
            const QChar first = m_digits[keep];
            // The digits carry no trailing zero, so anything after the first dropped one is above 0.
            const bool more = m_digits.size() - keep > 1;
            if (first > u'5' || (first == u'5' && more))
                up = true;
            else if (first == u'5')
                up = !n.isEmpty() && (n.back().unicode() - u'0') % 2 == 1;
        }
        if (n.isEmpty())
            n = QStringLiteral("0");
        if (up)
            n = incremented(n);
    }
    // Leaves one digit before the point: 0.05 to 2 places has n "5", padded to "005", then "0.05".
    if (n.size() <= places)
        n.prepend(QString(places + 1 - n.size(), u'0'));
    if (places > 0)
        n.insert(n.size() - places, u'.');
    return m_negative ? u'-' + n : n;
}

}  // namespace kit
