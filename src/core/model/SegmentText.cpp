#include "model/SegmentText.h"

QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    // 0-based: begin is the index after the start marker; an absent marker gives
    // position 0 + its length, as the 1-based rule does.
    qsizetype begin = 0;
    if (!startMarker.isEmpty()) {
        // An absent marker (index -1) cuts as if it ended just before its length.
        begin = text.indexOf(startMarker) + startMarker.size();
    }
    if (begin > text.size())
        return QString();
    qsizetype end = endMarker.isEmpty() ? -1 : text.indexOf(endMarker, begin);
    if (end < 0)
        end = text.size();
    return text.mid(begin, end - begin);
}

QString DigitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

QString NonDigitsOf(const QString &text)
{
    QString rest;
    for (const QChar c : text) {
        if (!(c >= u'0' && c <= u'9'))
            rest += c;
    }
    return rest;
}
