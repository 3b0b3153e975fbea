/*
 * Parses the trimmed rating in the C locale, so "7.5" reads the same under every system language
 * and "0.0" is rejected.
 */
#include "widgets/rating_text.h"

#include <QLocale>

namespace zv {

bool RatingText::hasRealRating(const QString &rating)
{
    const QString trimmed = rating.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool isNumber = false;
    const double value = QLocale::c().toDouble(trimmed, &isNumber);
    if (!isNumber)
        return true;
    return value > 0; // NaN is not above 0
}

} // namespace zv
