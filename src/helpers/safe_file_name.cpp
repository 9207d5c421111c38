#include "helpers/safe_file_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace veltrix {

namespace {

constexpr int kMaxNameLength = 120;

bool isDeviceName(const QString& stem) {
  static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$"),
                                         QRegularExpression::CaseInsensitiveOption);
  return device.match(stem).hasMatch();
}

}  // namespace

QString safeSuggestedFileName(const QString& suggestion, const QString& extension, const QString& fallback) {
  QString name = suggestion;
  const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  if (cut >= 0) name = name.mid(cut + 1);
  // Control characters and the characters no file system accepts.
  static const QRegularExpression unsafe(QStringLiteral("[\\x00-\\x1F\\x7F<>:\"|?*]"));
  name.remove(unsafe);
  name = name.trimmed();
  // Leading dots would make "..", "." or hidden files; trailing dots and blanks are dropped by Windows.
  while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
  while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
  const QString dotted = QStringLiteral(".") + extension;
  if (name.endsWith(dotted, Qt::CaseInsensitive)) name.chop(dotted.size());
  const QString stem = name.section(QLatin1Char('.'), 0, 0);
  if (name.isEmpty() || isDeviceName(stem)) return fallback;
  return name.left(kMaxNameLength) + dotted;
}

}  // namespace veltrix
