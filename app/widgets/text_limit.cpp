/*
 * Cuts text to a length in UTF-16 units without splitting a surrogate pair. The cutting itself is
 * done by cutTo(): fit() cuts the end of a text, append() cuts what is added, and fitEdit() finds
 * the inserted span of an edit and cuts only that.
 */
#include "widgets/text_limit.h"

#include <algorithm>

namespace zv {

namespace {

// At most `units` code units of `text`, ending on a character boundary.
QString cutTo(const QString &text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    if (units <= 0)
        return {};
    // Both reads below stay in range, since 0 < units < size here. An "a" followed by an emoji is
    // 3 units: a cut at 2 would fall between the emoji's halves, so it moves to 1 and leaves "a".
    qsizetype cut = units;
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace

QString TextLimit::fit(const QString &text, int maxLength)
{
    return maxLength <= 0 ? text : cutTo(text, maxLength);
}

QString TextLimit::append(const QString &text, const QString &addition, int maxLength)
{
    if (maxLength <= 0)
        return text + addition;
    const qsizetype room = std::max<qsizetype>(0, maxLength - text.size());
    return text + cutTo(addition, room);
}

// With a limit of 6, "abcd" edited to "abXYZcd" has prefix 2, suffix 2 and room 2, so it becomes
// "abXYcd" with the cursor at 4.
TextLimit::Edit TextLimit::fitEdit(const QString &before, const QString &after, int maxLength)
{
    if (maxLength <= 0 || after.size() <= maxLength || after.size() <= before.size())
        return {after, int(after.size())};

    // The inserted span is what lies between the common start and the common end.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    // Two emoji can share their first half; stepping back puts the whole new pair in the inserted
    // span.
    if (prefix > 0 && prefix < after.size() && after.at(prefix - 1).isHighSurrogate() && after.at(prefix).isLowSurrogate())
        --prefix;
    // The bound keeps prefix and suffix from overlapping: "aa" edited to "aaa" has prefix 2, so
    // suffix stays 0.
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const qsizetype tailStart = after.size() - suffix;
    if (suffix > 0 && tailStart > 0 && after.at(tailStart).isLowSurrogate() && after.at(tailStart - 1).isHighSurrogate())
        --suffix;

    const QString head = after.left(prefix);
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    const QString tail = after.right(suffix);
    const qsizetype room = std::max<qsizetype>(0, maxLength - head.size() - tail.size());
    const QString kept = cutTo(inserted, room);
    return {head + kept + tail, int(head.size() + kept.size())};
}

QVariantMap TextLimit::fitEditMap(const QString &before, const QString &after, int maxLength)
{
    const Edit edit = fitEdit(before, after, maxLength);
    return {{QStringLiteral("text"), edit.text}, {QStringLiteral("cursor"), edit.cursor}};
}

} // namespace zv
