#pragma once
// How a failed expectation prints Qt's text types: as the text itself, not
// as a list of bytes or code units; a QStringList prints as a list of such
// texts. Include it in a test that compares texts (the accessibility check
// does).

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }
