// Numeric keys: the text form of a number, read whatever the locales, and the rounding and range
// of a 32-bit index.

#include "sysimagelist/keys.h"

#include "platform/runtime/arith.h"
#include "platform/runtime/errors.h"

#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace sysimagelist {

namespace {

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Parses the number in C form ("-12.5e3"), or gives nullopt when the text is no number.
std::optional<double> ParseNumber(const QString& text) {
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && IsBlank(text[i]))
        ++i;
    while (end > i && IsBlank(text[end - 1]))
        --end;
    const QString separator = QLocale().decimalPoint();
    QByteArray c;
    if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        c += static_cast<char>(text[i++].toLatin1());
    const qsizetype digitsStart = i;
    while (i < end && IsDigit(text[i]))
        c += static_cast<char>(text[i++].toLatin1());
    if (i == digitsStart)
        return std::nullopt;
    if (i < end && (text[i] == QLatin1Char('.') || QStringView(text).sliced(i).startsWith(separator))) {
        i += text[i] == QLatin1Char('.') ? 1 : separator.size();
        c += '.';
        while (i < end && IsDigit(text[i]))
            c += static_cast<char>(text[i++].toLatin1());
    }
    if (i < end && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        c += 'e';
        ++i;
        if (i < end && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            c += static_cast<char>(text[i++].toLatin1());
        const qsizetype expStart = i;
        while (i < end && IsDigit(text[i]))
            c += static_cast<char>(text[i++].toLatin1());
        if (i == expStart)
            return std::nullopt;
    }
    if (i != end)
        return std::nullopt;
    // Read in the C locale, since the text now holds a point whatever the locale's separator and the
    // process's C library locale may use another. Too large a number reads as infinity.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(c.constData(), nullptr, cLocale);
}

} // namespace

std::optional<double> NumberOfKey(const platform::Variant& key) {
    if (platform::IsEmpty(key))
        return 0.0;
    if (const double* number = std::get_if<double>(&key))
        return *number;
    return ParseNumber(std::get<QString>(key));
}

std::int32_t IndexOfNumber(double number) {
    return platform::RoundToInt32(number);
}

} // namespace sysimagelist
