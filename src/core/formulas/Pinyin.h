#pragma once
// Pinyin initials of a place name, from the GB2312 code points of its GBK bytes.
#include <QString>

// The letter of one double-byte character, or '\0' when the table gives none.
char PinyinInitialOf(unsigned char lead, unsigned char trail);
// Initials of a whole name: letters for Chinese characters, single-byte characters
// copied, "[" and "]" removed; 重庆 is "CQ".
QString PinyinInitials(const QString &text);
