#pragma once
// Text as it may stand inside an XML element or attribute: the five special characters
// written as entities, and the characters XML 1.0 cannot hold at all (control
// characters other than tab, LF and CR, lone surrogates, U+FFFE, U+FFFF) left out.
#include <QString>

QString XmlEscaped(const QString &text);
