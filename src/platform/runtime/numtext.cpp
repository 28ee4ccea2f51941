/*
 * Turns integers, Booleans and single-precision numbers into text. SingleText settles NaN,
 * infinities and zero first, then uses the decimal exponent to choose scientific or fixed
 * notation, and trims the zeros that padding to seven digits leaves.
 */
#include "platform/runtime/numtext.h"

#include <QLocale>
#include <cmath>

namespace platform {

QString IntText(std::int64_t value) {
    return QString::number(value);
}

QString BoolText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString SingleText(float value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero must leave before log10, which would give minus infinity, a value that cannot be cast
    // to int. Negative zero also compares equal here.
    if (value == 0.0f)
        return QStringLiteral("0");
    const double d = static_cast<double>(value);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Seven significant digits, fixed notation while the exponent allows, as the classic
    // general format does: 1234567 stays whole, 12345678 becomes 1.234568E+07.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(d))));
    QString text;
    if (exponent >= 7 || exponent < -5) {
        text = locale.toString(d, 'e', 6);
        // Drop trailing zeros of the mantissa, and write the exponent as E+07 / E-06.
        const int e = text.indexOf(QLatin1Char('e'));
        QString mantissa = text.left(e);
        QString exp = text.mid(e + 1);
        // 20000000 arrives as 2.000000 with exponent 07; the zeros go, then the bare separator,
        // giving 2E+07.
        if (mantissa.contains(locale.decimalPoint())) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(locale.decimalPoint()))
                mantissa.chop(locale.decimalPoint().size());
        }
        const QChar sign = exp.startsWith(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char('+');
        if (exp.startsWith(QLatin1Char('-')) || exp.startsWith(QLatin1Char('+')))
            exp.remove(0, 1);
        while (exp.size() > 2 && exp.startsWith(QLatin1Char('0')))
            exp.remove(0, 1);
        if (exp.size() < 2)
            exp.prepend(QLatin1Char('0'));
        text = mantissa + QLatin1Char('E') + sign + exp;
    } else {
        // Leaves seven significant digits: 0.1 has exponent -1, so 7 decimals give 0.1000000,
        // trimmed to 0.1.
        const int decimals = qMax(0, 6 - exponent);
        text = locale.toString(d, 'f', decimals);
        // Only zeros after a separator may go: 1000000 has exponent 6 and no decimals, and must
        // keep its zeros.
        if (text.contains(locale.decimalPoint())) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(locale.decimalPoint()))
                text.chop(locale.decimalPoint().size());
        }
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace platform
