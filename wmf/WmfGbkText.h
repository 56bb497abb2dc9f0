// Text as a metafile for a simplified Chinese system stores it: the bytes
// of the GBK code page.  A character GBK lacks is written as its
// compatibility form when GBK has that ("²" becomes "2", "µ" becomes "μ"),
// otherwise as "?", so a text always comes through whole and readable.
#pragma once

#include <QByteArray>
#include <QString>

// The GBK bytes of text, at most maxBytes of them, cut only between two
// characters.  NUL characters are dropped: the records end text at them.
QByteArray WmfGbkBytes(const QString& text, int maxBytes = 1 << 30);
